#include "oc_engine/recording/oc_OCHttpShoutcastRecorder.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/files/oc_FileWriter.h"
#include "oc_basics/scripting/oc_JavaScriptEngine.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_FormatCharacters.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/audio/oc_SongBoundarySearch.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_core/io/oc_FrameBitrate.h"
#include "oc_core/io/oc_SubregionReader.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/recording/oc_RecordingContinuity.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>
#include <system_error>

namespace oc
{

namespace
{
using StreamerEvents = IShoutcastStreamer::Listener;

const char* const kNewTrackEvent = "recorder.on('NewTrack').broadcast();";
const char* const kMetadataEvent = "recorder.on('Metadata').broadcast();";
const char* const kNewTrackFailure = "Couldn't broadcast NewTrack event to recorder plugin: %s";
const char* const kMetadataFailure = "Couldn't broadcast Metadata event to recorder plugin: %s";
// Scripts are outside input: they get no file modules and may not hold the feed thread.
const int kScriptTimeLimitMs = 1000;
const int kDefaultKbps = 128;
const uint64_t kFirstRunLimit = 32768;
// A cut this close to the connection's first byte is no song start that the connection received.
const int kConnectionStartMs = 100;
// A pause in what the station sends this long may be a hole in the audio; the next second of it tells.
const int kHoleGapMs = 2000;
const int kCatchUpMs = 1000;
// Enough MP3 or ADTS frames at any plausible rate to read theirs.
const size_t kRateProbeBytes = 16384;
// A recording is read a few times a second, not at every packet: with many stations the wake-ups
// cost more than the copying.
const int kReceiveIntervalMs = 500;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

OCHttpShoutcastRecorder::OCHttpShoutcastRecorder(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                 Listeners<IShoutcastStreamer::Listener>& listeners,
                                                 ReferenceCountedObjectPtr<ILibrary> library, const File& storageFolder,
                                                 bool split, bool dumpStream, bool dumpSearchWindows)
    : streamer(streamer), listeners(listeners), library(library), storageFolder(storageFolder), split(split),
      dumpSearchWindows(dumpSearchWindows), station(streamer->getFeed()), trackList(streamer->getTrackList()),
      streamTag(Database::ToEpoch(Time::getCurrentTime()))
{
    JavaScriptEngine::Configuration configuration;
    configuration.executionTimeLimitMs = kScriptTimeLimitMs;
    scriptEngine = JavaScriptEngine::Create(configuration);
    std::string error;
    if (!scriptEngine->eval("var recorder = require('recorder');", error))
        OC_THROW("Loading recorder module failed: %s", error.c_str());
    if (!scriptEngine->attachNativeInstance("recorder", this, error))
        OC_THROW("Attaching native instance to recorder module failed: %s", error.c_str());
    loadScript();

    previousConnectionTitle = RecordingContinuity::lastTitle(streamer.get(), station.get());
    currentTrackTitle = StringUtils::GetDateTimeString(Time::getCurrentTime(), Options::Lang());
    currentTrackArtist = StringUtils::CleanedArtistTitleString(station->getName());
    SetDumpStream(dumpStream);
    setReceiveIntervalMs(kReceiveIntervalMs);
}

OCHttpShoutcastRecorder::~OCHttpShoutcastRecorder()
{
    // The script may still point at this recorder: it goes first.
    scriptEngine.reset();
}

void OCHttpShoutcastRecorder::loadScript()
{
    std::string script = station->getRecorderScriptingPlugin();
    if (script.empty())
        script = station->getRecorderScriptingPluginDefault();
    if (script.empty())
        script = Radio::getRecorderScriptingPluginFallback();
    std::string error;
    if (!scriptEngine->eval(script, error))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Loading recorder plugin failed: %s", error.c_str());
        scriptActive = false;
    }
}

void OCHttpShoutcastRecorder::broadcast(const char* statement, const char* failureText)
{
    if (!scriptActive)
        return;
    std::string error;
    if (!scriptEngine->eval(statement, error))
    {
        CTracer::Instance()->Write(CTracer::ERROR, failureText, error.c_str());
        scriptActive = false;
    }
}

void OCHttpShoutcastRecorder::setRecordingParameters(const RadioStream& stream)
{
    searchWindowLength = stream.SearchWindowLength();
    searchWindowOffset = stream.SearchWindowOffset();
    prePadding = stream.PrePadding();
    postPadding = stream.PostPadding();
    loudnessFrameWindowSize = stream.LoudnessFrameWindowSize();
    loudnessAnalyzeWindowSize = stream.LoudnessAnalyzeWindowSize();
}

int64_t OCHttpShoutcastRecorder::BytesForDuration(int ms, int kbps)
{
    return RadioStream::BytesForDuration(ms, kbps);
}

int64_t OCHttpShoutcastRecorder::SearchWindowBytes(int kbps) const
{
    return BytesForDuration(searchWindowLength, kbps);
}

int64_t OCHttpShoutcastRecorder::SearchOffsetBytes(int kbps) const
{
    return BytesForDuration(searchWindowOffset, kbps);
}

int64_t OCHttpShoutcastRecorder::PrePaddingBytes(int kbps) const
{
    return BytesForDuration(prePadding, kbps);
}

int64_t OCHttpShoutcastRecorder::PostPaddingBytes(int kbps) const
{
    return BytesForDuration(postPadding, kbps);
}

std::string OCHttpShoutcastRecorder::getFeedName() const
{
    return station->getName();
}

std::string OCHttpShoutcastRecorder::getSanitizedArtistTitleString(const std::string& text)
{
    return StringUtils::CleanedArtistTitleString(text);
}

void OCHttpShoutcastRecorder::markCurrentTrackForDeletion(const std::string& reason)
{
    if (media != nullptr)
        media->setDeleted(true, reason);
}

int OCHttpShoutcastRecorder::rateKbps() const
{
    return sizingRate >= 1 ? sizingRate : kDefaultKbps;
}

// The announced rate is checked against the frames' own: a station may announce any figure.
void OCHttpShoutcastRecorder::probeRate(const char* data, size_t length)
{
    rateProbe.append(data, std::min(length, kRateProbeBytes - rateProbe.size()));
    if (rateProbe.size() >= kRateProbeBytes)
        settleRate();
}

int OCHttpShoutcastRecorder::SizingKbps(int announcedKbps, int frameKbps)
{
    const bool plausible = FrameBitrate::isPlausibleKbps(announcedKbps);
    if (frameKbps <= 0)
        return plausible ? announcedKbps : 0;
    if (plausible && std::abs(announcedKbps - frameKbps) * 2 <= frameKbps)
        return announcedKbps;
    return std::min(frameKbps, FrameBitrate::maxPlausibleKbps);
}

// Once, before the first split: a split and its search are sized alike.
void OCHttpShoutcastRecorder::settleRate()
{
    if (rateSettled)
        return;
    rateSettled = true;
    sizingRate = SizingKbps(IcyBr(), FrameBitrate::kbpsOf(rateProbe));
    rateProbe = std::string();
    if (IcyBr() != 0 && IcyBr() != rateKbps())
        CTracer::Instance()->Write(CTracer::WARNING, "Announced bit rate %d, sizing the recording at %d kbit/s",
                                   IcyBr(), rateKbps());
}

// The earliest byte of the old file that a cut after this title may fall on: the pre-padding and half a
// window before the change, or the start of the search window where its offset reaches further back.
int64_t OCHttpShoutcastRecorder::earliestCut(int kbps) const
{
    const int64_t padded = changePosition - PrePaddingBytes(kbps) - SearchWindowBytes(kbps) / 2;
    const SongCutWindow window = songCutWindow(changePosition, SearchWindowBytes(kbps), SearchOffsetBytes(kbps),
                                               std::numeric_limits<int64_t>::max());
    return std::min(padded, window.start);
}

// What may still be written twice (pre-rolls, old files until their cut): four fifths of what the station sent,
// less what was. So the files of a connection stay under twice what it received however often the titles change,
// with room for their side files, while long songs leave enough for the short titles between them.
int64_t OCHttpShoutcastRecorder::duplicateAllowance() const
{
    return std::max<int64_t>(0, static_cast<int64_t>(bytesReceived / 5 * 4) - duplicatedBytes);
}

// 16 s of audio at the sizing rate.
int64_t OCHttpShoutcastRecorder::warningThresholdBytes() const
{
    return static_cast<int64_t>(rateKbps()) * 2000;
}

// The only media of a connection whose title never changed is kept: the partial rule removes the songs cut off
// around whole ones, never all that a recording holds (a talk show, a mix under one title).
void OCHttpShoutcastRecorder::applyDeletionFlags(TrackMedia& target) const
{
    target.setNoPartialTrackCheck(!split || !Options::RemovePartialMedias() || splits == 0);
    target.setNoTrackLengthCheck(!split || !Options::RemoveShortMedias());
}

ReferenceCountedObjectPtr<TrackMedia> OCHttpShoutcastRecorder::CreateRecordingTrack()
{
    const std::string artist = trimmed(currentTrackArtist);
    const std::string title = trimmed(currentTrackTitle);
    std::string name = artist;
    if (!artist.empty() && !title.empty())
        name += " - ";
    name += title;

    const std::string& contentType = getResponseContentType();
    std::string filename = TrackMedia::createUniqueFilename(name, FeedFormat::GetType(contentType));
    if (!(storageFolder == File::nonexistent))
        filename = storageFolder.getChildFile(filename).getFullPathName();

    ReferenceCountedObjectPtr<TrackMedia> created =
        TrackMedia::New(0, station.get(), station->getName(), station->Homepage(), filename, contentType);
    created->setCreated(Time::getCurrentTime());
    created->setStreamTag(streamTag);
    return created;
}

// A missing storage folder (an unmounted disk) ends the connection with one line naming it.
bool OCHttpShoutcastRecorder::createMediaAndWriter(const char* failureText)
{
    try
    {
        media = CreateRecordingTrack();
    }
    catch (const OrvaException& failure)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "%s", failure.what());
        return false;
    }
    mediaRegistered = false;
    writer = media->createWriter();
    errno = 0;
    if (writer == nullptr || !writer->Open())
    {
        const int error = errno;
        CTracer::Instance()->Write(CTracer::ERROR, "%s", failureText);
        reportWriteFailure(*media, error != 0 ? error : EIO);
        return false;
    }
    return true;
}

void OCHttpShoutcastRecorder::message(const std::string& text)
{
    listeners.queue(&StreamerEvents::onShoutcastStreamerMessage, streamer, getUrl(), text);
}

std::string OCHttpShoutcastRecorder::icySummary() const
{
    return "Icy info name " + quoted(IcyName()) + ", url " + quoted(IcyUrl()) + ", genre " + quoted(IcyGenre()) +
           ", br " + quoted(std::to_string(IcyBr())) + ", metaint " + quoted(std::to_string(IcyMetaint()));
}

void OCHttpShoutcastRecorder::ParsedStartingImpl()
{
    listeners.queue(&StreamerEvents::onShoutcastStreamerStarted, streamer, getUrl());
    message("Connecting");
}

bool OCHttpShoutcastRecorder::ParsedConnectedImpl()
{
    if (getResponseContentType().empty())
    {
        if (IcyMetaint() >= 1)
            CTracer::Instance()->Write(CTracer::ERROR,
                                       "No content type but icy info available, assuming an audio/mpeg stream.");
        else
            CTracer::Instance()->Write(CTracer::ERROR, "No content type, assuming an audio/mpeg stream.");
        setResponseContentType("audio/mpeg");
    }
    if (!FeedFormat::IsAudio(getResponseContentType()))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Stream format %s is not supported",
                                   getResponseContentType().c_str());
        return false;
    }

    const bool created = createMediaAndWriter("OCHttpShoutcastRecorder::ParsedConnectedImpl Creating writer failed");
    if (media != nullptr)
    {
        media->setPartial(split);
        applyDeletionFlags(*media);
    }
    if (!created)
        return false;

    listeners.queue(&StreamerEvents::onShoutcastStreamerConnected, streamer, getUrl(), IcyName(), IcyUrl(), IcyGenre(),
                    IcyBr(), static_cast<int>(IcyMetaint()));
    message("Connection successful");
    message(icySummary());
    return true;
}

// A write error (disk full, I/O error) stops the transfer; the media are finished at what is on disk.
bool OCHttpShoutcastRecorder::writeTo(IFileWriter& target, TrackMedia& targetMedia, const char* data, size_t length)
{
    try
    {
        if (target.Write(reinterpret_cast<const unsigned char*>(data), length) == length)
        {
            targetMedia.bytesWritten(length);
            return true;
        }
    }
    catch (const std::system_error& failure)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Writing %s failed: %s",
                                   targetMedia.getFile().getFullPathName().c_str(), failure.what());
        reportWriteFailure(targetMedia, failure.code().value());
        return false;
    }
    catch (const std::exception& failure)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Writing %s failed: %s",
                                   targetMedia.getFile().getFullPathName().c_str(), failure.what());
        reportWriteFailure(targetMedia, EIO);
        return false;
    }
    const int error = errno;
    CTracer::Instance()->Write(CTracer::ERROR, "Writing %s failed", targetMedia.getFile().getFullPathName().c_str());
    reportWriteFailure(targetMedia, error != 0 ? error : EIO);
    return false;
}

// Said in the user's log once for the connections that meet it in a row, not at every reconnect.
void OCHttpShoutcastRecorder::reportWriteFailure(const TrackMedia& target, int error)
{
    // The station is fine: the feed retries at a steady pace until the disk takes writes again.
    noteLocalFailure();
    if (writeFailureReported)
        return;
    writeFailureReported = true;
    const std::string folder = target.getFile().getParentDirectory().getFullPathName();
    if (library != nullptr && RecordingContinuity::writeFailureIsNew(streamer.get(), folder, error))
        library->reportRecordingWriteFailed(streamer->getTrackSource(), station.get(), folder, error);
}

bool OCHttpShoutcastRecorder::writeToBoth(const char* data, size_t length)
{
    if (!writeTo(*writer, *media, data, length))
        return false;
    if (previousWriter == nullptr)
        return true;
    if (!writeTo(*previousWriter, *previousMedia, data, length))
        return false;
    previousSizeBound += static_cast<int64_t>(length);
    duplicatedBytes += static_cast<int64_t>(length);
    return true;
}

// A connection that sent nothing for a while and then only goes on at the pace of the stream missed the audio
// of that while: the media it was writing have a hole. One that makes up for the pause (a server that kept
// the audio for it) has none.
void OCHttpShoutcastRecorder::watchForHole(size_t length)
{
    if (length == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (bytesReceived > 0 && !hole.pending && now - lastArrival >= std::chrono::milliseconds(kHoleGapMs))
    {
        hole.pending = true;
        hole.resumed = now;
        hole.gapMs = std::chrono::duration<double, std::milli>(now - lastArrival).count();
        hole.bytesAtResume = bytesReceived;
        hole.open = { media, previousMedia };
    }
    lastArrival = now;
}

void OCHttpShoutcastRecorder::judgeHole(bool connectionEnds)
{
    if (!hole.pending)
        return;
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - hole.resumed).count();
    if (!connectionEnds && elapsedMs < kCatchUpMs)
        return;
    hole.pending = false;
    const double bytesPerMs = rateKbps() / 8.0;
    const double madeUpMs =
        static_cast<double>(bytesReceived - hole.bytesAtResume) / bytesPerMs - elapsedMs - kReceiveIntervalMs;
    if (madeUpMs >= hole.gapMs / 2)
        return;
    CTracer::Instance()->Write(CTracer::WARNING, "%s sent nothing for %.1f s: the audio of that time is missing",
                               station->getName().c_str(), hole.gapMs / 1000.0);
    for (const ReferenceCountedObjectPtr<TrackMedia>& holed : hole.open)
        if (holed != nullptr)
        {
            holed->setPartial(split);
            applyDeletionFlags(*holed);
            if (library != nullptr && holed->getWritingHasFinished())
                library->updateTrackMedia(holed);
        }
    hole.open.clear();
}

bool OCHttpShoutcastRecorder::ParsedWriteImpl(const char* data, size_t length)
{
    watchForHole(length);
    if (!rateSettled)
        probeRate(data, length);
    // The old file receives no more than may be written twice: its cut is searched in what it holds.
    if (previousMedia != nullptr && duplicateAllowance() < static_cast<int64_t>(length))
        searchAtConnectionEnd();
    if (length > 0 && !writeToBoth(data, length))
        return false;
    if (bytesReceived == 0 && length > 0)
    {
        RecordingContinuity::writesAgain(streamer.get());
        writeLateIndexes();
    }
    bytesReceived += length;

    if (bytesReceived <= kFirstRunLimit && !firstMediaAdded)
        addFirstTrackMedia(false);

    // The threshold follows the settled rate: an announced rate far below the frames' gives no early warning.
    if (awaitingFirstTitle && rateSettled && bytesReceived >= static_cast<uint64_t>(warningThresholdBytes()))
    {
        message("Warning! No metadata in stream");
        awaitingFirstTitle = false;
    }

    judgeHole(false);
    if (searchPending)
        triggerSearch();
    return true;
}

void OCHttpShoutcastRecorder::addFirstTrackMedia(bool fireNewTrack)
{
    media->updateBegin(0, 0);
    applyDeletionFlags(*media);
    bool lookUp = false;
    if (fireNewTrack)
    {
        broadcast(kNewTrackEvent, kNewTrackFailure);
        lookUp = !media->markedForDeletion();
    }
    if (library != nullptr)
        library->addTrackMedia(media, trackList, currentTrackArtist, currentTrackTitle, true, lookUp);
    listeners.queue(&StreamerEvents::onShoutcastStreamerNewMedia, streamer, getUrl(), media, currentTrackArtist,
                    currentTrackTitle);
    firstMediaAdded = true;
    mediaRegistered = true;
}

bool OCHttpShoutcastRecorder::TitleHasChanged() const
{
    if (!split)
        return false;
    if (getMetadataArtist().empty() && getMetadataTitle().empty())
        return false;
    return metadataArtist() != currentTrackArtist || metadataTitle() != currentTrackTitle;
}

// Invisible format characters (direction overrides and the like) would make a stored title show other than
// it reads.
std::string OCHttpShoutcastRecorder::metadataArtist() const
{
    return withoutFormatCharacters(getMetadataArtist());
}

std::string OCHttpShoutcastRecorder::metadataTitle() const
{
    return withoutFormatCharacters(getMetadataTitle());
}

// After a reconnect, a first title other than the one the last connection ended in is a new song: the first
// media holds the end of the song before it, and the cut is searched as at any title change.
bool OCHttpShoutcastRecorder::firstTitleStartsNewSong() const
{
    return awaitingFirstTitle && previousConnectionTitle.has_value() &&
           (previousConnectionTitle->artist != metadataArtist() || previousConnectionTitle->title != metadataTitle());
}

bool OCHttpShoutcastRecorder::ParsedMetadataReceivedImpl()
{
    message("New metadata " + quoted(getMetadata()));
    broadcast(kMetadataEvent, kMetadataFailure);
    if (!TitleHasChanged())
        return true;
    settleRate();
    if (searchPending)
        forceSearch();

    const bool newSongAfterReconnect = firstTitleStartsNewSong();
    // The first media keeps the station and the time: it is registered under them before the split.
    if (newSongAfterReconnect && !firstMediaAdded)
        addFirstTrackMedia(false);
    currentTrackArtist = metadataArtist();
    currentTrackTitle = metadataTitle();
    titleTaken = true;
    changePosition = media->getFile().getSize();

    if (newSongAfterReconnect)
    {
        awaitingFirstTitle = false;
        cutMayBeConnectionStart = true;
        return splitAtTitleChange();
    }
    if (!awaitingFirstTitle)
        return splitAtTitleChange();

    if (firstMediaAdded)
    {
        applyDeletionFlags(*media);
        broadcast(kNewTrackEvent, kNewTrackFailure);
        listeners.queue(&StreamerEvents::onShoutcastStreamerMediaChanged, streamer, getUrl(), media, currentTrackArtist,
                        currentTrackTitle);
    }
    else
        addFirstTrackMedia(true);
    awaitingFirstTitle = false;
    return true;
}

bool OCHttpShoutcastRecorder::splitAtTitleChange()
{
    ++splits;
    previousMedia = media;
    previousWriter = writer;
    previousSizeBound = changePosition;
    media = nullptr;
    writer = nullptr;
    searchPending = true;

    // The pre-roll holds every cut the search may find, as far as half of what may be written twice allows: the
    // rest is the old file's, for the window after the change.
    // The first title of a connection may name a song that began with it: its window reaches back to the
    // connection's start, a few seconds at most.
    const int64_t allowanceStart = cutMayBeConnectionStart ? 0 : changePosition - duplicateAllowance() / 2;
    preRollStart = std::clamp<int64_t>(std::max(earliestCut(rateKbps()), allowanceStart), 0, changePosition);
    ReferenceCountedObjectPtr<SubregionReader> preRoll =
        SubregionReader::Create(previousMedia->getFile(), preRollStart, changePosition);

    if (!createMediaAndWriter("OCHttpShoutcastRecorder::ParsedMetadataReceivedImpl Creating writer failed"))
        return false;

    try
    {
        if (!preRoll->Open() || !writer->Write(*preRoll))
            OC_THROW("copying the pre-roll failed");
    }
    catch (const std::exception& failure)
    {
        const auto* systemFailure = dynamic_cast<const std::system_error*>(&failure);
        CTracer::Instance()->Write(CTracer::ERROR, "Writing %s failed: %s", media->getFile().getFullPathName().c_str(),
                                   failure.what());
        reportWriteFailure(*media, systemFailure != nullptr ? systemFailure->code().value() : EIO);
        return false;
    }
    preRoll->Close();
    const int64_t copied = media->getFile().getSize();
    duplicatedBytes += copied;
    media->bytesWritten(static_cast<unsigned long>(copied));
    media->setStreamInOffset(previousMedia->getStreamInOffset() - copied + previousMedia->getFile().getSize());
    media->updateBegin(10, copied);
    applyDeletionFlags(*media);

    broadcast(kNewTrackEvent, kNewTrackFailure);
    if (library != nullptr)
        library->addTrackMedia(media, trackList, currentTrackArtist, currentTrackTitle, true,
                               !media->markedForDeletion());
    mediaRegistered = true;
    listeners.queue(&StreamerEvents::onShoutcastStreamerNewMedia, streamer, getUrl(), media, currentTrackArtist,
                    currentTrackTitle);
    return true;
}

void OCHttpShoutcastRecorder::triggerSearch()
{
    const int kbps = rateKbps();
    const int64_t centre =
        static_cast<int64_t>(changePosition + SearchOffsetBytes(kbps) + SearchWindowBytes(kbps) * 0.5);
    // Asked of the file only once it can hold the window: not on every piece of the stream.
    if (centre + PostPaddingBytes(kbps) >= previousSizeBound)
        return;
    const int64_t oldSize = previousMedia->getFile().getSize();
    if (centre + PostPaddingBytes(kbps) >= oldSize)
        return;
    const SongCutWindow window =
        songCutWindow(changePosition, SearchWindowBytes(kbps), SearchOffsetBytes(kbps), oldSize);
    CalculateEndpoint(window.start, window.end);
}

// The end of the connection, or of what may be written twice, came before the window was complete: the cut is
// searched in what the old file holds of it, as the next start does after a crash, so that the old song ends
// whole at its boundary.
void OCHttpShoutcastRecorder::searchAtConnectionEnd()
{
    const int kbps = rateKbps();
    const SongCutWindow window = songCutWindow(changePosition, SearchWindowBytes(kbps), SearchOffsetBytes(kbps),
                                               previousMedia->getFile().getSize());
    CalculateEndpoint(window.start, window.end);
}

void OCHttpShoutcastRecorder::forceSearch()
{
    // The next title came before the window was complete: its own boundary lies about where it came, so the
    // window ends a second before it (half the way from this change when they are closer), and a short item
    // such as a station ID keeps its start.
    const int64_t written = previousMedia->getFile().getSize();
    const int64_t nextItemMargin = std::min<int64_t>(rateKbps() * 125, std::max<int64_t>(0, written - changePosition) / 2);
    const int64_t end = written - nextItemMargin;
    const int64_t length = std::min(media->getFile().getSize(), SearchWindowBytes(rateKbps()));
    CalculateEndpoint(std::max<int64_t>(0, written - length), end);
}

void OCHttpShoutcastRecorder::dumpSearchWindow(int64_t start, int64_t end)
{
    const File& old = previousMedia->getFile();
    const File side =
        old.getSiblingFile(FileUtils::BaseName(old.getFullPathName()) + "_searchwindow_in_." + std::to_string(start) +
                           "_out_" + std::to_string(end) + FileUtils::Extension(old.getFullPathName()));
    try
    {
        ReferenceCountedObjectPtr<SubregionReader> window = SubregionReader::Create(old, start, end);
        FileWriter copy(side);
        if (window->Open() && copy.Open())
            copy.Write(*window);
    }
    catch (const std::exception& failure)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Dumping the search window %s failed: %s",
                                   side.getFullPathName().c_str(), failure.what());
    }
}

// Without any endpoint in the window (or without a decoder for it) the cut falls at the change position
// shifted by the offset, inside the window.
int64_t OCHttpShoutcastRecorder::findCut(int64_t start, int64_t end)
{
    const int64_t titlePoint = std::clamp<int64_t>(changePosition + SearchOffsetBytes(rateKbps()), start, end);
    SongBoundaryRequest request;
    request.start = start;
    request.end = end;
    request.titlePoint = titlePoint;
    // The previous cut: a short item between two titles keeps its own audio.
    request.earliest = previousMedia->getInOffset();
    request.frameWindowMs = loudnessFrameWindowSize;
    request.analyzeWindowMs = loudnessAnalyzeWindowSize;
    std::string failure;
    const std::optional<int64_t> boundary =
        findSongBoundary(previousMedia->getFile(), previousMedia->getContentType(), request, failure);
    if (boundary.has_value())
        return *boundary;
    CTracer::Instance()->Write(CTracer::WARNING, "OCHttpShoutcastRecorder::CalculateEndpoint %s", failure.c_str());
    return titlePoint;
}

void OCHttpShoutcastRecorder::CalculateEndpoint(int64_t start, int64_t end)
{
    // A cut before the pre-roll would leave what lies between in neither media.
    start = std::max(start, preRollStart);
    end = std::max(end, start);
    if (dumpSearchWindows)
        dumpSearchWindow(start, end);
    const int64_t found = start < end ? findCut(start, end) : start;
    const int64_t cut = std::max({ found, previousMedia->getInOffset(), preRollStart });
    // A song whose start lies at the connection's start began before it: only its end was received.
    if (cutMayBeConnectionStart && media != nullptr && cut <= BytesForDuration(kConnectionStartMs, rateKbps()))
        media->setPartial(split);
    cutMayBeConnectionStart = false;

    // The same stream position in the new file. A write that failed may have reached only one of the files:
    // the files need not end alike.
    if (media != nullptr && mediaRegistered)
    {
        const int64_t inOffset = previousMedia->getStreamInOffset() + cut - media->getStreamInOffset();
        media->updateBegin(10, std::max<int64_t>(0, inOffset));
        applyDeletionFlags(*media);
        if (library != nullptr)
            library->updateTrackMedia(media);
    }

    previousWriter->Close();
    previousMedia->finishWriting(cut);
    indexLaterWhenMissing(previousMedia);
    applyDeletionFlags(*previousMedia);
    if (library != nullptr)
        library->finishTrackMedia(previousMedia, trackList);
    listeners.queue(&StreamerEvents::onShoutcastStreamerMediaFinished, streamer, getUrl(), previousMedia);

    previousMedia = nullptr;
    previousWriter = nullptr;
    searchPending = false;
}

// Finishes the media at what its file really holds; the end cut its song off.
void OCHttpShoutcastRecorder::finishOpenMedia(ReferenceCountedObjectPtr<TrackMedia>& target,
                                              ReferenceCountedObjectPtr<IFileWriter>& targetWriter)
{
    if (targetWriter != nullptr)
        targetWriter->Close();
    targetWriter = nullptr;
    target->setPartial(split);
    applyDeletionFlags(*target);
    target->finishWriting(target->getFile().getSize());
    indexLaterWhenMissing(target);
    if (library != nullptr)
        library->finishTrackMedia(target, trackList);
    listeners.queue(&StreamerEvents::onShoutcastStreamerMediaFinished, streamer, getUrl(), target);
    target = nullptr;
}

// A full disk keeps the frame index from being written: it is written once a connection can write again, so
// that the media plays and seeks without being decoded whole first.
void OCHttpShoutcastRecorder::indexLaterWhenMissing(const ReferenceCountedObjectPtr<TrackMedia>& target)
{
    if (writeFailureReported && target->getFile().existsAsFile() &&
        !target->getFile().withFileExtension(".sei").existsAsFile())
        RecordingContinuity::indexLater(streamer.get(), target);
}

void OCHttpShoutcastRecorder::writeLateIndexes()
{
    for (const ReferenceCountedObjectPtr<TrackMedia>& unindexed : RecordingContinuity::takeIndexLater(streamer.get()))
        if (unindexed->getFile().existsAsFile())
            unindexed->finishWriting(unindexed->getOutOffset());
}

// A media that the library never got leaves no file behind: no audio reached it, or its split failed, and the
// old file holds what it received.
void OCHttpShoutcastRecorder::discardOpenMedia()
{
    if (writer != nullptr)
        writer->Close();
    writer = nullptr;
    if (!media->getFile().deleteFile())
        CTracer::Instance()->Write(CTracer::ERROR, "Removing the unused %s failed",
                                   media->getFile().getFullPathName().c_str());
    media = nullptr;
}

// Only the song that the end cut off is partial: a pending cut is searched first.
bool OCHttpShoutcastRecorder::ParsedFinishedImpl()
{
    judgeHole(true);
    if (previousMedia != nullptr)
        searchAtConnectionEnd();
    if (media != nullptr)
    {
        // A first media that received audio reaches the library even when no title came.
        if (!firstMediaAdded && bytesReceived > 0)
            addFirstTrackMedia(false);
        if (mediaRegistered)
            finishOpenMedia(media, writer);
        else
            discardOpenMedia();
    }
    searchPending = false;
    rememberConnectionEnd();
    listeners.queue(&StreamerEvents::onShoutcastStreamerFinished, streamer, getUrl());
    return true;
}

// A stop by the user ends the recording: its next start begins afresh.
void OCHttpShoutcastRecorder::rememberConnectionEnd()
{
    if (getCancelled() || !titleTaken)
        RecordingContinuity::forget(streamer.get());
    else
        RecordingContinuity::connectionEnded(streamer.get(), station, { currentTrackArtist, currentTrackTitle });
}

} // namespace oc
