/*
 * Joins caption, transport bar, header or search bar, and track list into one panel around a
 * single track view. A loaded library creates that view, and the panel hands it to header, search
 * bar and list and listens to it on their behalf. When the playing source changes, its track list
 * is selected into the view, whose events then flow back through the panel to the list and the
 * header. Header and search bar share one place. The panel must be closed before it is destroyed,
 * which the destructor does if needed.
 */
#include "oc_juceui/nowplaying/oc_NowPlayingPanel.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellCommands.h"

#include <cmath>

namespace oc
{

namespace
{
// Also the height of the band in which resized centres the caption. The transport bar therefore
// ends at 60 + 238 = 298, where the header or search bar begins.
constexpr int nowPlayingTransportTop = 60;
constexpr int nowPlayingTransportHeight = 238;
constexpr int nowPlayingSearchHeight = 75;
} // namespace

NowPlayingPanel::NowPlayingPanel(CoreView& coreView)
    : searchBar(coreView), list(coreView), transportBar(coreView, list), view(coreView)
{
    header.setComponentID("NowPlayingPanel_PlaylistHeader");
    searchBar.setComponentID("NowPlayingPanel_PlaylistSearchPanel");
    list.setComponentID("NowPlayingPanel_Playlist");
    transportBar.setComponentID("NowPlayingPanel_Transport");
    addAndMakeVisible(header);
    addChildComponent(searchBar);
    addAndMakeVisible(list);
    addAndMakeVisible(transportBar);
    addAndMakeVisible(separator);
    // Styled again when the program's theme arrives.
    if (auto* theme = OVLookAndFeelBase::find(*this))
        theme->prepareTitleLabelButton(caption);
    caption.addListener(this);
    // There is no source to open yet; updateView turns clicking on once there is one.
    caption.setClickable(false);
    caption.setButtonText("Orvane");
    addAndMakeVisible(caption);
    header.getSearchButton().addListener(this);
    header.getTrackCounter().addListener(this);
    searchBar.addListener(this);
    if (view.core != nullptr)
    {
        view.core->addListener(this, view);
        coreBound = true;
    }
}

NowPlayingPanel::~NowPlayingPanel()
{
    // aboutToClose clears the three flags, so a panel already closed is not closed again here.
    if (coreBound || libraryBound || trackViewBound)
        aboutToClose();
    caption.removeListener(this);
    header.getSearchButton().removeListener(this);
    header.getTrackCounter().removeListener(this);
    searchBar.removeListener(this);
}

// Lets go of the current library so that another can be bound. The children drop the track view
// before it is closed, and the view is flushed before the last reference here is released. The
// library pointer itself is left for the caller to replace.
void NowPlayingPanel::releaseLibrary()
{
    header.selectTrackView(nullptr);
    searchBar.selectTrackView(nullptr);
    list.selectTrackView(nullptr, nullptr);
    if (trackView != nullptr)
    {
        trackView->setListener(nullptr);
        trackView->aboutToClose();
    }
    trackViewBound = false;
    if (library != nullptr)
        library->removeListener(this);
    libraryBound = false;
    view.flush();
    trackView = nullptr;
}

// The same library arriving again keeps the existing track view with its list, but the transport
// bar is told in either case. A null library releases the old one and creates nothing.
void NowPlayingPanel::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> newLibrary)
{
    if (newLibrary != library)
    {
        if (library != nullptr)
            releaseLibrary();
        library = std::move(newLibrary);
        if (library != nullptr)
        {
            library->addListener(this, view);
            libraryBound = true;
            trackView = library->createITrackView(view, view.core != nullptr ? view.core->getIMixerPtr() : nullptr);
            if (trackView != nullptr)
            {
                trackView->setListener(this);
                trackViewBound = true;
            }
            header.selectTrackView(trackView);
            searchBar.selectTrackView(trackView);
            list.selectTrackView(library, trackView);
        }
    }
    transportBar.onCoreLibraryLoaded(library);
}

// Unlike releaseLibrary this also closes the transport bar and leaves the core, and it keeps the
// library and track view pointers. The listeners are removed before the view is flushed.
void NowPlayingPanel::aboutToClose()
{
    if (library != nullptr)
    {
        library->removeListener(this);
        header.selectTrackView(nullptr);
        searchBar.selectTrackView(nullptr);
        list.selectTrackView(nullptr, nullptr);
    }
    transportBar.aboutToClose();
    if (trackView != nullptr)
    {
        trackView->setListener(nullptr);
        trackView->aboutToClose();
    }
    list.aboutToClose();
    if (view.core != nullptr && coreBound)
        view.core->removeListener(this);
    view.flush();
    coreBound = libraryBound = trackViewBound = false;
}

void NowPlayingPanel::onOptionsChanged()
{
    transportBar.onOptionsChanged();
    // Album art needs 8 px more in each row.
    list.setRowHeight(Options::ShowAlbumArtInNowPlaying() ? 82 : 74);
    list.updateContent();
    list.repaint();
}

void NowPlayingPanel::updateView()
{
    const auto source = getTrackSourceToDisplay();
    if (source != nullptr)
        caption.setButtonText(juce::String::fromUTF8(source->getName().c_str()));
    else
        caption.setButtonText("Orvane");
    caption.setClickable(source != nullptr);
}

void NowPlayingPanel::lookAndFeelChanged()
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        theme->prepareTitleLabelButton(caption);
    // Set again after the styling, so that the caption is clickable exactly when there is a
    // source.
    caption.setClickable(getTrackSourceToDisplay() != nullptr);
}

// Brings caption, search bar and list in line with the source to display. Without a source the
// search bar keeps its last all-tracks setting.
void NowPlayingPanel::handleTrackSourceChanged()
{
    updateView();
    const auto source = getTrackSourceToDisplay();
    if (source != nullptr)
        searchBar.setIsAllTracksTrackSource(source->isAllTracks());
    resized();
    // Live state and the wish to show the current track are set before the track list is selected,
    // so a refresh raised by the selection already finds them.
    list.setLive(isSourceLive());
    list.setShowCurrent();
    if (trackView != nullptr)
        trackView->selectTrackList(ReferenceCountedObjectPtr<ITrackList>(getTrackListToDisplay().get()));
}

void NowPlayingPanel::showHeader()
{
    searchBar.setVisible(false);
    header.setVisible(true);
    resized();
}

// Another source clears the search and brings the header back. The same source leaves an open
// search bar as it is. Either way the track list is selected anew.
void NowPlayingPanel::onPlayingSourceChanged(Change change)
{
    // Another source starts without the last one's search; the same one keeps it open.
    if (change == Change::otherSourceActivated)
        searchBar.reset();
    if (change != Change::sameSourceActivated)
        showHeader();
    handleTrackSourceChanged();
}

void NowPlayingPanel::onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                                                   ReferenceCountedObjectPtr<OVTrackSource>,
                                                   ReferenceCountedObjectPtr<TrackList>)
{
    // The context is the one passed by buttonClicked; answers to requests made by others must not
    // end this panel's request.
    if (context != this || view.core == nullptr)
        return;
    if (auto* navigation = view.core->getNavigation())
        navigation->requestFinished();
}

void NowPlayingPanel::buttonClicked(juce::Button* button)
{
    if (button == &caption)
    {
        const auto source = getTrackSourceToDisplay();
        if (source == nullptr || library == nullptr || view.core == nullptr)
            return;
        // Announced before the library is asked, so that it precedes the requestFinished sent when
        // the source is prepared.
        if (auto* navigation = view.core->getNavigation())
            navigation->requestStarted();
        library->getTrackSource(this, nullptr, source);
    }
    else if (button == &header.getSearchButton())
        showSearch();
}

// The bar must be visible before its field can take the keyboard focus. The layout follows because
// the search bar and the header may differ in height.
void NowPlayingPanel::showSearch()
{
    header.setVisible(false);
    searchBar.setVisible(true);
    searchBar.getSearchField().grabKeyboardFocus();
    resized();
}

// Only swaps the two bars; the search itself is not reset here.
void NowPlayingPanel::hideSearch() { showHeader(); }

void NowPlayingPanel::onHide() { hideSearch(); }

// The position is a proportion of the scrollable range, 0 for the top and 1 for the bottom.
void NowPlayingPanel::onJumpToBegin() { list.setVerticalPosition(0.0); }

void NowPlayingPanel::onJumpToEnd() { list.setVerticalPosition(1.0); }

void NowPlayingPanel::onJumpToCurrent()
{
    // The false runs the command at once instead of posting it.
    if (view.commandManager != nullptr)
        view.commandManager->invokeDirectly(ShellCommands::showCurrentTrack, false);
}

// The list is brought up to date before the header refreshes its caption.
void NowPlayingPanel::onTrackViewRefresh(bool newOrder)
{
    list.onTrackViewRefresh(newOrder);
    header.refreshCaption();
}

void NowPlayingPanel::onTrackViewUpdateRows(std::vector<int> rows)
{
    list.onTrackViewUpdateRows(rows);
    header.refreshCaption();
}

void NowPlayingPanel::onTrackViewShowRow(int row) { list.onTrackViewShowRow(row); }

void NowPlayingPanel::paint(juce::Graphics& g)
{
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    const OVLookAndFeelBase& theme = *found;
    g.fillAll(theme.getNowPlayingBackgroundColour());
    g.setColour(theme.getNowPlayingSeparatorColour());
    // Half a pixel in, the line one pixel thick covers exactly the leftmost column and stays
    // sharp.
    g.drawLine(0.5f, 0.0f, 0.5f, static_cast<float>(getHeight()));
}

// Header and search bar both get bounds at the same top, but only the visible one pushes the list
// down, so a switch between them needs a new layout.
void NowPlayingPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int h = static_cast<int>(std::ceil(caption.getFont().getHeight()));
    caption.setBounds(20, (60 - h) / 2, width - 35, h);
    transportBar.setBounds(2, nowPlayingTransportTop, width - 14, nowPlayingTransportHeight);
    const int top = nowPlayingTransportTop + nowPlayingTransportHeight;
    header.setBounds(0, top, width, header.getPreferedHeight());
    searchBar.setBounds(0, top, width, nowPlayingSearchHeight);
    const int h2 = searchBar.isVisible() ? searchBar.getHeight() : header.getHeight();
    separator.setBounds(20, top + 4 + h2, width - 40, 1);
    // The list takes the rest of the height. With the search bar of 75 px in a panel 800 px high,
    // the separator is at 377 and the list runs from 381 for 419 px, down to the bottom edge.
    list.setBounds(0, top + 8 + h2, width, height - top - 8 - h2);
}

} // namespace oc
