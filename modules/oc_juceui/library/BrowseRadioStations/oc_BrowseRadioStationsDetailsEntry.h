#pragma once

#include "oc_juceui/controls/containers/oc_Separators.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceDetailsEntry.h"

namespace oc
{

// The row of a radio station in a result list: logo, name, two description lines, and the strip Play,
// Record, Favorite, Add To Radio List and More. Play and record state follow the list's notices.
class BrowseRadioStationsDetailsEntry : public BrowseSourceDetailsEntry
{
public:
    // Items of the More menu.
    enum MoreItem
    {
        editRadioStation = 1,
        deleteRadioStation = 2,
    };

    BrowseRadioStationsDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index);

    void resized() override;
    void onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr preparedNode) override;
    void buttonClicked(juce::Button* button) override;
    void onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;

    void update(const IOVListView::Entry& entry) override;
    void updateRecordUI();

    static juce::PopupMenu createMoreMenu();

    juce::Label description1;
    juce::Label description2;
    VerticalLineSeparator separator;
    DrawableTextButton record { "Record Button", DrawableTextButton::defaultStyle };
    DrawableTextButton addToPersonalRadio { "Add To Radio List Button", DrawableTextButton::defaultStyle };
    DrawableTextButton more { "More Button", DrawableTextButton::defaultStyle };

    // The record icon last drawn: 1 continuous, 0 split, 2 none yet.
    int getShownContinuous() const { return shownContinuous; }
    bool getShownRecording() const { return shownRecording; }

private:
    void showMoreMenu();

    int shownContinuous = 2;
    bool shownRecording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseRadioStationsDetailsEntry)
};

using BrowseRadioStationsDetailsTreeItem = BrowseSourceDetailsTreeItem<BrowseRadioStationsDetailsEntry, 244>;

} // namespace oc
