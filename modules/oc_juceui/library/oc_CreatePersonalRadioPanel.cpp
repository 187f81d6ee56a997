/*
 * Asks for a name and creates a personal radio from it, optionally with one station inside. The
 * constructor sets up label, button and editor, and resized stacks them. A click with a name calls
 * the library, closes the call-out and then shows a message box; a click without one does nothing.
 */
#include "oc_juceui/library/oc_CreatePersonalRadioPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackActionTree.h"

namespace oc
{

CreatePersonalRadioPanel::CreatePersonalRadioPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib,
                                                   ReferenceCountedObjectPtr<IOVListView> list, bool withStation,
                                                   ReferenceCountedObjectPtr<Radio> radio)
    : coreView(view), library(std::move(lib)), listView(std::move(list)), station(std::move(radio)), addStation(withStation)
{
    setOpaque(false);
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(label, theme.getRegularTextFont(), theme.getPrimaryTextColor());
    label.setText(Resources::JuceTranslate("Please enter the name of the personal radio to create:"),
                  juce::dontSendNotification);
    addAndMakeVisible(label);

    button.setButtonText(Resources::JuceTranslate("Create Personal Radio"));
    // Sets the button's height to 26 and its width from the text, so the text has to be in place
    // before. resized later moves the button without resizing it.
    button.changeWidthToFitText(26);
    button.addListener(this);
    addAndMakeVisible(button);

    editor.setFont(theme.getRegularTextFont());
    addAndMakeVisible(editor);
}

void CreatePersonalRadioPanel::resized()
{
    const int width = getWidth();
    // Heights are fixed: the label spans 8 to 52, the editor 52 to 78, and the button starts at 44
    // + 26 + 16 = 86, leaving a gap of 8.
    label.setBounds(8, 8, width - 16, 44);
    editor.setBounds(8, label.getHeight() + 8, width - 16, 26);
    button.setTopLeftPosition(8, label.getHeight() + editor.getHeight() + 16);
}

// The call-out and this page are deleted inside the box's modal loop: its text is made first, and
// nothing of the page is touched once it runs.
void CreatePersonalRadioPanel::buttonClicked(juce::Button*)
{
    const juce::String name = editor.getText();
    if (name.isEmpty())
        return;
    // Stays empty unless a station was asked for; the addStation flag is passed to the library
    // along with it.
    std::vector<ReferenceCountedObjectPtr<Radio>> stations;
    if (addStation)
        stations.push_back(station);
    // Without a list view there is no parent node to name, so null goes in for both.
    if (library != nullptr)
        library->addPersonalRadio(listView.get(), listView != nullptr ? listView->getIOVNode() : nullptr, addStation,
                                  name.toStdString(), stations, false, false);
    const juce::String stationName = station != nullptr ? juce::String::fromUTF8(station->getName().c_str()) : juce::String();
    const juce::String title = Resources::JuceTranslate("Add station to personal radio");
    // In the English text, station 'Jazz' and name 'Evening' give "Added 'Jazz' to 'Evening'";
    // without a station the result is "Created personal radio 'Evening'". The name is the local
    // copy taken at the top, not a fresh read of the editor.
    const juce::String text = addStation ? Resources::JuceTranslate("Added '{station}' to '{stationlist}'")
                                               .replace("{station}", stationName)
                                               .replace("{stationlist}", name)
                                         : Resources::JuceTranslate("Created personal radio '{stationlist}'")
                                               .replace("{stationlist}", name);
    const juce::String ok = Resources::JuceTranslate("OK");
    TrackActionTree::closeCallOut(*this);
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, text, ok);
}

} // namespace oc
