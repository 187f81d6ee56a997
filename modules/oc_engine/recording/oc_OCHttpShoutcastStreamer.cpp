/*
 * Feeds a station's stream into a single live media and reports its progress to the listeners as
 * queued events. Connecting settles the content type, creates the media with its writer and sets
 * provisional labels; received bytes then go through the writer, and finishing lets go of both. A
 * new title only relabels the media and never starts another one. ParsedConnectedImpl must have
 * succeeded before ParsedWriteImpl gets data, because the writer is used there without a check.
 */
#include "oc_engine/recording/oc_OCHttpShoutcastStreamer.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

namespace
{
using StreamerEvents = IShoutcastStreamer::Listener;

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

// The streamer must not be null, as its feed and track list are fetched here. The library may be
// null; the media is then not added to one.
OCHttpShoutcastStreamer::OCHttpShoutcastStreamer(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                 Listeners<IShoutcastStreamer::Listener>& listeners,
                                                 ReferenceCountedObjectPtr<ILibrary> library, bool dumpStream,
                                                 Clock& clock)
    : streamer(streamer), listeners(listeners), library(library), station(streamer->getFeed()),
      trackList(streamer->getTrackList()), clock(clock)
{
    SetDumpStream(dumpStream);
}

OCHttpShoutcastStreamer::~OCHttpShoutcastStreamer() = default;

void OCHttpShoutcastStreamer::message(const std::string& text)
{
    listeners.queue(&StreamerEvents::onShoutcastStreamerMessage, streamer, getUrl(), text);
}

std::string OCHttpShoutcastStreamer::icySummary() const
{
    return "Icy info name " + inQuotes(IcyName()) + ", url " + inQuotes(IcyUrl()) + ", genre " + inQuotes(IcyGenre()) +
           ", br " + inQuotes(std::to_string(IcyBr())) + ", metaint " + inQuotes(std::to_string(IcyMetaint()));
}

void OCHttpShoutcastStreamer::ParsedStartingImpl()
{
    listeners.queue(&StreamerEvents::onShoutcastStreamerStarted, streamer, getUrl());
    message("Connecting");
}

// Without a file name the media gets the circular buffer of a live stream.
ReferenceCountedObjectPtr<TrackMedia> OCHttpShoutcastStreamer::CreateRecordingTrack()
{
    ReferenceCountedObjectPtr<TrackMedia> created = TrackMedia::New(
        0, station.get(), station->getName(), station->Homepage(), std::string(), getResponseContentType());
    created->setCreated(clock.now());
    // Set before the media is handed out, so listeners and the library receive it already flagged
    // as deleted.
    created->setDeleted(true, Resources::Translate("Live streaming"));
    return created;
}

bool OCHttpShoutcastStreamer::ParsedConnectedImpl()
{
    // The fallback has to come before the format check and before the media is created, since both
    // use the response's content type.
    if (getResponseContentType().empty())
    {
        if (IcyMetaint() >= 1)
            message("No content type but icy info available, assuming an audio/mpeg stream");
        else
            message("No content type, assuming an audio/mpeg stream");
        setResponseContentType("audio/mpeg");
    }
    // Rejecting the stream here, ahead of CreateRecordingTrack, means that no media is created or
    // announced for it.
    if (!FeedFormat::IsAudio(getResponseContentType()))
    {
        message("Stream format " + getResponseContentType() + " is not supported, aborting");
        return false;
    }

    media = CreateRecordingTrack();
    writer = media->createWriter();
    // Provisional labels, the connection time as title and the station name as artist, stand until
    // the stream sends a title. TitleHasChanged compares against them, so a first title that
    // differs is reported as a change.
    currentTitle = StringUtils::GetDateTimeString(clock.now(), Options::Lang());
    currentArtist = StringUtils::CleanedArtistTitleString(station->getName());

    listeners.queue(&StreamerEvents::onShoutcastStreamerConnected, streamer, getUrl(), IcyName(), IcyUrl(), IcyGenre(),
                    IcyBr(), static_cast<int>(IcyMetaint()));
    message("Connection successful");
    message(icySummary());
    listeners.queue(&StreamerEvents::onShoutcastStreamerNewMedia, streamer, getUrl(), media, currentArtist,
                    currentTitle);
    return true;
}

// Offers the bytes once and moves data and length past what the writer took, so the caller can
// repeat the call with the rest. With 1000 bytes offered and 400 taken, data advances by 400 and
// length becomes 600. Only bytes taken are counted in the media.
void OCHttpShoutcastStreamer::writeSome(const char*& data, size_t& length)
{
    const unsigned long taken = writer->Write(reinterpret_cast<const unsigned char*>(data), length);
    if (taken == 0)
        return;
    media->bytesWritten(taken);
    data += taken;
    length -= taken;
}

// A player that stops reading lets the buffer fill: the buffer is doubled (up to its maximum) and the
// write tried again for a while before the connection is given up.
bool OCHttpShoutcastStreamer::ParsedWriteImpl(const char* data, size_t length)
{
    if (length == 0)
        return true;
    writeSome(data, length);
    // Reached with bytes left over, so the library gets the media the first time the writer cannot
    // take a whole block, not at connection. The flag limits this to once, and the labels passed
    // are those current at that moment.
    if (length > 0 && !addedToLibrary)
    {
        addedToLibrary = true;
        if (library != nullptr)
            library->addTrackMedia(media, trackList, currentArtist, currentTitle, true, true);
    }
    // The first retry follows at once; each failed one asks for a doubled buffer and then pauses,
    // so from 1000 the requests go to 2000 and, if that was granted, 4000. The calling thread is
    // blocked meanwhile, for about fullBufferAttempts times fullBufferPauseMs at most.
    for (int attempt = 0; length > 0 && attempt < fullBufferAttempts; ++attempt)
    {
        writeSome(data, length);
        if (length == 0)
            break;
        writer->resizeBuffer(2 * writer->getBufferSize());
        clock.sleep(fullBufferPauseMs);
    }
    // False means that some bytes were not stored; those already taken remain in the media.
    return length == 0;
}

// Both sides are compared in cleaned form, so differences that cleaning removes do not count.
// Metadata with neither artist nor title keeps the old labels, but one empty part is compared as
// usual: going from "A" and "B" to an empty artist and "B" is a change.
bool OCHttpShoutcastStreamer::TitleHasChanged() const
{
    const std::string artist = StringUtils::CleanedArtistTitleString(getMetadataArtist());
    const std::string title = StringUtils::CleanedArtistTitleString(getMetadataTitle());
    if (artist.empty() && title.empty())
        return false;
    return artist != currentArtist || title != currentTitle;
}

bool OCHttpShoutcastStreamer::ParsedMetadataReceivedImpl()
{
    message("New metadata " + inQuotes(getMetadata()));
    // A repeated or empty title still produces the message above, but no change event.
    if (!TitleHasChanged())
        return true;
    currentArtist = StringUtils::CleanedArtistTitleString(getMetadataArtist());
    currentTitle = StringUtils::CleanedArtistTitleString(getMetadataTitle());
    if (media != nullptr)
        listeners.queue(&StreamerEvents::onShoutcastStreamerMediaChanged, streamer, getUrl(), media, currentArtist,
                        currentTitle);
    return true;
}

bool OCHttpShoutcastStreamer::ParsedFinishedImpl()
{
    if (media != nullptr)
    {
        // The writer is released before the finish is queued, and the media pointer is cleared
        // only after the event has received it. The final event below is queued even when there
        // was no media.
        writer = nullptr;
        listeners.queue(&StreamerEvents::onShoutcastStreamerMediaFinished, streamer, getUrl(), media);
        media = nullptr;
    }
    listeners.queue(&StreamerEvents::onShoutcastStreamerFinished, streamer, getUrl());
    return true;
}

} // namespace oc
