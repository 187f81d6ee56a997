#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowsePager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class BrowseDetailsPanel;

// The pager row of a result list: Previous and Next in the secondary style, 15 pixels from the left.
class BrowseDetailsPagerEntry : public juce::Component
{
public:
    explicit BrowseDetailsPagerEntry(BrowseDetailsPanel& owner);

    void resized() override;
    void lookAndFeelChanged() override;

    OVTextButton& getPreviousButton() { return pager.previousButton; }
    OVTextButton& getNextButton() { return pager.nextButton; }

    // The result's total as the owner's list view node carries it; 0 when it carries none.
    static int32_t totalOf(BrowseDetailsPanel& owner);

private:
    BrowseDetailsPanel& owner;
    BrowsePager pager;
};

} // namespace oc
