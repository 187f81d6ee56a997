#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;
class ILibrary;
class OVLookAndFeelBase;
class Radio;

// One text field of the dialog: the editor styled and filled (with a change notice), its placeholder shown
// while empty, and its caption attached above it.
void prepareEditField(juce::Component& panel, OVLookAndFeelBase& lookAndFeel, juce::Label& label, const juce::String& caption,
                      juce::TextEditor& editor, const juce::String& text, const juce::String& placeholder);

// Changes a station of the library in place: name, homepage, stream, genres, bit rate, the two metadata flags
// and the description. The station is shared with its feed thread and the library thread, so OK works every
// value out first and applies them all in one block under the station's lock; a running recording takes the
// new address at its next stream refresh.
class RadioStationEditPanel : public juce::Component, public juce::Button::Listener
{
public:
    RadioStationEditPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<Radio> station);
    ~RadioStationEditPanel() override;

    // 580 x 590 in a dialog window that owns the panel; Escape does not close it. Nothing without a station.
    static void launchAsync(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<Radio> station,
                            juce::Colour background);

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;

    // OK without the dialog: false, and nothing changed, when a required field is empty.
    bool save();

    juce::Label nameLabel, streamLabel, genresLabel, homepageLabel, bitrateLabel, descriptionLabel;
    juce::TextEditor nameEditor, streamEditor, genresEditor, homepageEditor, bitrateEditor, descriptionEditor;
    juce::ToggleButton metadataToggle, invertedToggle;
    OVTextButton okButton { "OK Button" };
    OVTextButton cancelButton { "Cancel Button" };

private:
    void applyStyle();

    CoreView& view;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<Radio> station;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RadioStationEditPanel)
};

} // namespace oc
