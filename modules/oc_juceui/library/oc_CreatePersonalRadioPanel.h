#pragma once

#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The picker page that makes a personal radio by name, with the station added when asked; a successful
// click closes the call-out and confirms with a message box.
class CreatePersonalRadioPanel : public juce::Component, public juce::Button::Listener
{
public:
    CreatePersonalRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                             ReferenceCountedObjectPtr<IOVListView> listView, bool addStation,
                             ReferenceCountedObjectPtr<Radio> station);

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::Label& getLabel() { return label; }
    juce::TextEditor& getEditor() { return editor; }
    juce::TextButton& getButton() { return button; }

private:
    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> listView;
    ReferenceCountedObjectPtr<Radio> station;
    bool addStation;
    juce::Label label;
    juce::TextEditor editor;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CreatePersonalRadioPanel)
};

} // namespace oc
