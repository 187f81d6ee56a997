#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <string>
#include <vector>

namespace oc::test
{

// Answers the modal components a test makes the code show (alerts, menus, dialogs), one queued answer each,
// in the order they appear, and writes down what each one showed. It watches from a timer on the message
// thread, so it also answers inside the nested loop of a blocking alert. A modal component without a queued
// answer stays open until the test queues one.
class ModalAnswerer : private juce::Timer
{
public:
    struct Shown
    {
        std::string kind;    // "alert", "menu", "dialog" or "component"
        std::string title;   // an alert's or dialog's title, else the component's name
        std::string message; // an alert's text
        std::vector<std::string> buttons;
        int answer = 0;
    };

    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next modal component leaves its modal state with this result (an alert's button result, a menu's
    // item id, a dialog's modal result).
    void answerNext(int result);
    // The next alert gets the result of its button with this text.
    void pressNext(const std::string& buttonText);

    std::vector<Shown> shown() const { return seen; }
    size_t count() const { return seen.size(); }
    size_t pending() const { return answers.size(); }

    // Pumps the message loop until count() reaches n or the time is up; true when it did.
    bool waitForCount(size_t n, int timeoutMs = 20000);

private:
    struct Answer
    {
        int result = 0;
        std::string buttonText;
    };

    void timerCallback() override;
    static Shown describe(juce::Component& component);
    static int resultOfButton(juce::Component& alert, const std::string& text, int fallback);

    std::deque<Answer> answers;
    std::vector<Shown> seen;
    juce::Component::SafePointer<juce::Component> lastAnswered;
};

} // namespace oc::test
