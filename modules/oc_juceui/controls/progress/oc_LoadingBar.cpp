/*
 * Turns the count of navigation requests begun and ended into the width of a thin bar, and
 * animates a busy wheel beside it. A start timer waits 250 ms before it activates the bar, an
 * increment timer rearmed by setBar creeps it forward, and a complete timer collapses it 500 ms
 * after the last request ends. Because setBar returns at once while the bar is inactive, a batch
 * that ends within the delay shows nothing.
 */
#include "oc_juceui/controls/progress/oc_LoadingBar.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

LoadingBar::LoadingBar()
{
    setInterceptsMouseClicks(false, false);
    addAndMakeVisible(bar);
    lookAndFeelChanged();
}

LoadingBar::~LoadingBar()
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation(&bar, false);
    stopTimer(startTimerId);
    stopTimer(incrementTimerId);
    stopTimer(completeTimerId);
}

void LoadingBar::requestStarted()
{
    // Only the first request of a batch arms the delay; later ones just raise the count.
    if (started == 0)
        startTimer(startTimerId, 250);
    ++started;
}

void LoadingBar::requestFinished()
{
    ++finished;
    // With 4 requests started and 1 finished the bar goes to 0.25. An unmatched finish takes the
    // other branch and completes.
    if (finished < started)
        setBar(static_cast<float>(finished) / static_cast<float>(started));
    else
        setComplete();
}

void LoadingBar::setComplete()
{
    stopTimer(startTimerId);
    stopTimer(incrementTimerId);
    if (active)
    {
        setBar(1.0f);
        startTimer(completeTimerId, 500);
    }
    started = 0;
    finished = 0;
}

void LoadingBar::completeBar()
{
    setBar(1.0f);
    startTimer(completeTimerId, 500);
}

void LoadingBar::setBar(float newPosition)
{
    if (!active)
        return;
    position = newPosition;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Passing true jumps the bar to the end of the running animation, so the next one grows from
    // the previous target.
    animator.cancelAnimation(&bar, true);
    const auto target = bar.getBounds().withWidth(juce::roundToInt(static_cast<float>(getWidth()) * position));
    animator.animateComponent(&bar, target, 1.0f, 250, true, 0.0, 1.0);
    // Restarting the timer puts off the next creep step by a full 250 ms after any move.
    startTimer(incrementTimerId, 250);
}

// Steps shrink as the bar fills: 0.03 to 0.05, then 0 to 0.02, then 0 or 0.01, then 0.005. From
// 0.99 on the step is 0, so creeping alone cannot reach 1.
float LoadingBar::nextStep()
{
    if (position < 0.25f)
        return static_cast<float>(3 + random.nextInt(3)) / 100.0f;
    if (position < 0.65f)
        return static_cast<float>(random.nextInt(3)) / 100.0f;
    if (position < 0.9f)
        return static_cast<float>(random.nextInt(2)) / 100.0f;
    if (position < 0.99f)
        return 0.005f;
    return 0.0f;
}

void LoadingBar::timerCallback(int timerId)
{
    switch (timerId)
    {
    case startTimerId:
        // This timer repeats until setComplete stops it. The active check below keeps later ticks
        // from throwing the bar back to 0.02.
        stopTimer(completeTimerId);
        if (!active)
        {
            active = true;
            setBar(0.02f);
        }
        return;
    case incrementTimerId:
        if (position < 1.0f)
            setBar(position + (position >= 0.0f ? nextStep() : 0.0f));
        return;
    case completeTimerId:
        stopTimer(completeTimerId);
        position = 0.0f;
        active = false;
        juce::Desktop::getInstance().getAnimator().cancelAnimation(&bar, false);
        bar.setBounds(bar.getBounds().withWidth(0));
        return;
    default:
        return;
    }
}

void LoadingBar::resized()
{
    bar.setBounds(0, 0, juce::roundToInt(static_cast<float>(getWidth()) * position), getHeight());
}

void LoadingBar::lookAndFeelChanged()
{
    if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
        bar.setColour(theme->getHighlightBackgroundColour());
    repaint();
}

void ProgressWheel::visibilityChanged()
{
    if (isVisible())
        startTimer(75);
    else
        stopTimer();
}

void ProgressWheel::paint(juce::Graphics& g)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.drawSpinningWaitAnimation(g, theme.getThemeColour(ThemeColour::progressWheel), 0, 0, getWidth(), getHeight());
}

} // namespace oc
