/*
 * Works off a queue of answers against whatever component is modal: a 20 ms timer takes the top
 * one, records what it shows, then ends it with a result or clicks one of its buttons. The queue,
 * the record and the last answered component are plain members without a lock, so queueing,
 * waiting and the timer belong on the message thread.
 */
#include "support/oc_ModalAnswerer.h"

namespace oc::test
{

namespace
{

// Goes depth first, so a button comes before any buttons nested in it and siblings keep their
// child order.
void collectButtons(juce::Component& parent, std::vector<juce::Button*>& buttons)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            buttons.push_back(button);
        collectButtons(*child, buttons);
    }
}

} // namespace

ModalAnswerer::ModalAnswerer()
{
    startTimer(20);
}

ModalAnswerer::~ModalAnswerer()
{
    stopTimer();
}

void ModalAnswerer::answerNext(int result)
{
    answers.push_back({ result, {} });
}

void ModalAnswerer::pressNext(const std::string& buttonText)
{
    answers.push_back({ 0, buttonText });
}

bool ModalAnswerer::waitForCount(size_t n, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    // Pumping lets the timer fire while the test waits; a plain sleep would block the message
    // thread and no answer would be given.
    while (seen.size() < n && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return seen.size() >= n;
}

ModalAnswerer::Shown ModalAnswerer::describe(juce::Component& component)
{
    Shown shown;
    shown.title = component.getName().toStdString();
    if (dynamic_cast<juce::AlertWindow*>(&component) != nullptr)
    {
        shown.kind = "alert";
        // The alert describes itself as "<title>. <message>".
        const juce::String description = component.getDescription();
        const juce::String prefix = component.getName() + ". ";
        shown.message = (description.startsWith(prefix) ? description.substring(prefix.length()) : description)
                            .toStdString();
    }
    else if (dynamic_cast<juce::DialogWindow*>(&component) != nullptr)
        shown.kind = "dialog";
    else if (component.getName() == "menu" || component.getComponentID() == "menu"
             || juce::String(typeid(component).name()).containsIgnoreCase("PopupMenu"))
        shown.kind = "menu";
    else
        shown.kind = "component";
    std::vector<juce::Button*> buttons;
    collectButtons(component, buttons);
    for (auto* button : buttons)
        if (button->getButtonText().isNotEmpty())
            shown.buttons.push_back(button->getButtonText().toStdString());
    return shown;
}

// Gives -1 once a click is under way, which tells timerCallback() not to end the modal state
// itself; without a matching button it gives the fallback.
int ModalAnswerer::resultOfButton(juce::Component& alert, const std::string& text, int fallback)
{
    std::vector<juce::Button*> buttons;
    collectButtons(alert, buttons);
    for (auto* button : buttons)
        if (button->getButtonText().toStdString() == text)
        {
            // The alert ends with the button's result when the button is clicked.
            button->triggerClick();
            return -1;
        }
    return fallback;
}

void ModalAnswerer::timerCallback()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    if (manager->getNumModalComponents() == 0 || answers.empty())
        return;
    juce::Component* top = manager->getModalComponent(0);
    // A triggered click takes effect later, from the message queue, so the same component can
    // still be on top at the next tick; without the lastAnswered test it would use up a second
    // answer.
    if (top == nullptr || top == lastAnswered.getComponent() || !top->isShowing())
        return;
    const Answer answer = answers.front();
    answers.pop_front();
    // Described before it is ended, as leaving the modal state may delete the component.
    Shown shown = describe(*top);
    lastAnswered = top;
    int result = answer.result;
    if (!answer.buttonText.empty())
        result = resultOfButton(*top, answer.buttonText, 0);
    shown.answer = result;
    seen.push_back(shown);
    // Skipped only after a click. A queued negative result has no button text and still ends the
    // component; a button that was not found ends it with 0.
    if (result >= 0 || answer.buttonText.empty())
        top->exitModalState(answer.result);
}

} // namespace oc::test
