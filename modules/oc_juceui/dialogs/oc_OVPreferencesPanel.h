#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

// The preferences window's content: a strip of page buttons, the page on show below it (only one page
// component exists at a time) and OK. Pages reach only the settings and the running application.
class OVPreferencesPanel : public juce::Component, private juce::Button::Listener
{
public:
    OVPreferencesPanel();
    ~OVPreferencesPanel() override;

    // Takes both drawables; the first page added opens first.
    void addSettingsPage(const juce::String& name, std::unique_ptr<juce::Drawable> normalIcon,
                         std::unique_ptr<juce::Drawable> selectedIcon);
    void addSettingsPage(const juce::String& name, const void* imageData, size_t imageDataSize);
    void setCurrentPage(const juce::String& name);
    // The page for the name; an empty component for a name that is none of the four.
    std::unique_ptr<juce::Component> createComponentForPage(const juce::String& name);

    int getButtonSize() const { return buttonSize; }
    void setButtonSize(int size);
    const juce::String& getCurrentPageName() const { return currentPageName; }
    juce::Component* getCurrentPage() const { return currentPage.get(); }

    void resized() override;
    void paint(juce::Graphics&) override {}
    void lookAndFeelChanged() override;

private:
    void buttonClicked(juce::Button* button) override;

    juce::String currentPageName;
    juce::OwnedArray<juce::DrawableButton> pageButtons;
    std::unique_ptr<juce::Component> currentPage;
    int buttonSize = 70;
    OVTextButton okButton { "OK Button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OVPreferencesPanel)
};

} // namespace oc
