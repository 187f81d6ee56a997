#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceDetailsEntry.h"

namespace oc
{

// The row of a personal radio in a result list: its placeholder, name, one description line, and the strip
// Play, Record, Favorite and More. It is recorded split only.
class BrowseStationListsDetailsEntry : public BrowseSourceDetailsEntry
{
public:
    // Items of the More menu.
    enum MoreItem
    {
        addStations = 1,
        renamePersonalRadio = 2,
        deletePersonalRadio = 3,
    };

    BrowseStationListsDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index);

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;

    void update(const IOVListView::Entry& entry) override;
    void updateRecordUI();
    // The stations to add, in a call-out at the More button; only for a personal radio.
    void showAddFeedsDialog();

    static juce::PopupMenu createMoreMenu();

    juce::Label description;
    DrawableTextButton record { "Record Button", DrawableTextButton::defaultStyle };
    DrawableTextButton more { "More Button", DrawableTextButton::defaultStyle };

    bool isRecordNeverDrawn() const { return recordNeverDrawn != 0; }
    bool getShownRecording() const { return shownRecording; }

private:
    void showMoreMenu();

    int recordNeverDrawn = 1;
    bool shownRecording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseStationListsDetailsEntry)
};

using BrowseStationListsDetailsTreeItem = BrowseSourceDetailsTreeItem<BrowseStationListsDetailsEntry, 245>;

} // namespace oc
