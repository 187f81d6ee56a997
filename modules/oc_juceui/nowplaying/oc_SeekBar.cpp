/*
 * Draws the playing track's position and turns mouse presses into seeks. After open registers it,
 * the transport first announces a current track, which empties the bar, then its prepared region
 * and rate, and then positions; a position is ignored until a length is known. Painting and hit
 * testing both scale the media's full length onto the space between getBarLeft and getBarRight,
 * whereas the time texts count within the in and out points. A seek goes to the mixer and leaves
 * the stored position alone, so the bar moves when the transport reports back.
 */
#include "oc_juceui/nowplaying/oc_SeekBar.h"

#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

namespace
{
constexpr float seekBarTrackHeight = 3.0f;
constexpr int seekBarTextInset = 4;
} // namespace

SeekBar::SeekBar(CoreView& view) : view(view)
{
    OC_ASSERT_MESSAGE_THREAD();
}

// Does not unregister, so aboutToClose has to run first if open found a transport.
SeekBar::~SeekBar() = default;

void SeekBar::open()
{
    OC_ASSERT_MESSAGE_THREAD();
    // A second open does nothing, which avoids registering twice. Without a core the bar stays
    // unregistered and open can be called again later.
    if (transport != nullptr || view.core == nullptr)
        return;
    transport = view.core->getTransportPtr();
    if (transport != nullptr)
        transport->addTransportListener(this, view);
}

void SeekBar::aboutToClose()
{
    OC_ASSERT_MESSAGE_THREAD();
    if (transport == nullptr)
        return;
    transport->removeTransportListener(this);
    transport = nullptr;
    view.flush();
}

void SeekBar::onTransportCurrentTrackRefChanged(ITransport::SourcePtr, ITransport::RefPtr ref)
{
    OC_ASSERT_MESSAGE_THREAD();
    playPosition = 0;
    // A zero length marks the track as not prepared: painting shows placeholders, and positions
    // and seeks are refused.
    length = duration = inFrame = outFrame = 0;
    currentRef = ref;
    repaint();
}

void SeekBar::onTransportTrackRefPrepared(ITransport::RefPtr ref, int64_t in, int64_t out, int64_t lengthInFrames,
                                          long rate)
{
    OC_ASSERT_MESSAGE_THREAD();
    // A notice for a track that is no longer current is dropped, so a late one cannot overwrite
    // the new track's region.
    if (lengthInFrames <= 0 || rate <= 0 || ref == nullptr || ref != currentRef)
        return;
    length = lengthInFrames;
    sampleRate = rate;
    inFrame = in;
    outFrame = out;
    // Whole seconds, unlike the neighbouring fields, which are frames. 100000 frames at 44100 give
    // 2.
    duration = (out - in) / sampleRate;
}

void SeekBar::onTransportPlayPosChanged(ITransport::RefPtr ref, int64_t frame)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (ref == nullptr || ref != currentRef || length <= 0)
        return;
    // One repaint a second of playback at most.
    if (sampleRate > 0 && frame / sampleRate == playPosition / sampleRate)
        return;
    playPosition = frame;
    repaint();
}

// Within the track's own region: a position reported past its out point (the file goes on into the next
// track) is not a time of this track.
double SeekBar::elapsedSeconds() const
{
    if (sampleRate == 0)
        return 0.0;
    // std::clamp needs its bounds in order, hence the test. With in 44100, out 441000 and rate
    // 44100, a position of 450000 counts as 441000 and gives 9 seconds.
    const int64_t position = outFrame > inFrame ? std::clamp(playPosition, inFrame, outFrame) : playPosition;
    return static_cast<double>(position - inFrame) / static_cast<double>(sampleRate);
}

float SeekBar::getBarLeft() const
{
    // Measured from the current time text, so the left edge shifts when that text changes width.
    // The 4 is the gap between text and bar.
    return font.getStringWidthFloat(StringUtils::getDurationString(elapsedSeconds())) + seekBarTextInset + 4;
}

float SeekBar::getBarRight() const
{
    return static_cast<float>(getWidth()) - seekBarTextInset -
           font.getStringWidthFloat(StringUtils::getDurationString(static_cast<double>(duration))) - 4;
}

juce::String SeekBar::getLeftText() const
{
    if (length <= 0 || playPosition <= 0 || playPosition == inFrame)
        return "00:00";
    return StringUtils::getDurationString(elapsedSeconds());
}

juce::String SeekBar::getRightText() const
{
    return length <= 0 ? juce::String("--:--") : StringUtils::getDurationString(static_cast<double>(duration));
}

float SeekBar::getHandleCentre() const
{
    if (length <= 0 || playPosition <= 0)
        return -1.0f;
    const float left = getBarLeft();
    // Scales by the media's length: with length 1000 and a bar from 50 to 250, frame 500 lands at
    // 150. paint works out the same place itself, so the two have to change together.
    return left + static_cast<float>(playPosition) * ((getBarRight() - left) / static_cast<float>(length));
}

void SeekBar::paint(juce::Graphics& g)
{
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    const OVLookAndFeelBase& theme = *found;
    const int width = getWidth();
    const float height = static_cast<float>(getHeight());
    const juce::Rectangle<int> textArea(seekBarTextInset, 0, width - 2 * seekBarTextInset, getHeight());
    const float trackY = (height - seekBarTrackHeight) * 0.5f;
    // The same font that getBarLeft and getBarRight measure with; another one would let the texts
    // run into the bar.
    g.setFont(font);
    const float left = getBarLeft();
    const float right = getBarRight();
    if (length <= 0)
    {
        g.setColour(theme.getTitlebarButtonNormalFillColour().withMultipliedAlpha(theme.getDisabledAlpha()));
        g.drawText("00:00", textArea, juce::Justification::centredLeft, true);
        g.drawText("--:--", textArea, juce::Justification::centredRight, true);
        // The 8 is the text inset plus the gap, 4 each.
        const float start = font.getStringWidthFloat("00:00") + 8;
        g.fillRect(start, trackY, right - left, seekBarTrackHeight);
        return;
    }
    g.setColour(theme.getSecondaryTextColor());
    g.drawText(getLeftText(), textArea, juce::Justification::centredLeft, true);
    g.drawText(getRightText(), textArea, juce::Justification::centredRight, true);
    g.setColour(theme.getTitlebarButtonNormalFillColour());
    g.fillRect(left, trackY, right - left, seekBarTrackHeight);
    if (playPosition <= 0)
        return;
    const float progress = static_cast<float>(playPosition) * ((right - left) / static_cast<float>(length));
    g.setColour(theme.getHighlightBackgroundColour());
    g.fillRect(left, trackY, progress, seekBarTrackHeight);
    g.setColour(hover ? theme.getTitlebarButtonMouseOverFillColour() : theme.getTitlebarButtonNormalFillColour());
    g.fillRect(left + progress - 1.5f, 0.25f * height, 3.0f, 0.5f * height);
}

int64_t SeekBar::screenToSample(int x) const
{
    OC_ASSERT_MESSAGE_THREAD();
    const float barLeft = getBarLeft();
    const float barRight = getBarRight();
    const int left = static_cast<int>(barLeft);
    const int right = static_cast<int>(barRight);
    // A drag may leave the bar, so x is held to its ends.
    x = std::max(x, left);
    x = std::min(x, right);
    const double span = static_cast<double>(barRight - barLeft);
    // A bar too narrow for a track has no place to press.
    if (span <= 0.0)
        return -1;
    // The inverse of the handle's scaling: with length 1000 and a bar from 50 to 250, x 150 gives
    // frame 500. When the out point is 1000 too, x 250 gives 1000, which the next line turns into
    // 999.
    const auto t = static_cast<int64_t>(static_cast<double>(length) * static_cast<double>(x - left) / span);
    return t < outFrame ? t : outFrame - 1;
}

void SeekBar::seekTo(int x)
{
    // pressedRef is set on mouse down and cleared on mouse up, so a drag that continues into the
    // next track stops seeking.
    if (currentRef == nullptr || pressedRef != currentRef || length <= 0)
        return;
    // Tested before the conversion because its -1 would be raised to the in point below, and a
    // press would jump to the start of the region.
    if (getBarRight() - getBarLeft() <= 0.0f)
        return;
    int64_t frame = screenToSample(x);
    frame = std::max(frame, inFrame);
    frame = std::max<int64_t>(frame, 0);
    frame = std::min(frame, outFrame);
    // Skips a request for the position already stored, as when a drag stays on one pixel.
    if (frame == playPosition || view.core == nullptr)
        return;
    if (auto* mixer = view.core->getIMixer())
        mixer->setPlayPos(currentRef, frame);
}

void SeekBar::mouseDown(const juce::MouseEvent& event)
{
    pressedRef = currentRef;
    seekTo(event.x);
}

void SeekBar::mouseDrag(const juce::MouseEvent& event) { seekTo(event.x); }

void SeekBar::mouseUp(const juce::MouseEvent&) { pressedRef = nullptr; }

void SeekBar::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void SeekBar::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void SeekBar::lookAndFeelChanged() { repaint(); }

} // namespace oc
