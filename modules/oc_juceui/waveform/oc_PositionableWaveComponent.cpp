/*
 * Keeps a ready-scaled picture of the whole waveform and stretches it over the view when painting.
 * The thread's time slices rescale the thumbnail's overview into cachedImage, and an async update
 * then asks for the repaint on the message thread. The lock guards the picture and its size, which
 * both threads use. A resize or a changed thumbnail blanks the picture and registers the component
 * for slices again; once the thumbnail is complete, the next slice makes a last rendering and
 * unregisters.
 */
#include "oc_juceui/waveform/oc_PositionableWaveComponent.h"

#include "oc_engine/waveform/oc_SimpleGraphics.h"
#include "oc_juceui/waveform/oc_WaveformPixels.h"

#include <mutex>

namespace oc
{

namespace
{
constexpr uint32_t overviewRenderIntervalMs = 500;
constexpr int overviewSliceIntervalMs = 100;
} // namespace

PositionableWaveComponent::PositionableWaveComponent(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                                     ReferenceCountedObjectPtr<IAudioStream2> stream,
                                                     AudioThumbnailImage& thumbnailImage, TimeSliceThread& thread)
    : coreView(coreView), thumbnailImage(thumbnailImage), thread(thread), markers(coreView, mixer, stream),
      playhead(coreView, mixer, stream)
{
    addAndMakeVisible(playhead);
    // Shown on the stream's first good preparation.
    addChildComponent(markers);
    setOpaque(true);
    clearCachedImage();
    thumbnailImage.addListener(this);
    thread.addTimeSliceClient(this);
}

PositionableWaveComponent::~PositionableWaveComponent()
{
    // Waits for a slice that is running.
    thread.removeTimeSliceClient(this);
    thumbnailImage.removeListener(this);
    // Comes after the client is removed, because a running slice can still trigger an update.
    cancelPendingUpdate();
}

void PositionableWaveComponent::setZoomRatio(double ratio)
{
    zoomRatio = waveform::clampZoomRatio(ratio);
    playhead.setZoomRatio(zoomRatio);
    markers.setZoomRatio(zoomRatio);
    resized();
}

void PositionableWaveComponent::setStartOffsetRatio(double ratio)
{
    startOffsetRatio = ratio;
    playhead.setStartOffsetRatio(ratio);
    markers.setStartOffsetRatio(ratio);
    repaint();
}

void PositionableWaveComponent::setVerticalZoomRatio(double ratio)
{
    verticalZoomRatio = ratio;
    repaint();
}

void PositionableWaveComponent::setCursorDisplayed(bool displayed)
{
    playhead.setCursorDisplayed(displayed);
}

void PositionableWaveComponent::setBackgroundColour(juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void PositionableWaveComponent::setWaveformColour(juce::Colour colour)
{
    waveformColour = colour;
    repaint();
}

void PositionableWaveComponent::refreshCachedImage()
{
    thread.addTimeSliceClient(this);
}

juce::Image PositionableWaveComponent::getCachedImage() const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // juce::Image objects share pixels when assigned, so the caller is given pixels of its own.
    return cachedImage.createCopy();
}

void PositionableWaveComponent::clearCachedImage()
{
    std::lock_guard<RecursiveMutex> guard(lock);
    cachedImage = juce::Image(juce::Image::RGB, cachedWidth, cachedHeight, false);
    cachedImage.clear(cachedImage.getBounds(), backgroundColour);
}

void PositionableWaveComponent::resized()
{
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        // At least 1 px each way, as a view without a size yet would otherwise ask for an empty
        // image. clearCachedImage takes the lock again, which works because it is recursive.
        cachedWidth = std::max(1, static_cast<int>(getWidth() / zoomRatio));
        cachedHeight = std::max(1, getHeight());
        clearCachedImage();
    }
    // Outside the lock, which a slice needs as soon as it starts.
    thread.addTimeSliceClient(this);
    markers.setRefreshing(true);
    markers.setBounds(getLocalBounds());
    markers.setRefreshing(false);
    playhead.setBounds(getLocalBounds());
}

// Waveform thread, under the lock.
void PositionableWaveComponent::renderCachedImage()
{
    // Returning without a stamp in lastRenderMs lets a later slice try again without waiting out
    // the interval.
    const std::shared_ptr<const SimpleGraphics> overview = thumbnailImage.getOverview();
    if (overview == nullptr)
        return;
    cachedImage = overview->getJuceImage().rescaled(cachedWidth, cachedHeight, juce::Graphics::mediumResamplingQuality);
    triggerAsyncUpdate();
    lastRenderMs = juce::Time::getMillisecondCounter();
}

int PositionableWaveComponent::useTimeSlice()
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // The unsigned difference stays right when the millisecond counter wraps round to zero.
    if (juce::Time::getMillisecondCounter() - lastRenderMs > overviewRenderIntervalMs)
        renderCachedImage();
    if (!imageComplete.load())
        return overviewSliceIntervalMs;
    // The finished picture is rendered whatever the interval says, since no further slice is due
    // until something registers the component again.
    thread.removeTimeSliceClient(this);
    renderCachedImage();
    return overviewSliceIntervalMs;
}

void PositionableWaveComponent::imageChanged(std::shared_ptr<AudioThumbnailImage> image)
{
    if (image.get() != &thumbnailImage)
        return;
    // Reset before registering, or the next slice would take the old flag for completion and
    // unregister at once.
    imageComplete = false;
    clearCachedImage();
    triggerAsyncUpdate();
    thread.addTimeSliceClient(this);
}

void PositionableWaveComponent::imageFinished(std::shared_ptr<AudioThumbnailImage> image)
{
    if (image.get() == &thumbnailImage)
        imageComplete = true;
}

void PositionableWaveComponent::handleAsyncUpdate()
{
    repaint();
}

void PositionableWaveComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    std::lock_guard<RecursiveMutex> guard(lock);
    g.drawImage(cachedImage, 0, 0, getWidth(), getHeight(), 0, 0, cachedImage.getWidth(), cachedImage.getHeight());
}

} // namespace oc
