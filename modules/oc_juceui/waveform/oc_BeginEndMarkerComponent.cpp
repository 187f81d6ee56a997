/*
 * Lays two draggable handles over a waveform to mark the begin and the end of a section, and
 * shades what lies outside. The positions are kept in samples; pixels are derived from them using
 * the width, the zoom and the start offset. Dragging a handle turns its pixel into a sample and
 * publishes it, while a value arriving from outside moves the handle without publishing. The
 * refreshing flag keeps the two directions apart. Releasing a handle starts a preview, which stops
 * at the end point.
 */
#include "oc_juceui/waveform/oc_BeginEndMarkerComponent.h"

#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/waveform/oc_PreviewSeek.h"
#include "oc_juceui/waveform/oc_WaveformPixels.h"

namespace oc
{

namespace
{
// The preview of the end point plays this long before it.
constexpr double endPreviewSeconds = 3.0;
} // namespace

BeginEndMarkerComponent::BeginEndMarkerComponent(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                                 ReferenceCountedObjectPtr<IAudioStream2> stream)
    : coreView(coreView), mixer(std::move(mixer)), stream(std::move(stream))
{
    setInterceptsMouseClicks(false, true);
    // Placing the handles below notifies this component as their listener; the flag keeps that
    // from being taken for a drag.
    refreshing = true;
    for (MarkerComponent* handle : { &beginHandle, &endHandle })
    {
        addAndMakeVisible(*handle);
        handle->addComponentListener(this);
        handle->addMouseListener(this, false);
    }
    beginHandle.setBounds(0, 0, MarkerComponent::handleWidth, getHeight());
    endHandle.setBounds(getWidth() - MarkerComponent::handleWidth, 0, MarkerComponent::handleWidth, getHeight());
    beginInput.addListener(this);
    endInput.addListener(this);
    refreshing = false;
    // The parameter of the same name has been moved from, so the member is needed here. The
    // callbacks arrive through the GUI queue, which lets them touch components.
    if (this->stream != nullptr)
        this->stream->addListener(this, &coreView.getGuiCallQueue());
}

BeginEndMarkerComponent::~BeginEndMarkerComponent()
{
    if (stream != nullptr)
        stream->removeListener(this);
    beginInput.removeListener(this);
    endInput.removeListener(this);
    for (MarkerComponent* handle : { &beginHandle, &endHandle })
    {
        handle->removeComponentListener(this);
        handle->removeMouseListener(this);
    }
}

void BeginEndMarkerComponent::beginValueToListenTo(const juce::Value& value)
{
    beginInput.referTo(value);
}

void BeginEndMarkerComponent::endValueToListenTo(const juce::Value& value)
{
    endInput.referTo(value);
}

void BeginEndMarkerComponent::setStartOffsetRatio(double ratio)
{
    startOffsetRatio = ratio;
    refreshBeginEnd();
}

void BeginEndMarkerComponent::setZoomRatio(double ratio)
{
    zoomRatio = waveform::clampZoomRatio(ratio);
    refreshBeginEnd();
}

// While the flag is set, handles can be moved without changing or publishing the marked samples.
void BeginEndMarkerComponent::setRefreshing(bool flag)
{
    refreshing = flag;
}

int BeginEndMarkerComponent::offsetPixels() const
{
    return waveform::roundEven(getWidth() * startOffsetRatio);
}

int BeginEndMarkerComponent::pixelOfSample(double sample) const
{
    // With a width of 1000, 10 seconds at 44100 Hz, zoom ratio 0.5 and no offset, sample 220500 is
    // at 5 seconds and lands on pixel 1000. A ratio of 0.5 thus spreads half the duration over the
    // width.
    const double pixelsPerSecond = getWidth() * inverseDuration;
    return offsetPixels() + waveform::roundEven(sample / sampleRate * pixelsPerSecond / zoomRatio);
}

int64_t BeginEndMarkerComponent::sampleOfPixel(int x) const
{
    // The reverse of pixelOfSample(), with a width of at least 1 to avoid dividing by zero. In the
    // same example a pixel covers 220.5 samples, so going to pixels and back does not return the
    // exact sample.
    const auto secondsPerPixel = static_cast<float>(durationSeconds / std::max(getWidth(), 1) * zoomRatio);
    return static_cast<int64_t>(
        std::llrint(static_cast<double>(x - offsetPixels()) * static_cast<double>(secondsPerPixel) * sampleRate));
}

void BeginEndMarkerComponent::placeHandle(MarkerComponent& handle, int left)
{
    // Without the guard the move would replace the exact sample by one computed back from the
    // pixel. The old flag is restored, not cleared, so that a caller's own setRefreshing(true)
    // stays in force.
    const bool wasRefreshing = refreshing;
    refreshing = true;
    handle.setBounds(left, 0, MarkerComponent::handleWidth, getHeight());
    refreshing = wasRefreshing;
}

// The begin handle's right edge marks the begin.
void BeginEndMarkerComponent::refreshBegin()
{
    const int x = pixelOfSample(beginSample);
    // Near the left border the handle stops at 0 to stay inside the component; the sample itself
    // is not altered.
    placeHandle(beginHandle, x <= MarkerComponent::handleWidth ? 0 : x - MarkerComponent::handleWidth);
}

// The end handle's left edge marks the end.
void BeginEndMarkerComponent::refreshEnd()
{
    const int x = pixelOfSample(endSample);
    placeHandle(endHandle, std::min(x, getWidth() - MarkerComponent::handleWidth));
}

void BeginEndMarkerComponent::refreshBeginEnd()
{
    refreshBegin();
    refreshEnd();
    repaint();
}

void BeginEndMarkerComponent::OnPlayPos(IAudioStream2*, int64_t frame)
{
    // The two latest positions make the stop a crossing test: moving from 1000 to 1500 stops for
    // an end at 1200 or 1500, but not for one at 1000. Playback that starts beyond the end is left
    // running.
    previousPlayPosition = lastPlayPosition;
    lastPlayPosition = frame;
    // The preview stops as it crosses the end point.
    if (endSample > static_cast<double>(previousPlayPosition) && endSample <= static_cast<double>(frame)
        && mixer != nullptr)
        mixer->SetPlay(false);
}

void BeginEndMarkerComponent::OnPrepared(IAudioStream2*, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                                         long rate)
{
    if (lengthInFrames > 0 && rate > 0 && stream != nullptr)
    {
        // The stream may report the same preparation twice; the second must not undo the user's handles.
        const Prepared report { inSample, outSample, lengthInFrames, rate };
        if (isVisible() && lastPrepared == report)
            return;
        lastPrepared = report;
        sampleRate = static_cast<double>(rate);
        durationSeconds = static_cast<double>(lengthInFrames) / sampleRate;
        if (durationSeconds > 0.0)
            inverseDuration = 1.0 / durationSeconds;
        // The plain samples drive the drawing, and the values beside them pass the same positions
        // on to whoever listens.
        beginSample = static_cast<double>(inSample);
        beginValue = static_cast<double>(inSample);
        endSample = static_cast<double>(outSample);
        endValue = static_cast<double>(outSample);
        refreshBeginEnd();
        setVisible(true);
        return;
    }
    // An unusable report hides the overlay. Forgetting the last report lets the next valid one
    // through, and the nonzero rate keeps the pixel conversion from dividing by zero.
    setVisible(false);
    lastPrepared = {};
    sampleRate = 44100.0;
    durationSeconds = 0.0;
    inverseDuration = 1.0;
    beginSample = 0.0;
    endSample = 0.0;
}

void BeginEndMarkerComponent::componentMovedOrResized(juce::Component& component, bool, bool)
{
    if (refreshing)
        return;
    if (&component == &beginHandle)
    {
        // The inner edges carry the marks: the right edge of the begin handle and, below, the left
        // edge of the end handle.
        const int64_t sample = sampleOfPixel(beginHandle.getRight());
        beginSample = static_cast<double>(sample);
        beginValue = juce::var(static_cast<juce::int64>(sample));
    }
    else if (&component == &endHandle)
    {
        const int64_t sample = sampleOfPixel(endHandle.getX());
        endSample = static_cast<double>(sample);
        endValue = juce::var(static_cast<juce::int64>(sample));
    }
    else
        return;
    repaint();
    if (auto* overview = getParentComponent())
        overview->repaint();
}

void BeginEndMarkerComponent::valueChanged(juce::Value& value)
{
    // JUCE may pass a copy of the registered value, so the source is compared and not the address.
    // The handle is then placed under the refreshing guard, so the change is not published again.
    if (value.refersToSameSourceAs(beginInput))
    {
        beginSample = static_cast<double>(beginInput.getValue());
        refreshBegin();
    }
    else if (value.refersToSameSourceAs(endInput))
    {
        endSample = static_cast<double>(endInput.getValue());
        refreshEnd();
    }
    repaint();
}

// Handles' presses reach the overlay through its mouse listener: the preview waits while one is held.
void BeginEndMarkerComponent::mouseDown(const juce::MouseEvent& e)
{
    if ((e.eventComponent == &beginHandle || e.eventComponent == &endHandle) && mixer != nullptr)
        mixer->SetPlay(false);
}

void BeginEndMarkerComponent::mouseUp(const juce::MouseEvent& e)
{
    int64_t from = 0;
    if (e.eventComponent == &beginHandle)
        from = static_cast<int64_t>(beginSample);
    else if (e.eventComponent == &endHandle)
        from = static_cast<int64_t>(endSample - endPreviewSeconds * sampleRate);
    else
        return;
    // The seek comes first so that playback starts from the new position.
    waveform::seekPreview(mixer.get(), stream.get(), from);
    if (mixer != nullptr)
        mixer->SetPlay(true);
}

void BeginEndMarkerComponent::paint(juce::Graphics& g)
{
    g.setColour(OVLookAndFeelBase::of(*this).getThemeColour(ThemeColour::trimRemoved));
    // Only the areas beyond the outer edges of the handles are shaded.
    g.fillRect(0, 0, beginHandle.getX(), getHeight());
    g.fillRect(endHandle.getRight(), 0, getWidth() - endHandle.getRight(), getHeight());
}

void BeginEndMarkerComponent::resized()
{
    // The handle positions depend on the width, so they are worked out again from the samples,
    // which stay as they are.
    refreshBeginEnd();
}

} // namespace oc
