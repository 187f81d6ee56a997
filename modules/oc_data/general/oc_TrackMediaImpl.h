#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace oc
{

class ITrackMediaBuffer;

// The track media: one recorded file (or the ring of a live stream) with its points, its deletion rules and
// its notices. The points and the fill state live in State under the media's recursive lock; decoding for
// the points runs outside it.
class TrackMediaImpl : public TrackMedia
{
public:
    struct State
    {
        int64_t primeOffset = 0;
        int64_t inOffset = 0;
        int64_t inSample = 0;
        int64_t outOffset = 0;
        int64_t outSample = -1;
        int64_t fileSize = -1;
        int64_t lengthInFrames = -1;
        int64_t bufferTarget = 32768;
        int64_t buffered = 0;
        bool writingHasFinished = false;
        int64_t sampleRate = 0;
        int32_t numberOfChannels = 0;
        bool partial = false;
        bool noPartialTrackCheck = true;
        bool noTrackLengthCheck = true;
        // Set by the library while other threads read them.
        bool deleted = false;
        const std::string* deletionReason = nullptr; // interned
        bool pinned = false;
    };

    static constexpr int ringInitialSize = 32768;
    static constexpr int ringMaximumSize = 1048576;

    TrackMediaImpl(int64_t trackMediaID, ReferenceCountedObjectPtr<OVTrackSource> feed, const std::string& feedName,
                   const std::string& feedHomepage, const std::string& filename, const std::string& contentType);
    // Removes the media's files when it should be deleted.
    ~TrackMediaImpl() override;

    void addListener(Listener* listener, CallQueue& queue) override;
    void removeListener(Listener* listener) override;

    int64_t getTrackMediaID() const override { return trackMediaID; }
    const File& getFile() const override { return file; }
    std::string getFilename() const override;
    const std::string& getContentType() const override { return *contentType; }
    int64_t getStreamTag() const override { return streamTag; }
    int64_t getStreamInOffset() const override { return streamInOffset; }
    int64_t getPrimeOffset() const override;
    int64_t getInOffset() const override;
    int64_t getOutOffset() const override;
    int64_t getInSample() const override;
    int64_t getOutSample() const override;
    int64_t getLengthInFrames() const override;
    int64_t getFileSize() const override;
    int64_t getTrackFileSize() const override;
    int64_t getSampleRate() const override;
    bool getPartial() const override;
    bool getNoPartialTrackCheck() const override;
    bool getNoTrackLengthCheck() const override;
    bool getTrimmed() const override { return trimmed; }
    int32_t getPlayStatus() const override { return playStatus; }
    const std::string& getComments() const override;
    bool getAddedToPlaylist() const override { return addedToPlaylist; }
    const Time& getCreated() const override { return created; }
    bool getWritingHasFinished() const override;
    double getLengthInSeconds() const override;
    bool getIsLiveStreaming() const override { return !hasFilename(); }
    bool getIsBuffering() const override;
    bool markedForDeletion() const override;
    bool shouldBeDeleted() const override;
    std::string getShouldBeDeletedReason() const override;
    bool getDeleted() const override;
    ReferenceCountedObjectPtr<OVTrackSource> getFeed() const override { return feed; }
    const std::string& getFeedName() const override { return *feedName; }
    const std::string& getFeedHomepage() const override { return *feedHomepage; }
    ITrack* getITrack() const override;
    ReferenceCountedObjectPtr<IFileReader> createReader() override;
    ReferenceCountedObjectPtr<IFileWriter> createWriter() override;

    void setTrackMediaID(int64_t id) override { trackMediaID = id; }
    void setStreamTag(int64_t tag) override { streamTag = tag; }
    void setCreated(const Time& time) override { created = time; }
    void setStreamInOffset(int64_t offset) override { streamInOffset = offset; }
    void setOutOffset(int64_t offset) override;
    void setOutSample(int64_t sample) override;
    void setLengthInFrames(int64_t length) override;
    void setWritingHasFinished(bool finished) override;
    void setFileSize(int64_t size) override;
    void setNoPartialTrackCheck(bool flag) override;
    void setNoTrackLengthCheck(bool flag) override;
    void setTrimmed(bool flag) override { trimmed = flag; }
    void setPlayStatus(int32_t status) override { playStatus = status; }
    void setAddedToPlaylist(bool flag) override { addedToPlaylist = flag; }
    void setDeleted(bool flag, const std::string& reason) override;
    void setPartial(bool flag) override;
    // Pinning also clears deleted and its reason; unpinning restores nothing.
    void setPinned(bool flag) override;
    void setComments(const std::string& text) override;
    void setTrack(Track* owner) override { track = owner; }
    Track* getTrack() const override { return track; }
    void removeFiles() override;
    // Reads the columns from StreamTag through Comment; a stored file size below 1 takes the file's size.
    void fromDB(Database& database, sqlite3_stmt* statement, int& column) override;
    // Binds the 25 TrackMedia columns from TrackID through Comment; throws OrvaException without a track.
    void toDB(Database& database, sqlite3_stmt* statement, int& column) override;

    void updateBegin(int primeFrames, int64_t inOffset) override;
    void updateBeginFromSamplePos(int primeFrames, int64_t inSample) override;
    void updateEndFromSamplePos(int64_t outSample) override;
    void setBegin(int64_t primeOffset, int64_t inOffset, int64_t inSample, int numberOfChannels,
                  long sampleRate) override;
    void bytesWritten(unsigned long count) override;
    void finishWriting() override;
    void finishWriting(int64_t outOffset) override;
    void finishWriting(int64_t outOffset, ReferenceCountedObjectPtr<IFrameIndex> frameIndex) override;
    void raiseBufferStateChanged(int64_t target, int64_t current) override;
    void writeCueSheet(bool unused) override;

    void bufferDestroyed(ITrackMediaBuffer* buffer) override;

private:
    using ReadState = SharedData<State>::ReadAccess;
    using WriteState = SharedData<State>::WriteAccess;

    static double lengthInSeconds(const State& state);
    static bool partialRuleApplies(const State& state);
    static bool lengthRuleApplies(const State& state);

    ReferenceCountedObjectPtr<ITrackMediaBuffer> acquireBuffer();
    ReferenceCountedObjectPtr<IFrameIndex> scanWholeFile() const;
    ReferenceCountedObjectPtr<IFrameIndex> loadOrBuildFrameIndex(ReferenceCountedObjectPtr<IFrameIndex> given) const;
    ReferenceCountedObjectPtr<ITrackMedia> self() { return ReferenceCountedObjectPtr<ITrackMedia>(this); }
    bool hasFilename() const { return filenameApart != nullptr || !file.getFullPathName().empty(); }

    ReferenceCountedObjectPtr<OVTrackSource> feed;
    // The station's texts and the content type repeat across a library's many media: held once.
    const std::string* feedName;
    const std::string* feedHomepage;
    const std::string* contentType;
    // Weak: cleared by the buffer when it dies; guarded by bufferLink.
    ITrackMediaBuffer* buffer = nullptr;
    // The name as stored (relative to the storage folder, or absolute) is the end of the file's path from
    // filenameStart, or kept apart when the path was normalised and no longer ends with it.
    File file;
    uint32_t filenameStart = 0;
    std::unique_ptr<const std::string> filenameApart;
    // Not counted: the track owns the media and clears this when it lets go of it.
    std::atomic<Track*> track { nullptr };
    int64_t trackMediaID = 0;
    bool trimmed = false;
    int32_t playStatus = 0;
    bool addedToPlaylist = false;
    // Few media have any: made when first set.
    std::unique_ptr<std::string> comments;
    int64_t streamTag = 0;
    int64_t streamInOffset = 0;
    Time created;
    SharedData<State> state;
    Listeners<ITrackMedia::Listener> listeners;
};

} // namespace oc
