#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace oc
{

class BrowseDetailsLookup;

// The Previous and Next buttons at the end of a result page: each shows only when there is a page on its
// side, and a click moves the lookup by one page and runs the query again. The list's pager row and the
// grid's pager cell own one each and lay it out.
class BrowsePager : private juce::Button::Listener
{
public:
    enum class Style
    {
        primary,
        secondary
    };

    // total is the result's total; the buttons become children of the owner.
    BrowsePager(juce::Component& owner, ReferenceCountedObjectPtr<BrowseDetailsLookup> params, int32_t total,
                Style style);
    ~BrowsePager() override;

    void applyStyle(juce::Component& owner, Style style);
    // Both buttons vertically centred in the upper two thirds of the height, from the left margin.
    void layout(int margin, int height);

    OVTextButton previousButton { "Previous Button" };
    OVTextButton nextButton { "Next Button" };

    static constexpr int height = 90;

private:
    void buttonClicked(juce::Button* button) override;

    ReferenceCountedObjectPtr<BrowseDetailsLookup> params;

    JUCE_DECLARE_NON_COPYABLE(BrowsePager)
};

} // namespace oc
