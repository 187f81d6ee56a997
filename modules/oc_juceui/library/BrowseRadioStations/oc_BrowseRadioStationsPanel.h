#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseCategoryPanel.h"
#include "oc_juceui/library/oc_BrowsePanel.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

// The browse screen of the radio stations: the page header shows the range of the page and the total.
class BrowseRadioStationsPanel : public BrowseCategoryPanel
{
public:
    BrowseRadioStationsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                             ReferenceCountedObjectPtr<IOVListView> listView,
                             ReferenceCountedObjectPtr<RadioStationsLookup> lookup);
    ~BrowseRadioStationsPanel() override;

    BrowsePanel& getHeader() { return *header; }

    // "26 - 50 of 60"; empty for a total of 0, which keeps the text shown before.
    static juce::String rangeText(int startIndex, int maxResults, int total);

    static constexpr int columnWidth = 250;

protected:
    std::unique_ptr<juce::Component> createListBinding() override;
    std::unique_ptr<juce::Component> createGridBinding() override;
    int layOutHeader() override;
    void showRange(const NodePtr& requestedNode, const NodePtr& preparedNode) override;
    void closeHeader() override;

private:
    ReferenceCountedObjectPtr<RadioStationsLookup> params;
    std::unique_ptr<BrowsePanel> header;
};

} // namespace oc
