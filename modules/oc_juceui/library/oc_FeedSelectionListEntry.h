#pragma once

#include "oc_juceui/library/oc_NavigationListEntry.h"

namespace oc
{

class FeedSelectionTree;

// A row of the station picker. A station that already belongs to the personal radio is shown faded (the
// row's toggle state says so); a click on a station adds or removes it. Without a personal radio a click
// on a station, personal radio or playlist plays it.
class FeedSelectionListEntry : public NavigationListEntry
{
public:
    static constexpr float memberAlpha = 0.2f;

    FeedSelectionListEntry(FeedSelectionTree& owner, const IOVListView::Entry& entry);

    void update(const IOVListView::Entry& entry) override;
    void buttonClicked(juce::Button* button) override;
    bool getShowPlayButton() override { return false; }
    bool getShowFavoriteButton() override { return false; }

    const juce::Label& getNameLabel() const { return nameLabel; }
    const juce::Label& getDescription1() const { return description1; }
    const juce::Label& getDescription2() const { return description2; }

private:
    void updateIsFeed(const IOVListView::Entry& entry);

    FeedSelectionTree& tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FeedSelectionListEntry)
};

} // namespace oc
