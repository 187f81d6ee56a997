#pragma once

#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The call-out that adds one station to a personal radio of the user's choice, or to a new one: a header
// without Done over a sliding page stack whose first page is the library's prepared personal-radio selection.
class PersonalRadioSelectionPanel : public juce::Component
{
public:
    PersonalRadioSelectionPanel(CoreView& coreView, ReferenceCountedObjectPtr<Radio> station);
    ~PersonalRadioSelectionPanel() override;

    // Builds the page once per library; a null library leaves the header alone.
    void selectRoot(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library, ReferenceCountedObjectPtr<IOVNode> node);

    void paint(juce::Graphics&) override {}
    void resized() override;

    TrackActionHeader& getHeader() { return header; }
    SlidingStackComponent& getStack() { return stack; }
    ReferenceCountedObjectPtr<Radio> getStation() const { return station; }

private:
    CoreView& coreView;
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<ILibrary> library;
    TrackActionHeader header;
    SlidingStackComponent stack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PersonalRadioSelectionPanel)
};

} // namespace oc
