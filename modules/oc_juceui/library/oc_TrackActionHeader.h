#pragma once

#include "oc_juceui/controls/buttons/oc_HeaderButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The header of the track-action and picker call-outs: the focused page's title, a Back arrow above the
// first page and an optional Done button that closes the call-out. Page titles travel as page properties.
class TrackActionHeader : public StackComponent::Controller, public juce::Button::Listener
{
public:
    static const juce::Identifier contentTitlePropertyId;

    static void setStackContentTitle(juce::Component* page, const juce::String& title);
    static juce::String getStackContentTitle(juce::Component* page);

    explicit TrackActionHeader(CoreView& coreView);

    void setBackButtonVisibility(bool visible);
    void setDoneButtonVisibility(bool visible);
    void refreshTitles();

    void stackComponentContentChanged(StackComponent* stack) override;
    void stackComponentFocusChanged(StackComponent* stack) override;
    void buttonClicked(juce::Button* button) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    LabelButton& getTitleButton() { return title; }
    juce::DrawableButton& getBackButton() { return backButton; }
    HeaderButton& getDoneButton() { return doneButton; }

private:
    void goBack();

    CoreView& coreView;
    bool backButtonVisible = false;
    bool doneButtonVisible = false;
    LabelButton title { juce::String(), juce::String() };
    juce::DrawableButton backButton { "Back", juce::DrawableButton::ImageFitted };
    HeaderButton doneButton { juce::String(), juce::String() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackActionHeader)
};

} // namespace oc
