#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_engine/recording/oc_RecordingContinuity.h"
#include "oc_services/radiosources/shoutcastradio/oc_IShoutcastStreamer.h"
#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oc
{

class ILibrary;
class JavaScriptEngine;
class Radio;
class RadioStream;
class TrackList;
class TrackMedia;

// Records one connection to a station stream into track media: the first media starts with the body and
// is named after the station and the time; with splitting, every title change starts the next media at
// once and later cuts the two at the song boundary found around the change. Both files receive every byte
// until that cut, so nothing received is lost; a connection that ends first is cut in what it holds of the
// window, so that only the song it cut off is partial. What is written twice is paid for by what the station
// sent: titles that keep changing faster than the window get shorter pre-rolls and earlier searches, never
// a gap. The station's recorder script (module "recorder") can correct titles and mark tracks for deletion.
// Everything runs on the feed thread that executes it.
class OCHttpShoutcastRecorder : public OCHttpShoutcast
{
public:
    // Throws OrvaException when the script module cannot be set up. A station script that fails is traced
    // and switched off; recording goes on with the stream's titles.
    OCHttpShoutcastRecorder(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                            Listeners<IShoutcastStreamer::Listener>& listeners,
                            ReferenceCountedObjectPtr<ILibrary> library, const File& storageFolder, bool split,
                            bool dumpStream, bool dumpSearchWindows);
    ~OCHttpShoutcastRecorder() override;

    void setRecordingParameters(const RadioStream& stream);

    // Durations of the recording parameters in bytes at the rate (kbit/s).
    int64_t SearchWindowBytes(int kbps) const;
    int64_t SearchOffsetBytes(int kbps) const;
    int64_t PrePaddingBytes(int kbps) const;
    int64_t PostPaddingBytes(int kbps) const;
    // ms at kbps, counting 1024 bits per kbit as the stations do.
    static int64_t BytesForDuration(int ms, int kbps);
    // The rate that sizes the windows: the announced one unless the frames' own (0: none found) differs from it
    // by more than half; 0 when neither is known.
    static int SizingKbps(int announcedKbps, int frameKbps);

    // For the script module.
    std::string getFeedName() const;
    static std::string getSanitizedArtistTitleString(const std::string& text);
    const std::string& getCurrentTrackArtist() const { return currentTrackArtist; }
    const std::string& getCurrentTrackTitle() const { return currentTrackTitle; }
    void markCurrentTrackForDeletion(const std::string& reason);

    // The cut of a pending split: searches [start, end) of the old file for the song boundary, finishes the
    // old media there and begins the new one at the same stream position.
    void CalculateEndpoint(int64_t start, int64_t end);

protected:
    void ParsedStartingImpl() override;
    bool ParsedConnectedImpl() override;
    bool ParsedWriteImpl(const char* data, size_t length) override;
    bool ParsedMetadataReceivedImpl() override;
    bool ParsedFinishedImpl() override;

private:
    ReferenceCountedObjectPtr<IShoutcastStreamer> streamer;
    Listeners<IShoutcastStreamer::Listener>& listeners;
    ReferenceCountedObjectPtr<ILibrary> library;
    File storageFolder;
    bool split;
    bool dumpSearchWindows;
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> trackList;
    int32_t searchWindowLength = 30000;
    int32_t searchWindowOffset = 0;
    int32_t prePadding = 0;
    int32_t postPadding = 0;
    int32_t loudnessFrameWindowSize = 1000;
    int32_t loudnessAnalyzeWindowSize = 20;
    uint64_t bytesReceived = 0;
    int64_t changePosition = 0;
    // The old media's file at the split plus what was written to it since: its size can be no larger.
    int64_t previousSizeBound = 0;
    // The old file's first byte that the new media holds too: no cut may lie before it.
    int64_t preRollStart = 0;
    // Bytes written a second time: pre-rolls and the old file's bytes while its cut is pending.
    int64_t duplicatedBytes = 0;
    // The rate that sizes windows and paddings, settled from the first audio bytes or the first title.
    std::string rateProbe;
    int sizingRate = 0;
    bool rateSettled = false;
    bool awaitingFirstTitle = true;
    bool firstMediaAdded = false;
    bool searchPending = false;
    // Title changes that started a media on this connection.
    int splits = 0;
    // A title of the stream's labels the current media.
    bool titleTaken = false;
    // The title the feed's previous connection ended in, when it ended lately.
    std::optional<RecordingContinuity::Title> previousConnectionTitle;
    // The pending cut is that of the first title after a reconnect: the new song may have begun before.
    bool cutMayBeConnectionStart = false;
    bool writeFailureReported = false;
    // When the last audio came, and a pause that may have left a hole in the media then open.
    std::chrono::steady_clock::time_point lastArrival;
    struct PossibleHole
    {
        bool pending = false;
        std::chrono::steady_clock::time_point resumed;
        double gapMs = 0.0;
        uint64_t bytesAtResume = 0;
        std::vector<ReferenceCountedObjectPtr<TrackMedia>> open;
    };
    PossibleHole hole;
    // The current media was handed to the library.
    bool mediaRegistered = false;
    ReferenceCountedObjectPtr<TrackMedia> media;
    ReferenceCountedObjectPtr<TrackMedia> previousMedia;
    ReferenceCountedObjectPtr<IFileWriter> writer;
    ReferenceCountedObjectPtr<IFileWriter> previousWriter;
    std::string currentTrackArtist;
    std::string currentTrackTitle;
    int64_t streamTag = 0;
    std::unique_ptr<JavaScriptEngine> scriptEngine;
    // Cleared when the station's script failed; its handlers are not run again on this connection.
    bool scriptActive = true;

    void loadScript();
    // Runs the event's handlers; a failure is traced with the text and switches the script off.
    void broadcast(const char* statement, const char* failureText);
    int rateKbps() const;
    void probeRate(const char* data, size_t length);
    void settleRate();
    int64_t earliestCut(int kbps) const;
    int64_t duplicateAllowance() const;
    int64_t warningThresholdBytes() const;
    bool TitleHasChanged() const;
    std::string metadataArtist() const;
    std::string metadataTitle() const;
    bool firstTitleStartsNewSong() const;
    void rememberConnectionEnd();
    void applyDeletionFlags(TrackMedia& target) const;
    ReferenceCountedObjectPtr<TrackMedia> CreateRecordingTrack();
    bool createMediaAndWriter(const char* failureText);
    void addFirstTrackMedia(bool fireNewTrack);
    bool writeToBoth(const char* data, size_t length);
    void watchForHole(size_t length);
    void judgeHole(bool connectionEnds);
    void reportWriteFailure(const TrackMedia& target, int error);
    bool writeTo(IFileWriter& target, TrackMedia& targetMedia, const char* data, size_t length);
    bool splitAtTitleChange();
    void triggerSearch();
    void forceSearch();
    void searchAtConnectionEnd();
    int64_t findCut(int64_t start, int64_t end);
    void dumpSearchWindow(int64_t start, int64_t end);
    void finishOpenMedia(ReferenceCountedObjectPtr<TrackMedia>& target,
                         ReferenceCountedObjectPtr<IFileWriter>& targetWriter);
    void discardOpenMedia();
    void indexLaterWhenMissing(const ReferenceCountedObjectPtr<TrackMedia>& target);
    void writeLateIndexes();
    void message(const std::string& text);
    std::string icySummary() const;
};

} // namespace oc
