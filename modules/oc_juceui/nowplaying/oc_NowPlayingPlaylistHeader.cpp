/*
 * Places a track counter beside a search button and feeds the counter from a track view.
 * selectTrackView() just stores the view, so refreshCaption() must follow before the new numbers
 * show.
 */
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistHeader.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_OVIcons.h"

#include <algorithm>

namespace oc
{

NowPlayingPlaylistHeader::NowPlayingPlaylistHeader() : searchButton("Search Button", &OVIcons::createSearchIcon)
{
    // The bar itself lets clicks through, while its children still receive them.
    setInterceptsMouseClicks(false, true);
    searchButton.setEdgeIndent(0);
    searchButton.setWantsKeyboardFocus(false);
    searchButton.setTooltip(Resources::JuceTranslate("Search for tracks"));
    addAndMakeVisible(searchButton);
    addAndMakeVisible(trackCounter);
}

void NowPlayingPlaylistHeader::selectTrackView(ReferenceCountedObjectPtr<ITrackView> view)
{
    trackView = std::move(view);
}

void NowPlayingPlaylistHeader::refreshCaption()
{
    int total = 0;
    int current = 0;
    if (trackView != nullptr)
    {
        total = trackView->getEntryCount();
        // The index counts from 0 and the display from 1: index 4 shows as 5, and -1 becomes 0.
        current = std::max(trackView->getCurrentEntryIndex() + 1, 0);
    }
    trackCounter.showPosition(current, total);
}

int NowPlayingPlaylistHeader::getPreferedHeight() { return std::max(trackCounter.getPreferedHeight(), buttonSize); }

void NowPlayingPlaylistHeader::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // In a width of 300 the button starts at 262 and the counter ends at 254.
    searchButton.setBounds(width - buttonSize - 20, (height - buttonSize) / 2, buttonSize, buttonSize);
    trackCounter.setBounds(20, 0, width - buttonSize - 48, height);
}

} // namespace oc
