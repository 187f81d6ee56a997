#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceGridItem.h"

namespace oc
{

// The cell of a personal radio: its placeholder with badges and the hover overlay Play, Record, Favorite,
// More; the name and the entry's two description lines. Its More menu adds, shows and removes stations.
class BrowseStationListsDetailsGridItem : public BrowseSourceGridItem
{
public:
    // Items of the More menu.
    enum MoreItem
    {
        addStations = 1,
        showRemoveStations = 2,
        renamePersonalRadio = 3,
        deletePersonalRadio = 4,
    };

    BrowseStationListsDetailsGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);

    void update(const IOVListView::Entry& entry) override;
    void prepareOverlayMenu() override;
    void buttonClicked(juce::Button* button) override;
    // The stations to add (320 x 400), and the personal radio's stations (400 x 400), at the More button.
    void showAddFeedsDialog();
    void showFeedsDialog();

    static juce::PopupMenu createMoreMenu();

    juce::Label description1;
    juce::Label description2;

private:
    void showMoreMenu();
};

} // namespace oc
