/*
 * Draws a stretch of the track around positionSeconds and lets the pointer slide it. That position
 * is the shared state: the followed value sets it while the button is up, the drag timer changes
 * it and writes it back as samples, and paint turns it into the part of the thumbnail to draw.
 * Three timers drive repaints, one for drag steps, one for the playhead and one for a thumbnail
 * that is still being filled. OnPrepared supplies the rate and length; until it has run with good
 * values the duration is zero and no waveform is drawn.
 */
#include "oc_juceui/waveform/oc_DraggableWaveComponent.h"

#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/waveform/oc_PreviewSeek.h"
#include "oc_juceui/waveform/oc_WaveformPixels.h"

#include <cmath>

namespace oc
{

namespace
{
// With no thumbnail yet, one source sample counts as one thumbnail sample, which keeps the scale
// above zero for the divisions in paint.
double secondsPerThumbnailSampleOf(AudioThumbnailImage& image, double inverseRate)
{
    const auto thumbnail = image.getThumbnail();
    return (thumbnail != nullptr ? thumbnail->getSourceSamplesPerThumbnailSample() : 1) * inverseRate;
}
} // namespace

DraggableWaveComponent::DraggableWaveComponent(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                               ReferenceCountedObjectPtr<IAudioStream2> stream,
                                               AudioThumbnailImage& thumbnailImage)
    : coreView(coreView), mixer(std::move(mixer)), stream(std::move(stream)), thumbnailImage(thumbnailImage)
{
    secondsPerThumbnailSample = secondsPerThumbnailSampleOf(thumbnailImage, inverseSampleRate);
    setOpaque(true);
    if (this->stream != nullptr)
        this->stream->addListener(this, &coreView.getGuiCallQueue());
    followedValue.addListener(this);
    thumbnailImage.addListener(this);
}

DraggableWaveComponent::~DraggableWaveComponent()
{
    for (int id : { playheadCheck, dragStep, imageRefresh })
        stopTimer(id);
    if (stream != nullptr)
        stream->removeListener(this);
    followedValue.removeListener(this);
    // The thumbnail image is held by reference and must outlive this component.
    thumbnailImage.removeListener(this);
}

void DraggableWaveComponent::setValueToListenTo(const juce::Value& value)
{
    followedValue.referTo(value);
}

void DraggableWaveComponent::setHorizontalZoom(float zoom)
{
    horizontalZoom = zoom;
    inverseZoom = 1.0f / zoom;
    repaint();
}

void DraggableWaveComponent::setPlayPosOffset(double seconds)
{
    playPosOffsetSeconds = seconds;
}

void DraggableWaveComponent::setPlayheadPosition(float fraction)
{
    playheadFraction = std::clamp(fraction, 0.0f, 1.0f);
    repaint();
}

void DraggableWaveComponent::setDraggable(bool flag)
{
    draggable = flag;
}

double DraggableWaveComponent::getSecondsPerPixel() const
{
    // At 441 source samples per thumbnail sample, a rate of 44100 and the default zoom of 0.5, one
    // pixel covers 0.01 * 2 = 0.02 s.
    return secondsPerThumbnailSample * static_cast<double>(inverseZoom);
}

void DraggableWaveComponent::OnPlay(IAudioStream2*, bool play)
{
    playing = play;
}

void DraggableWaveComponent::OnPrepared(IAudioStream2*, int64_t, int64_t, int64_t lengthInFrames, long rate)
{
    if (lengthInFrames > 0 && rate > 0 && stream != nullptr)
    {
        sampleRate = static_cast<double>(rate);
        inverseSampleRate = 1.0 / sampleRate;
        durationSeconds = static_cast<double>(lengthInFrames) / sampleRate;
        if (durationSeconds > 0.0)
        {
            inverseDuration = 1.0 / durationSeconds;
            secondsPerThumbnailSample = secondsPerThumbnailSampleOf(thumbnailImage, inverseSampleRate);
            startTimer(playheadCheck, 15);
            startTimer(imageRefresh, 250);
        }
        return;
    }
    // A failed preparation falls back to the starting values; with a duration of zero, paint finds
    // no span left to draw.
    sampleRate = 44100.0;
    inverseSampleRate = 1.0 / 44100.0;
    durationSeconds = 0.0;
    inverseDuration = 1.0;
    stopTimer(playheadCheck);
    stopTimer(imageRefresh);
}

void DraggableWaveComponent::valueChanged(juce::Value& value)
{
    // dragBy writes the followed value itself, so changes to it are ignored while the button is
    // down and the pointer alone decides the position.
    if (dragging || !value.refersToSameSourceAs(followedValue))
        return;
    positionSeconds = static_cast<double>(followedValue.getValue()) * inverseSampleRate;
    repaint();
}

void DraggableWaveComponent::imageFinished(std::shared_ptr<AudioThumbnailImage> image)
{
    if (image.get() == &thumbnailImage)
        imageComplete = true;
}

// Dragging right moves earlier in the track; the position is not held inside the track here.
void DraggableWaveComponent::dragBy(int dx)
{
    // The position is in seconds and both values are in samples: 10 px to the right at 0.02 s per
    // pixel and 44100 takes off 0.2 s, or 8820 samples.
    positionSeconds -= dx * getSecondsPerPixel();
    dragValue = sampleRate * positionSeconds;
    followedValue = positionSeconds * sampleRate;
    repaint();
}

void DraggableWaveComponent::timerCallback(int timerID)
{
    switch (timerID)
    {
    case dragStep:
    {
        const int dx = mouseX - lastMouseX;
        previousMouseX = lastMouseX;
        lastMouseX = mouseX;
        if (dx != 0)
            dragBy(dx);
        break;
    }
    case playheadCheck:
    {
        const int pixel = waveform::roundEven(positionSeconds / getSecondsPerPixel());
        if (pixel != lastPlayheadPixel)
        {
            previousPlayheadPixel = lastPlayheadPixel;
            lastPlayheadPixel = pixel;
            repaint();
        }
        break;
    }
    case imageRefresh:
        // The repaint comes before the check, so a picture that has just been completed is still
        // drawn once before the timer stops.
        repaint();
        if (imageComplete)
            stopTimer(imageRefresh);
        break;
    default:
        break;
    }
}

void DraggableWaveComponent::mouseDown(const juce::MouseEvent& e)
{
    mouseX = lastMouseX = previousMouseX = e.x;
    dragging = true;
    if (!draggable)
        return;
    if (playing && mixer != nullptr)
        mixer->SetPlay(false);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    startTimer(dragStep, 40);
}

void DraggableWaveComponent::mouseDrag(const juce::MouseEvent& e)
{
    mouseX = e.x;
}

void DraggableWaveComponent::mouseUp(const juce::MouseEvent& e)
{
    dragging = false;
    if (draggable)
    {
        // A drag shorter than one timer step still counts.
        mouseX = e.x;
        timerCallback(dragStep);
        // The offset moves only the preview, not the waveform: position 2 s with offset -0.5 s at
        // 44100 starts at frame 66150.
        const auto from =
            static_cast<int64_t>(sampleRate * playPosOffsetSeconds + positionSeconds * sampleRate);
        waveform::seekPreview(mixer.get(), stream.get(), from);
        if (mixer != nullptr)
            mixer->SetPlay(true);
    }
    setMouseCursor(juce::MouseCursor::NormalCursor);
    stopTimer(dragStep);
}

void DraggableWaveComponent::resized()
{
    playheadImage = waveform::makePlayheadImage(getHeight());
}

void DraggableWaveComponent::paint(juce::Graphics& g)
{
    g.fillAll(OVLookAndFeelBase::of(*this).getThemeColour(ThemeColour::waveformBackground));
    const int width = getWidth();
    const double secondsPerPixel = getSecondsPerPixel();
    const int playheadX = waveform::roundEven(static_cast<float>(width) * playheadFraction);
    // Time at the left edge, which may lie before the track. For a 400 px view with the playhead
    // at 0.5, 0.01 s per pixel and a position of 1 s, it is 1 - 2 = -1 s: the left gap becomes 100
    // px and the 4 s span shrinks to 3 s from 0. If the track lasts 2 s, the right gap is 100 px
    // too and 2 s are drawn into 200 px.
    double startSeconds = positionSeconds - playheadX * secondsPerPixel;
    double span = width * secondsPerPixel;
    int leftGap = 0;
    if (startSeconds < 0.0)
    {
        leftGap = waveform::roundEven(std::abs(startSeconds) / secondsPerPixel);
        span -= std::abs(startSeconds);
        startSeconds = 0.0;
    }
    int rightGap = 0;
    if (startSeconds + span > durationSeconds)
    {
        rightGap = waveform::roundEven(std::abs(durationSeconds - (startSeconds + span)) / secondsPerPixel);
        span = durationSeconds - startSeconds;
    }
    if (span > 0.0)
        thumbnailImage.drawImageAtTime(g, leftGap, 0, width - leftGap - rightGap, getHeight(), startSeconds, span);
    if (playheadImage.isValid())
        g.drawImageAt(playheadImage, playheadX - 1, 0);
}

} // namespace oc
