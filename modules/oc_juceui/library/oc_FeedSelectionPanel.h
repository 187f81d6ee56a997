#pragma once

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The station picker: a header over a sliding page stack whose first page is one of the library's fixed
// selection trees. With a personal radio, station rows toggle membership; without one (the mini player's
// browser) a click plays the row's source.
class FeedSelectionPanel : public juce::Component
{
public:
    static constexpr int stationSelectionTree = 3;
    static constexpr int librarySelectionTree = 5;

    FeedSelectionPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio);
    ~FeedSelectionPanel() override;

    // Builds the first page once per library; another library starts over, a null one leaves no page.
    void selectRoot(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library, int tree);

    void paint(juce::Graphics& g) override;
    void resized() override;

    TrackActionHeader& getHeader() { return header; }
    SlidingStackComponent& getStack() { return stack; }
    ReferenceCountedObjectPtr<OVPersonalRadio> getPersonalRadio() const { return personalRadio; }

private:
    CoreView& coreView;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    ReferenceCountedObjectPtr<ILibrary> library;
    TrackActionHeader header;
    SlidingStackComponent stack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FeedSelectionPanel)
};

} // namespace oc
