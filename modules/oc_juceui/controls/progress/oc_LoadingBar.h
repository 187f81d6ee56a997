/*
 * Declares a request-driven loading bar and a timer-driven busy wheel. Callers report requests
 * through requestStarted and requestFinished, and the bar's three timers do the rest by way of
 * timerCallback. The coloured strip is a child component whose width is the only thing that moves.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The thin bar that creeps along while navigation requests run; it shows only for a request that takes
// longer than 250 ms.
class LoadingBar : public juce::Component, public juce::MultiTimer
{
public:
    // Ids for the three independent timers of juce::MultiTimer; timerCallback switches on them.
    enum TimerIds
    {
        startTimerId = 0,
        incrementTimerId = 1,
        completeTimerId = 2,
    };

    class RectangularComponent : public juce::Component
    {
    public:
        RectangularComponent() { setInterceptsMouseClicks(false, false); }
        void setColour(juce::Colour c)
        {
            colour = c;
            repaint();
        }
        void paint(juce::Graphics& g) override { g.fillAll(colour); }

    private:
        juce::Colour colour;
    };

    LoadingBar();
    ~LoadingBar() override;

    void requestStarted();
    void requestFinished();
    void setComplete();
    void completeBar();
    void setBar(float position);

    bool isActive() const { return active; }
    float getPosition() const { return position; }
    int getStartedCount() const { return started; }
    int getFinishedCount() const { return finished; }
    const RectangularComponent& getBar() const { return bar; }

    void timerCallback(int timerId) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    float nextStep();

    RectangularComponent bar;
    // Both counts cover the current batch and go back to 0 together in setComplete.
    int started = 0;
    int finished = 0;
    // Fraction of the full width, kept apart from the strip's bounds so that resized can rebuild
    // them while an animation runs.
    float position = 0.0f;
    // Set by the start timer and cleared by the complete timer; setBar is ignored while it is
    // false.
    bool active = false;
    juce::Random random { juce::Time::currentTimeMillis() };
};

// The spinning busy wheel; it repaints only while visible.
class ProgressWheel : public juce::Component, public juce::Timer
{
public:
    void visibilityChanged() override;
    void timerCallback() override { repaint(); }
    void paint(juce::Graphics& g) override;
};

} // namespace oc
