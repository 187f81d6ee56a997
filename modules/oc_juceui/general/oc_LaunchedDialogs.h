#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace oc
{

// The modal dialog windows a component opens. Their content and callbacks use that component and the core view,
// so those still open when it goes are deleted with it (which ends their modal state).
class LaunchedDialogs
{
public:
    struct Look
    {
        const char* titleKey = "";
        juce::Colour background = juce::Colours::darkgrey;
        bool escapeCloses = true;

        // Titled by the key, on the dialog background of the component's theme.
        static Look of(juce::Component& owner, const char* titleKey, bool escapeCloses = true);
    };

    LaunchedDialogs() = default;
    ~LaunchedDialogs() { closeAll(); }
    LaunchedDialogs(const LaunchedDialogs&) = delete;
    LaunchedDialogs& operator=(const LaunchedDialogs&) = delete;

    // Shows the content, sized already, in a dialog window deleted when it is dismissed. The callback, if any,
    // gets the modal result.
    juce::DialogWindow* launch(juce::Component* content, bool owned, const Look& look,
                               juce::ModalComponentManager::Callback* callback = nullptr);
    juce::DialogWindow* launch(juce::Component* content, bool owned, const Look& look, std::function<void(int)> onClose);

    void closeAll();

private:
    std::vector<juce::Component::SafePointer<juce::DialogWindow>> windows;
};

} // namespace oc
