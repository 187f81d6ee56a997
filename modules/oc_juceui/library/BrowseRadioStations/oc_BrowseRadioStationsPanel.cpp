/*
 * Assembles the radio-stations browse screen from a page header, the query column and a list or
 * grid of results. The constructor builds the header from the page's node data and starts the
 * panel with it and the column. The column and both result views share one lookup, while showRange
 * writes the position of the loaded page into the header's subtitle.
 */
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetails.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"

#include <algorithm>

namespace oc
{

namespace
{

// A missing view or node gives null data, and the header is then built with null.
ReferenceCountedObjectPtr<IOVNodeData> pageDataOf(const ReferenceCountedObjectPtr<IOVListView>& listView)
{
    const auto node = listView != nullptr ? listView->getIOVNode() : nullptr;
    return node != nullptr ? node->getData() : nullptr;
}

const RadioStationsLookup* stationsLookupOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    return node != nullptr ? dynamic_cast<const RadioStationsLookup*>(node->getData().get()) : nullptr;
}

} // namespace

BrowseRadioStationsPanel::BrowseRadioStationsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
                                                   ReferenceCountedObjectPtr<IOVListView> pageView,
                                                   ReferenceCountedObjectPtr<RadioStationsLookup> lookup)
    : BrowseCategoryPanel(coreView, lib, pageView, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get()),
                          columnWidth),
      params(lookup), header(std::make_unique<BrowsePanel>(coreView, lib, pageDataOf(pageView)))
{
    start(*header, std::make_unique<BrowseRadioStationsNavigationPanel>(coreView, lib, pageView, lookup));
}

BrowseRadioStationsPanel::~BrowseRadioStationsPanel()
{
    // Closing has to start here: from the base destructor a virtual call no longer reaches
    // closeHeader of this class, and the header would already be destroyed.
    if (isListening())
        aboutToClose();
}

juce::String BrowseRadioStationsPanel::rangeText(int startIndex, int maxResults, int total)
{
    if (total == 0)
        return {};
    // The start index counts from 0, the text from 1. With 25 per page and a total of 60, start 50
    // gives "51 - 60 of 60", as min(75, 60) cuts the last page.
    const std::string text = StringUtils::IntToString(startIndex + 1) + " - " +
                             StringUtils::IntToString(std::min(startIndex + maxResults, total)) + " " +
                             Resources::Translate("of") + " " + StringUtils::IntToString(total);
    return juce::String::fromUTF8(text.c_str());
}

std::unique_ptr<juce::Component> BrowseRadioStationsPanel::createListBinding()
{
    return std::make_unique<BrowseRadioStationsDetailsPanel>(view, library, params);
}

std::unique_ptr<juce::Component> BrowseRadioStationsPanel::createGridBinding()
{
    return std::make_unique<BrowseRadioStationsDetailsGrid>(view, params);
}

int BrowseRadioStationsPanel::layOutHeader()
{
    // Leaves 10 pixels free on the left and 20 on the right: a width of 800 gives a header from 10
    // to 780.
    header->setBounds(10, 0, std::max(0, getWidth() - 30), 60);
    return header->getHeight();
}

void BrowseRadioStationsPanel::showRange(const NodePtr& requestedNode, const NodePtr& preparedNode)
{
    // The position comes from the requested lookup, the total from the prepared one.
    const RadioStationsLookup* requested = stationsLookupOf(requestedNode);
    const RadioStationsLookup* result = stationsLookupOf(preparedNode);
    if (requested == nullptr || result == nullptr || result->getTotal() == 0)
        return;
    header->getSubtitle().setText(rangeText(requested->getStartIndex(), requested->getMaxResults(), result->getTotal()),
                                  juce::dontSendNotification);
    // Setting a label's text does not lay out its parent, so the header is told to do so.
    header->resized();
}

void BrowseRadioStationsPanel::closeHeader()
{
    header->aboutToClose();
}

} // namespace oc
