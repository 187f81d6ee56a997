#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_services/radiosources/shoutcastradio/oc_IShoutcastStreamer.h"
#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"

#include <string>

namespace oc
{

class ILibrary;
class Radio;
class TrackList;
class TrackMedia;

// The ICY client of a live feed: the station plays without being recorded. Each connection gets one
// media without a file, deleted from the start, whose audio lives in a circular buffer that the player
// reads; titles only relabel it. Everything runs on the feed thread that executes it.
class OCHttpShoutcastStreamer : public OCHttpShoutcast
{
public:
    OCHttpShoutcastStreamer(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                            Listeners<IShoutcastStreamer::Listener>& listeners,
                            ReferenceCountedObjectPtr<ILibrary> library, bool dumpStream,
                            Clock& clock = Clock::system());
    ~OCHttpShoutcastStreamer() override;

    // Writes refused by a full buffer are tried this many more times, the buffer doubled before each pause.
    static constexpr int fullBufferAttempts = 8;
    static constexpr int fullBufferPauseMs = 250;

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
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> trackList;
    bool addedToLibrary = false;
    ReferenceCountedObjectPtr<TrackMedia> media;
    ReferenceCountedObjectPtr<IFileWriter> writer;
    std::string currentArtist;
    std::string currentTitle;
    Clock& clock;

    ReferenceCountedObjectPtr<TrackMedia> CreateRecordingTrack();
    // Hands as much as the buffer takes to it; advances data and length past it.
    void writeSome(const char*& data, size_t& length);
    bool TitleHasChanged() const;
    void message(const std::string& text);
    std::string icySummary() const;
};

} // namespace oc
