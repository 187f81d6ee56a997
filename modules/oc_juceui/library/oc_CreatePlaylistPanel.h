#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

// The call-out page that makes a playlist of the references: it asks for a name, then confirms what it
// appended; the second press of its button (or Return) closes the call-out.
class CreatePlaylistPanel : public juce::Component, public juce::Button::Listener
{
public:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    CreatePlaylistPanel(ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<IOVListView> listView,
                        const Refs& refs);

    void focusNameEditor();
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    bool isDone() const { return done; }
    juce::Label& getLabel() { return label; }
    juce::TextEditor& getEditor() { return editor; }
    OVTextButton& getButton() { return button; }

private:
    juce::String confirmation() const;

    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> listView;
    Refs refs;
    juce::Label label;
    juce::TextEditor editor;
    OVTextButton button { "OK Button" };
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CreatePlaylistPanel)
};

} // namespace oc
