#include "oc_data/general/oc_InterruptedRecordings.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_SongBoundarySearch.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <algorithm>
#include <optional>
#include <string>

namespace oc
{

namespace
{
const int kInterruptedDefaultKbps = 128;
// As the recorder moves a new media's in point to its cut.
const int kInterruptedPrimeFrames = 10;

// The recorder's parameters are those of the station's stream it recorded, which no row names: the first
// stream in use stands for it, the defaults when the station has none.
RadioStream recordingParametersOf(const TrackMedia& media)
{
    const auto* station = dynamic_cast<const Radio*>(media.getFeed().get());
    if (station == nullptr)
        return RadioStream();
    const std::vector<RadioStream> streams = station->Streams();
    for (const RadioStream& stream : streams)
        if (stream.Active() && !stream.Disabled())
            return stream;
    return streams.empty() ? RadioStream() : streams.front();
}

bool isOfOneRecording(const TrackMedia& earlier, const TrackMedia& later)
{
    return &earlier != &later && earlier.getStreamTag() != 0 && later.getStreamTag() == earlier.getStreamTag() &&
           later.getFeedName() == earlier.getFeedName() && later.getStreamInOffset() > earlier.getStreamInOffset();
}
} // namespace

InterruptedRecordings::MediaPtr InterruptedRecordings::laterMediaOf(const TrackMedia& media,
                                                                    const std::vector<MediaPtr>& listed)
{
    MediaPtr next;
    for (const MediaPtr& candidate : listed)
        if (candidate != nullptr && isOfOneRecording(media, *candidate) &&
            (next == nullptr || candidate->getStreamInOffset() < next->getStreamInOffset()))
            next = candidate;
    return next;
}

// The cut in the media's file. A later media still open was started at its title and its cut was never
// searched: the recorder's search runs over what the file holds of its window. A later media already
// finished was cut, and begins where this one ends.
int64_t InterruptedRecordings::cutBefore(TrackMedia& media, const TrackMedia& later, bool laterIsOpen)
{
    const int64_t size = media.getFile().getSize();
    const int64_t titlePoint = later.getStreamInOffset() + later.getInOffset() - media.getStreamInOffset();
    int64_t cut = titlePoint;
    if (laterIsOpen)
    {
        const RadioStream stream = recordingParametersOf(media);
        const int kbps = stream.Bitrate() >= 1 ? stream.Bitrate() : kInterruptedDefaultKbps;
        const SongCutWindow window =
            songCutWindow(titlePoint, RadioStream::BytesForDuration(stream.SearchWindowLength(), kbps),
                          RadioStream::BytesForDuration(stream.SearchWindowOffset(), kbps), size);
        std::optional<int64_t> boundary;
        std::string failure = "the window lies outside the file";
        if (window.start < window.end)
        {
            SongBoundaryRequest request;
            request.start = window.start;
            request.end = window.end;
            request.titlePoint = window.fallback;
            request.earliest = media.getInOffset();
            request.frameWindowMs = stream.LoudnessFrameWindowSize();
            request.analyzeWindowMs = stream.LoudnessAnalyzeWindowSize();
            boundary = findSongBoundary(media.getFile(), media.getContentType(), request, failure);
        }
        if (!boundary.has_value())
            CTracer::Instance()->Write(CTracer::WARNING, "InterruptedRecordings: no song boundary in %s: %s",
                                       media.getFile().getFullPathName().c_str(), failure.c_str());
        cut = boundary.value_or(window.fallback);
    }
    return std::clamp<int64_t>(cut, media.getInOffset(), std::max(media.getInOffset(), size));
}

void InterruptedRecordings::finishAt(TrackMedia& media, int64_t outOffset)
{
    media.setWritingHasFinished(false);
    media.finishWriting(outOffset);
    media.writeCueSheet(false);
    CTracer::Instance()->Write(CTracer::INFO, "InterruptedRecordings: finished %s at %lld%s",
                               media.getFile().getFullPathName().c_str(), static_cast<long long>(outOffset),
                               media.getPartial() ? " (partial)" : "");
}

void InterruptedRecordings::finish(std::vector<MediaPtr> open, const std::vector<MediaPtr>& listed)
{
    // Earlier media first: a cut moves the in point of the media after it before that one is finished.
    std::sort(open.begin(), open.end(),
              [](const MediaPtr& a, const MediaPtr& b)
              {
                  if (a->getStreamTag() != b->getStreamTag())
                      return a->getStreamTag() < b->getStreamTag();
                  return a->getStreamInOffset() < b->getStreamInOffset();
              });
    for (const MediaPtr& media : open)
    {
        const MediaPtr later = laterMediaOf(*media, listed);
        if (later == nullptr)
        {
            // Its song was cut off: the partial rule decides what stays of it.
            media->setPartial(true);
            finishAt(*media, media->getFile().getSize());
            continue;
        }
        const bool laterIsOpen = std::find(open.begin(), open.end(), later) != open.end();
        const int64_t cut = cutBefore(*media, *later, laterIsOpen);
        finishAt(*media, cut);
        if (laterIsOpen)
            later->updateBegin(kInterruptedPrimeFrames,
                               std::max<int64_t>(0, media->getStreamInOffset() + cut - later->getStreamInOffset()));
    }
}

} // namespace oc
