#pragma once

#include "oc_juceui/controls/buttons/oc_HeaderButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/containers/oc_Separators.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// A header bar over a page stack: the focused page's title, a Back button that pops the pages above the
// previous one, and a right button that calls the focused page. Page titles travel as page properties.
class NavigationHeader : public StackComponent::Controller, public juce::Button::Listener
{
public:
    // Pages that want the right button implement it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onRightButtonClicked() = 0;
    };

    static const juce::Identifier titleId;
    static const juce::Identifier rightButtonTitleId;

    static void setTitle(juce::Component* page, const juce::String& title);
    static juce::String getTitle(juce::Component* page);
    static void setRightButtonTitle(juce::Component* page, const juce::String& title);
    static juce::String getRightButtonTitle(juce::Component* page);

    explicit NavigationHeader(CoreView& coreView);
    ~NavigationHeader() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    void refreshTitles();
    void setBackButtonVisibility(bool visible);
    bool isBackButtonShown() const { return backButtonVisible; }

    void stackComponentContentChanged(StackComponent* stack) override;
    void stackComponentFocusChanged(StackComponent* stack) override;

    void buttonClicked(juce::Button* button) override;
    void buttonStateChanged(juce::Button* button) override;

    LabelButton& getTitleButton() { return title; }
    juce::DrawableButton& getBackButton() { return backButton; }
    HeaderButton& getRightButton() { return rightButton; }

private:
    void goBack();

    CoreView& coreView;
    LabelButton title { juce::String(), juce::String() };
    HorizontalSeparator separator;
    juce::DrawableButton backButton { "Back", juce::DrawableButton::ImageFitted };
    HeaderButton rightButton { juce::String(), juce::String() };
    bool backButtonVisible = false;
    juce::DropShadowEffect glow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NavigationHeader)
};

} // namespace oc
