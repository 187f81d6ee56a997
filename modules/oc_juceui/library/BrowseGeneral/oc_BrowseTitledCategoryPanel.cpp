/*
 * Shows the name of the page's node as a title and reserves a fixed header zone for it.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledCategoryPanel.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>

namespace oc
{

BrowseTitledCategoryPanel::BrowseTitledCategoryPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
                                                     ReferenceCountedObjectPtr<IOVListView> pageView,
                                                     ReferenceCountedObjectPtr<BrowseDetailsLookup> params)
    : BrowseCategoryPanel(coreView, std::move(lib), pageView, std::move(params), columnWidth)
{
    // The base got a copy of pageView, not a moved one, because it is read again here. A missing
    // view, node or data leaves the title empty.
    const auto node = pageView != nullptr ? pageView->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    title.setText(data != nullptr ? juce::String::fromUTF8(data->getName().c_str()) : juce::String(),
                  juce::dontSendNotification);
}

int BrowseTitledCategoryPanel::layOutHeader()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    // The title is as wide as its text but ends at the right edge: in a panel 500 wide it gets at
    // most 490.
    title.setBounds(10, 15, std::min(getWidth() - 10, lf.getWidthToFitText(title)),
                    static_cast<int>(std::ceil(title.getFont().getHeight())));
    return headerZoneHeight;
}

} // namespace oc
