/*
 * Shows a centred note above a button whose click runs the showWindow command. style runs at
 * construction and again when the look and feel changes, and ends by laying out both.
 */
#include "oc_juceui/miniplayer/oc_MiniNoTrackComponent.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

MiniNoTrackComponent::MiniNoTrackComponent(CoreView& coreView) : view(coreView)
{
    note.setJustificationType(juce::Justification::centred);
    note.setText(Resources::JuceTranslate("Nothing Playing Desc"), juce::dontSendNotification);
    addAndMakeVisible(note);
    showButton.label.setText(Resources::JuceTranslate("Show Orvane"), juce::dontSendNotification);
    if (view.commandManager != nullptr)
        showButton.setCommandToTrigger(view.commandManager, AppCommands::showWindow, false);
    showButton.addListener(this);
    addAndMakeVisible(showButton);
    style();
}

MiniNoTrackComponent::~MiniNoTrackComponent() { showButton.removeListener(this); }

void MiniNoTrackComponent::style()
{
    auto* theme = OVLookAndFeelBase::find(*this);
    // With no theme found the children keep their current look; lookAndFeelChanged tries again.
    if (theme == nullptr)
        return;
    theme->prepareLabel(note, theme->getRegularTextFont(), theme->getPrimaryTextColor());
    note.setJustificationType(juce::Justification::centred);
    theme->preparePrimaryTextButton(showButton, theme->getRegularTextFont());
    // The fit depends on the font set just before, and the button's position depends on its new
    // size, hence the layout afterwards.
    showButton.sizeToFitContent();
    resized();
}

void MiniNoTrackComponent::lookAndFeelChanged() { style(); }

void MiniNoTrackComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // At a height of 127 with a button 24 high, the button starts at 88 and the note spans 6 to
    // 82, 6 above it.
    showButton.setTopLeftPosition((width - showButton.getWidth()) / 2, height - showButton.getHeight() - 15);
    note.setBounds(6, 6, width - 12, showButton.getY() - 12);
}

} // namespace oc
