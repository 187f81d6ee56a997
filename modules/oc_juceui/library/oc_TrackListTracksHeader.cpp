/*
 * Shows the position of the current entry in a track view next to a search button. selectTrackView
 * only swaps the view, so refreshCaption has to follow before the counter shows the new numbers.
 */
#include "oc_juceui/library/oc_TrackListTracksHeader.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

TrackListTracksHeader::TrackListTracksHeader(CoreView& view)
    : coreView(view), searchButton("Search Button", &OVIcons::createSearchIcon)
{
    setInterceptsMouseClicks(false, true);
    searchButton.setEdgeIndent(0);
    searchButton.setWantsKeyboardFocus(false);
    searchButton.setTooltip(Resources::JuceTranslate("Search for tracks"));
    addAndMakeVisible(searchButton);
    addAndMakeVisible(trackCounter);
}

void TrackListTracksHeader::selectTrackView(ReferenceCountedObjectPtr<ITrackView> view) { trackView = std::move(view); }

void TrackListTracksHeader::refreshCaption()
{
    int total = 0;
    int current = 0;
    if (trackView != nullptr)
    {
        total = trackView->getEntryCount();
        // Turns the index into a position counted from 1: index 5 of 42 entries shows 6 of 42.
        // With no current entry, index -1 gives 0.
        current = std::max(trackView->getCurrentEntryIndex() + 1, 0);
    }
    trackCounter.showPosition(current, total);
}

void TrackListTracksHeader::paint(juce::Graphics& g)
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    g.fillAll(lookAndFeel.getTableHeaderBackgroundColour());
    g.setColour(lookAndFeel.getTableHeaderHorizontalSeparatorColour());
    // Half a pixel up puts the one pixel line fully on the last row: at height 30 it is centred on
    // 29.5.
    const float bottom = static_cast<float>(getHeight()) - 0.5f;
    g.drawLine(0.0f, bottom, static_cast<float>(getWidth()), bottom);
}

void TrackListTracksHeader::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int counterHeight = trackCounter.getPreferedHeight();
    const int counterY = (height - counterHeight) / 2;
    // The 18 pixel button leaves 15 pixels free on its right, and the counter takes all the width
    // to its left.
    const int buttonX = width - 33;
    searchButton.setBounds(buttonX, counterY + (counterHeight - buttonSize) / 2, buttonSize, buttonSize);
    trackCounter.setBounds(0, counterY, std::max(0, buttonX), counterHeight);
}

} // namespace oc
