#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTrackSourceGridItem.h"

namespace oc
{

// The cell of a station, personal radio or playlist until its kind has a cell of its own: the logo area
// with its badges and overlay (Play, Record, Favorite, More) over the source's name.
class BrowseDetailsNamedSourceGridItem : public BrowseDetailsTrackSourceGridItem
{
public:
    BrowseDetailsNamedSourceGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);

    int getItemHeight(float width) const override;
    void update(const IOVListView::Entry& entry) override;
    void prepareOverlayMenu() override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Label& getNameLabel() { return name; }

private:
    int nameHeight() const;

    juce::Label name;
};

} // namespace oc
