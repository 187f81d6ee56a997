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

#include <algorithm>

namespace oc
{

NowPlayingPlaylist::NowPlayingPlaylist(CoreView& coreView) : juce::ListBox("Now Playing Playlist", nullptr), view(coreView)
{
    // The model base is built after the list box: it can be handed over only now.
    setModel(this);
    setRowHeight(Options::ShowAlbumArtInNowPlaying() ? 82 : 74);
    styleScrollBar();
}

void NowPlayingPlaylist::styleScrollBar()
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                         theme->getTitlebarButtonNormalFillColour().withAlpha(0.15f));
}

NowPlayingPlaylist::~NowPlayingPlaylist() { setModel(nullptr); }

void NowPlayingPlaylist::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    styleScrollBar();
    updateContent();
    repaint();
}

int NowPlayingPlaylist::getNumRows() { return trackView != nullptr ? trackView->getEntryCount() : 0; }

void NowPlayingPlaylist::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    if (row != targetRow)
        return;
    g.setColour(OVLookAndFeelBase::of(*this).getDragAndDropFeedbackColour());
    g.drawLine(8.0f, static_cast<float>(height - 2), static_cast<float>(width - 4), static_cast<float>(height - 2), 2.0f);
}

void NowPlayingPlaylist::listBoxItemDoubleClicked(int row, const juce::MouseEvent&) { rowDoubleClicked(row); }

juce::Component* NowPlayingPlaylist::refreshComponentForRow(int row, bool, juce::Component* existing)
{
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
        delete existing;
        component = new NowPlayingPlaylistEntry(*this, reference, row);
    }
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
    Refs refs;
    for (int i = 0; i < rows.size(); ++i)
    {
        const int row = rows[i];
        if (row < 0 || row >= getNumRows())
            continue;
        if (auto* entry = trackView->getEntry(row))
            if (auto ref = entry->getITrackRef())
                refs.push_back(ref);
    }
    if (refs.empty())
        return {};
    auto* data = new juce::DragAndDropData();
    data->add(refs);
    data->add(static_cast<juce::Component*>(this));
    return juce::var(data);
}

bool NowPlayingPlaylist::isInterestedInDragSource(juce::DragAndDropData& data, const SourceDetails&)
{
    return data.find<Refs>(nullptr);
}

void NowPlayingPlaylist::setTargetRow(int row)
{
    if (row == targetRow)
        return;
    targetRow = row;
    repaint();
}

void NowPlayingPlaylist::updateTargetRow(juce::DragAndDropData& data, juce::Point<int> position)
{
    if (trackView == nullptr)
    {
        setTargetRow(-1);
        return;
    }
    const bool holdsRefs = data.find<Refs>(nullptr);
    const int row = getRowContainingPosition(position.x, position.y);
    if (row >= 0)
        setTargetRow(holdsRefs ? row : -1);
    else
        setTargetRow(holdsRefs && trackView->getEntryCount() > 0 ? trackView->getEntryCount() - 1 : -1);
}

void NowPlayingPlaylist::itemDragEnter(juce::DragAndDropData& data, const SourceDetails& details)
{
    updateTargetRow(data, details.localPosition);
}

void NowPlayingPlaylist::itemDragMove(juce::DragAndDropData& data, const SourceDetails& details)
{
    updateTargetRow(data, details.localPosition);
}

void NowPlayingPlaylist::itemDragExit(juce::DragAndDropData&, const SourceDetails&) { setTargetRow(-1); }

ReferenceCountedObjectPtr<ITrackRef> NowPlayingPlaylist::anchorForDrop(int row, const Refs& dropped)
{
    return trackDropAnchor(*trackView, row, dropped);
}

void NowPlayingPlaylist::itemDropped(juce::DragAndDropData& data, const SourceDetails& details)
{
    setTargetRow(-1);
    if (trackView == nullptr)
        return;
    Refs refs;
    if (!data.find(&refs) || refs.empty())
        return;
    const int row = getRowContainingPosition(details.localPosition.x, details.localPosition.y);
    if (row >= 0)
    {
        auto anchor = anchorForDrop(row, refs);
        if (anchor == nullptr)
            return;
        std::reverse(refs.begin(), refs.end());
        trackView->insertTracksAfterAskOnDuplicates(refs, anchor, true);
        return;
    }
    auto* transport = view.core != nullptr ? view.core->getTransport() : nullptr;
    auto list = transport != nullptr ? transport->getCurrentTrackList() : nullptr;
    if (list == nullptr)
        return;
    trackView->appendTracksAskOnDuplicates(refs, list->getOwner(), true);
}

void NowPlayingPlaylist::selectTrackView(ReferenceCountedObjectPtr<ILibrary> newLibrary,
                                         ReferenceCountedObjectPtr<ITrackView> newView)
{
    library = std::move(newLibrary);
    trackView = std::move(newView);
    targetRow = -1;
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
