#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceGridItem.h"

namespace oc
{

// The cell of a radio station: logo with badges and the hover overlay Play, Record, Favorite, More; the
// name, the station's own description when it has one, and the entry's two description lines.
class BrowseRadioStationsDetailsGridItem : public BrowseSourceGridItem
{
public:
    // Items of the More menu.
    enum MoreItem
    {
        addStationToPersonalRadio = 1,
        editRadioStation = 2,
        deleteRadioStation = 3,
    };

    BrowseRadioStationsDetailsGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);

    void update(const IOVListView::Entry& entry) override;
    void prepareOverlayMenu() override;
    void buttonClicked(juce::Button* button) override;

    static juce::PopupMenu createMoreMenu();

    juce::Label description1;
    juce::Label description2;
    juce::Label stationDescription;

private:
    void showMoreMenu();
};

} // namespace oc
