/*
 * Adapts a track view to a JUCE list box: rows are counted from the view, and the list box asks
 * for a component for each row it shows. Row components are reused while scrolling and refilled
 * from the view by row number. Playing, refreshing and scrolling go through the controller, which
 * is handed the current view where it needs one. selectTrackView() swaps the library and the view
 * together.
 */
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylist.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_TrackRefDrop.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistEntry.h"

namespace oc
{

NowPlayingPlaylist::NowPlayingPlaylist(CoreView& coreView)
    : juce::ListBox("Now Playing Playlist", nullptr), TrackRefDropTarget(static_cast<juce::ListBox&>(*this)), view(coreView)
{
    // The model base is built after the list box: it can be handed over only now.
    setModel(this);
    // Read once, at construction. A row's picture is its height less 12, so 82 gives a picture of
    // 70 pixels.
    setRowHeight(Options::ShowAlbumArtInNowPlaying() ? 82 : 74);
    styleScrollBar();
}

void NowPlayingPlaylist::styleScrollBar()
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                         theme->getTitlebarButtonNormalFillColour().withAlpha(0.15f));
}

// The model base is destroyed before the list box base, which would otherwise be left with a
// pointer to a dead model.
NowPlayingPlaylist::~NowPlayingPlaylist() { setModel(nullptr); }

void NowPlayingPlaylist::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    styleScrollBar();
    // Makes the list box ask for its visible rows again, so fill() sets their text colours from
    // the new theme.
    updateContent();
    repaint();
}

int NowPlayingPlaylist::getNumRows() { return trackView != nullptr ? trackView->getEntryCount() : 0; }

void NowPlayingPlaylist::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    // The row component draws the row itself. Here comes just the drop marker, at the lower edge
    // because a drop lands after the row. A target of -1 matches no row.
    if (row != getTargetRow())
        return;
    g.setColour(OVLookAndFeelBase::of(*this).getDragAndDropFeedbackColour());
    g.drawLine(8.0f, static_cast<float>(height - 2), static_cast<float>(width - 4), static_cast<float>(height - 2), 2.0f);
}

void NowPlayingPlaylist::listBoxItemDoubleClicked(int row, const juce::MouseEvent&) { rowDoubleClicked(row); }

juce::Component* NowPlayingPlaylist::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // Without a view getNumRows() is 0, so every row number stops here and trackView is not null
    // below.
    if (row >= getNumRows() || row < 0)
    {
        delete existing;
        return nullptr;
    }
    auto* entry = trackView->getEntry(row);
    auto reference = entry != nullptr ? entry->getITrackRef() : nullptr;
    auto* component = dynamic_cast<NowPlayingPlaylistEntry*>(existing);
    if (component != nullptr)
        component->setReference(reference, row);
    else
    {
        // The list box hands over ownership of the old component: it must be reused or deleted
        // here, and deleting null does nothing.
        delete existing;
        component = new NowPlayingPlaylistEntry(*this, reference, row);
    }
    // Needed for new components too, since their constructor sets up styles but no texts.
    component->fill();
    return component;
}

void NowPlayingPlaylist::rowDoubleClicked(int row) { controller.playRow(trackView.get(), row); }

void NowPlayingPlaylist::onTitleClicked(ReferenceCountedObjectPtr<ITrackRef> reference)
{
    if (library == nullptr || reference == nullptr)
        return;
    ShellScreens::get().launchTrackInfoEditPanel(view, library, { reference },
                                                 OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
}

juce::var NowPlayingPlaylist::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    if (trackView == nullptr)
        return {};
    return trackRefsDragDescription(trackRefsOfRows(*trackView, rows), *this);
}

ReferenceCountedObjectPtr<TrackList> NowPlayingPlaylist::dropEndTrackList() const
{
    // Without a core or a transport there is no playing list, and the result is null.
    auto* transport = view.core != nullptr ? view.core->getTransport() : nullptr;
    return transport != nullptr ? transport->getCurrentTrackList() : nullptr;
}

void NowPlayingPlaylist::selectTrackView(ReferenceCountedObjectPtr<ILibrary> newLibrary,
                                         ReferenceCountedObjectPtr<ITrackView> newView)
{
    library = std::move(newLibrary);
    trackView = std::move(newView);
    // The marked drop row is an index into the old view, so it is cleared before the rows are
    // rebuilt.
    setTargetRow(-1);
    updateContent();
    repaint();
}

void NowPlayingPlaylist::showCurrent()
{
    if (trackView != nullptr)
        trackView->showCurrent();
}

void NowPlayingPlaylist::onTrackViewRefresh(bool) { controller.refresh(trackView.get()); }

void NowPlayingPlaylist::onTrackViewUpdateRows(std::vector<int> rows) { controller.updateRows(trackView.get(), rows); }

void NowPlayingPlaylist::onTrackViewShowRow(int row) { controller.showRow(row); }

} // namespace oc
