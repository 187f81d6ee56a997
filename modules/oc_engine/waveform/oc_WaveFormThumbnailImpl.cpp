/*
 * Creates waveform thumbnails and draws a stretch of one as vertical lines, one pixel column per
 * envelope. Both factories construct the object and then call start, which makes the data source
 * that the draw code asks for sample rate and progress. A draw call first gets an index from
 * firstEnvelopeToDraw and paints nothing on -1. Otherwise forEachColumn walks the envelopes and
 * passes each band to the caller's lambda, which turns peak and trough into pixel heights.
 */
#include "oc_engine/waveform/oc_WaveFormThumbnailImpl.h"

#include "oc_basics/files/oc_File.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_engine/waveform/oc_SimpleGraphics.h"

#include <algorithm>

namespace oc
{

namespace
{
// The drawing range: +1.25 at the top edge, -1.25 at the bottom.
constexpr double halfRange = 1.25;

struct BandColour
{
    Envelope::EnvelopeBand band;
    int red;
    int green;
    int blue;
};

constexpr BandColour wholeColour { Envelope::Whole, 106, 106, 106 };
constexpr BandColour highColour { Envelope::High, 231, 208, 51 };
constexpr BandColour lowColour { Envelope::Low, 200, 54, 20 };
constexpr int opaque = 255;

// Keeps the samples per envelope at 1 or more, because firstEnvelopeToDraw divides by that number:
// 0 or -5 becomes 1.
int atLeastOne(int samples)
{
    return std::max(samples, 1);
}
} // namespace

ReferenceCountedObjectPtr<WaveFormThumbnail> WaveFormThumbnail::New(ReferenceCountedObjectPtr<ITrackRef> trackRef,
                                                                    TimeSliceThread& thread, bool eq,
                                                                    int samplesPerThumbnailSample,
                                                                    int loResTargetCount)
{
    ReferenceCountedObjectPtr<WaveFormThumbnailImpl> thumbnail(
        new WaveFormThumbnailImpl(trackRef, thread, eq, samplesPerThumbnailSample, loResTargetCount));
    const ReferenceCountedObjectPtr<ITrackMedia> media = trackRef != nullptr ? trackRef->getITrackMedia() : nullptr;
    // start runs on both paths, because the getters use dataSource without a null check; with no
    // media it gets an empty File and content type.
    if (media != nullptr)
        thumbnail->start(media->getFile(), media->getContentType());
    else
        thumbnail->start(File(), std::string());
    return ReferenceCountedObjectPtr<WaveFormThumbnail>(thumbnail.get());
}

ReferenceCountedObjectPtr<WaveFormThumbnail> WaveFormThumbnail::New(const File& file, const std::string& contentType,
                                                                    TimeSliceThread& thread, bool eq,
                                                                    int samplesPerThumbnailSample,
                                                                    int loResTargetCount)
{
    ReferenceCountedObjectPtr<WaveFormThumbnailImpl> thumbnail(
        new WaveFormThumbnailImpl(nullptr, thread, eq, samplesPerThumbnailSample, loResTargetCount));
    thumbnail->start(file, contentType);
    return ReferenceCountedObjectPtr<WaveFormThumbnail>(thumbnail.get());
}

WaveFormThumbnailImpl::WaveFormThumbnailImpl(ReferenceCountedObjectPtr<ITrackRef> trackRef, TimeSliceThread& thread,
                                             bool eq, int samplesPerThumbnailSample, int loResTargetCount)
    : trackRef(trackRef), eq(eq), samplesPerThumbnailSample(atLeastOne(samplesPerThumbnailSample)),
      loResTargetCount(loResTargetCount), thread(thread), envelopes(IEnvelopeIndex::New()),
      loResEnvelopes(IEnvelopeIndex::New())
{
}

WaveFormThumbnailImpl::~WaveFormThumbnailImpl()
{
    // First, while everything it uses is still there: this waits for a slice that is running.
    dataSource = nullptr;
}

void WaveFormThumbnailImpl::start(const File& file, const std::string& contentType)
{
    dataSource = EnvelopeDataSource::New(*this, file, contentType);
}

void WaveFormThumbnailImpl::setSourceSamplesPerThumbnailSample(int samples)
{
    samplesPerThumbnailSample = atLeastOne(samples);
}

int64_t WaveFormThumbnailImpl::firstEnvelopeToDraw(double startSeconds, double endSeconds) const
{
    const double rate = getSampleRate();
    // Written as !(rate > 0.0) so that a NaN rate is refused along with 0. The stretch must be
    // finished up to its end: at 44100 Hz and endSeconds 2.0, nothing is drawn before 88200
    // samples are done.
    if (!(rate > 0.0) || getNumSamplesFinished() < static_cast<int64_t>(rate * endSeconds) || envelopes->Empty())
        return -1;
    const double start = std::max(startSeconds, 0.0);
    // At 44100 Hz, a start of 1.0 and 441 samples per envelope, the index is 44100 / 441 = 100.
    return static_cast<int64_t>(rate * start) / samplesPerThumbnailSample.load();
}

template <typename DrawBand>
void WaveFormThumbnailImpl::forEachColumn(unsigned long x, unsigned long width, int64_t first, DrawBand drawBand)
{
    // Columns beyond the last envelope repeat it: with 100 envelopes and first 98, the columns
    // show 98, 99, 99 and so on. The callers have already refused an empty index, which would make
    // last -1.
    const int64_t last = envelopes->Size() - 1;
    for (unsigned long i = 0; i < width; ++i)
    {
        const Envelope& e = (*envelopes)[static_cast<int>(std::min(first + static_cast<int64_t>(i), last))];
        const int column = static_cast<int>(i + x);
        drawBand(e, column, wholeColour);
        if (eq)
        {
            // The bands follow the whole envelope, so their lines cover it in the same column, and
            // low covers high where they overlap.
            drawBand(e, column, highColour);
            drawBand(e, column, lowColour);
        }
    }
}

void WaveFormThumbnailImpl::drawChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height,
                                        double startSeconds, double endSeconds, int)
{
    const int64_t first = firstEnvelopeToDraw(startSeconds, endSeconds);
    if (first < 0)
        return;
    // 2.5 is the full range from +1.25 to -1.25. Height 100 gives scale 40, so a peak of 1.0 lands
    // at y 10 and a trough of -1.0 at y 90.
    const double scale = static_cast<double>(height) / 2.5;
    forEachColumn(x, width, first, [&](const Envelope& e, int column, const BandColour& c) {
        g.drawVerticalLine(c.red, c.green, c.blue, opaque, column, static_cast<float>((halfRange - e.Peak(c.band)) * scale),
                           static_cast<float>((halfRange - e.Trough(c.band)) * scale));
    });
}

void WaveFormThumbnailImpl::drawOneChannel(SimpleGraphics& g, unsigned long x, unsigned long width,
                                           unsigned long height, double startSeconds, double endSeconds, int)
{
    const int64_t first = firstEnvelopeToDraw(startSeconds, endSeconds);
    if (first < 0)
        return;
    // Just the upper half of the range fills the height: height 100 gives scale 80, so a peak of
    // 1.0 lands at y 20 and 0.0 at y 100. The trough plays no part, as each line runs down to the
    // bottom edge.
    const double scale = static_cast<double>(height) / halfRange;
    forEachColumn(x, width, first, [&](const Envelope& e, int column, const BandColour& c) {
        g.drawVerticalLine(c.red, c.green, c.blue, opaque, column, static_cast<float>((halfRange - e.Peak(c.band)) * scale),
                           static_cast<float>(height));
    });
}

} // namespace oc
