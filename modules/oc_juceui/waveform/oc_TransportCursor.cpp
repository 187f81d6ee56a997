/*
 * Draws the playhead line over the view and lets a press or drag move the preview. Stream
 * callbacks store the latest frame, rate and length; a 40 ms timer turns them into a pixel and
 * repaints when that pixel changes. Pressing maps the pointer back to a frame, seeks and starts
 * playback, and dragging keeps seeking. While the cursor is not displayed, presses and drags are
 * ignored and the timer runs out after one more tick.
 */
#include "oc_juceui/waveform/oc_TransportCursor.h"

#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/waveform/oc_PreviewSeek.h"
#include "oc_juceui/waveform/oc_WaveformPixels.h"

namespace oc
{

TransportCursor::TransportCursor(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                 ReferenceCountedObjectPtr<IAudioStream2> stream)
    : coreView(coreView), mixer(std::move(mixer)), stream(std::move(stream))
{
    if (this->stream != nullptr)
        this->stream->addListener(this, &coreView.getGuiCallQueue());
    if (this->mixer != nullptr)
        this->mixer->AddListener(this, &coreView.getGuiCallQueue());
}

TransportCursor::~TransportCursor()
{
    stopTimer();
    if (stream != nullptr)
        stream->removeListener(this);
    if (mixer != nullptr)
        mixer->RemoveListener(this);
}

void TransportCursor::setCursorDisplayed(bool shown)
{
    displayed = shown;
    startTimerIfDisplayed();
    repaint();
}

void TransportCursor::setZoomRatio(double ratio)
{
    zoomRatio = waveform::clampZoomRatio(ratio);
    repaint();
}

void TransportCursor::setStartOffsetRatio(double ratio)
{
    startOffsetRatio = ratio;
    repaint();
}

int TransportCursor::offsetPixels() const
{
    return waveform::roundEven(getWidth() * startOffsetRatio);
}

void TransportCursor::setPosition(int x)
{
    if (stream == nullptr)
        return;
    // Reverse of the mapping in timerCallback: with no offset, x = 80 at 0.125 s per pixel and
    // 44100 is 10 s, or frame 441000.
    const auto position = static_cast<int64_t>(
        std::llrint(static_cast<double>(x - offsetPixels()) * static_cast<double>(secondsPerPixel) * sampleRate));
    waveform::seekPreview(mixer.get(), stream.get(), position);
}

void TransportCursor::startTimerIfDisplayed()
{
    if (displayed)
    {
        stopAfterNextTick = false;
        startTimer(40);
    }
    else
        stopAfterNextTick = true;
}

void TransportCursor::OnPlay(IAudioStream2*, bool)
{
    startTimerIfDisplayed();
}

void TransportCursor::OnPlayPos(IAudioStream2*, int64_t frame)
{
    playPosition = frame;
}

void TransportCursor::OnPrepared(IAudioStream2*, int64_t, int64_t, int64_t lengthInFrames, long rate)
{
    // A failed preparation keeps the previous rate and length; the check also keeps the reciprocal
    // below from dividing by zero.
    if (lengthInFrames <= 0 || rate <= 0 || stream == nullptr)
        return;
    sampleRate = static_cast<double>(rate);
    durationSeconds = static_cast<double>(lengthInFrames) / sampleRate;
    inverseDuration = 1.0 / durationSeconds;
    startTimerIfDisplayed();
}

void TransportCursor::OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef>)
{
    startTimerIfDisplayed();
}

void TransportCursor::timerCallback()
{
    const double width = getWidth();
    // Frame 441000 at 44100 is 10 s; in a 100 s track, 800 px wide at zoom ratio 1, that is 80 px
    // plus the offset.
    const int x = offsetPixels()
                  + waveform::roundEven(static_cast<double>(playPosition) / sampleRate * width * inverseDuration / zoomRatio);
    if (x != cursorX)
    {
        previousCursorX = cursorX;
        cursorX = x;
        // Both strips reach 2 px either side: the first wipes the old line, the second shows the
        // new one.
        repaint(previousCursorX - 2, 0, 5, getHeight());
        repaint(cursorX - 2, 0, 5, getHeight());
    }
    if (stopAfterNextTick)
    {
        stopAfterNextTick = false;
        stopTimer();
    }
}

void TransportCursor::paint(juce::Graphics& g)
{
    if (displayed && cursorImage.isValid())
        g.drawImageAt(cursorImage, cursorX - 1, 0);
}

void TransportCursor::resized()
{
    cursorImage = waveform::makePlayheadImage(getHeight());
}

void TransportCursor::mouseDown(const juce::MouseEvent& e)
{
    if (!displayed)
        return;
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    // setPosition needs this scale, so it is set before the first seek and holds for the whole
    // drag: 100 s over 800 px at zoom ratio 1 gives 0.125 s.
    secondsPerPixel = static_cast<float>(durationSeconds / std::max(getWidth(), 1) * zoomRatio);
    setPosition(e.x);
    startTimer(40);
    if (mixer != nullptr)
        mixer->SetPlay(true);
    repaint();
}

void TransportCursor::mouseDrag(const juce::MouseEvent& e)
{
    if (displayed)
        setPosition(e.x);
}

void TransportCursor::mouseUp(const juce::MouseEvent&)
{
    if (!displayed)
        return;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    startTimerIfDisplayed();
}

} // namespace oc
