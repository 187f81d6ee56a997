#pragma once

#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseCategoryPanel.h"

namespace oc
{

// A browse screen whose header is the page's name as a title, in a fixed 60-pixel zone over a 220-pixel column.
class BrowseTitledCategoryPanel : public BrowseCategoryPanel
{
public:
    PrimaryTitleLabel& getTitle() { return title; }

    static constexpr int headerZoneHeight = 60;
    static constexpr int columnWidth = 220;

protected:
    BrowseTitledCategoryPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                              ReferenceCountedObjectPtr<IOVListView> listView,
                              ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup);

    int layOutHeader() override;

private:
    PrimaryTitleLabel title { {}, {} };
};

} // namespace oc
