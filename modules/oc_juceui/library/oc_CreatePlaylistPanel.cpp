/*
 * Creates a playlist from a set of track references in two steps on a single page. The first press
 * with a name calls the library, hides the editor and turns the label into a confirmation; the
 * next press closes the call-out. The done flag separates the steps, and the editor's visibility
 * selects the layout.
 */
#include "oc_juceui/library/oc_CreatePlaylistPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackActionTree.h"

namespace oc
{

CreatePlaylistPanel::CreatePlaylistPanel(ReferenceCountedObjectPtr<ILibrary> lib, ReferenceCountedObjectPtr<IOVListView> view,
                                         const Refs& references)
    : library(std::move(lib)), listView(std::move(view)), refs(references)
{
    setOpaque(false);
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(label, theme.getRegularTextFont(), theme.getPrimaryTextColor());
    label.setText(Resources::JuceTranslate("Please enter the name of the playlist to create:"), juce::dontSendNotification);
    addAndMakeVisible(label);

    theme.prepareSecondaryTextButton(button, theme.getRegularTextFont());
    button.label.setText(Resources::JuceTranslate("New Playlist"), juce::dontSendNotification);
    button.sizeToFitContent();
    // Return works as a press of this button. For that the editor below must let the key through
    // unconsumed, and the button refuses keyboard focus so that typing stays in the editor.
    button.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    button.setWantsKeyboardFocus(false);
    button.addListener(this);
    addAndMakeVisible(button);

    editor.setFont(theme.getRegularTextFont());
    editor.setEscapeAndReturnKeysConsumed(false);
    addAndMakeVisible(editor);
}

// Has an effect only once the page is on screen, since a component that is not showing cannot take
// the focus; call it after the call-out has opened.
void CreatePlaylistPanel::focusNameEditor()
{
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

void CreatePlaylistPanel::resized()
{
    const int width = getWidth();
    const bool editing = editor.isVisible();
    // While editing, the label takes 45, the editor 30 and the button starts at 45 + 30 + 20 = 95.
    // Afterwards the label grows to 75 and the button sits directly below it at 75.
    label.setBounds(20, 0, width - 40, editing ? 45 : 75);
    if (editing)
        editor.setBounds(20, label.getHeight(), width - 40, 30);
    button.setTopLeftPosition(20, label.getHeight() + (editing ? editor.getHeight() + 20 : 0));
}

juce::String CreatePlaylistPanel::confirmation() const
{
    const juce::String name = editor.getText();
    // The count includes null references; three entries and the name 'Road' give "Appended 3
    // tracks to Road" in English. A single reference is named by title and artist, and with none,
    // or a single null one, the text is empty.
    if (refs.size() >= 2)
        return Resources::JuceTranslate("Appended {numberoftracks} tracks to {playlist}")
            .replace("{numberoftracks}", juce::String(static_cast<int>(refs.size())))
            .replace("{playlist}", name);
    if (refs.size() == 1 && refs.front() != nullptr)
        return Resources::JuceTranslate("Appended {track} to {playlist}")
            .replace("{track}",
                     juce::String::fromUTF8(refs.front()->getColumnString(TrackRefColumn::titleAndArtist).c_str()))
            .replace("{playlist}", name);
    return {};
}

void CreatePlaylistPanel::buttonClicked(juce::Button*)
{
    // Also runs on the closing press, and passes then because the hidden editor keeps its text.
    if (editor.getText().isEmpty())
        return;
    if (done)
    {
        TrackActionTree::closeCallOut(*this);
        return;
    }
    if (library != nullptr)
        library->addPlaylist(listView.get(), listView != nullptr ? listView->getIOVNode() : nullptr, true,
                             editor.getText().toStdString(), refs, false, false);
    editor.setVisible(false);
    button.label.setText(Resources::JuceTranslate("OK"), juce::dontSendNotification);
    button.sizeToFitContent();
    label.setText(confirmation(), juce::dontSendNotification);
    done = true;
    // The panel's own size has not changed, so the layout for the hidden editor must be requested
    // explicitly.
    resized();
}

} // namespace oc
