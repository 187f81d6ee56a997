/*
 * Shows the entries of a track view as rows of a list box that is its own model. selectTrackView
 * makes the list the view's listener; the view's callbacks and double clicks are passed to the
 * controller, together with the view where it is needed. Rows are built or reused in
 * refreshComponentForRow.
 */
#include "oc_juceui/miniplayer/oc_MiniTrackList.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/miniplayer/oc_MiniTrackListEntry.h"

namespace oc
{

MiniTrackList::MiniTrackList(CoreView& coreView) : juce::ListBox("Mini TrackList", nullptr), view(coreView)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The model base is built after the list box: it can be handed over only now.
    setModel(this);
    setRowHeight(rowHeight);
}

MiniTrackList::~MiniTrackList()
{
    // The track view can outlive the list, so it must not keep a pointer to it.
    if (trackViewBound && trackView != nullptr)
        trackView->setListener(nullptr);
    // The model base is destroyed before the list box, which therefore has to let go of it here.
    setModel(nullptr);
}

void MiniTrackList::paint(juce::Graphics& g)
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        g.fillAll(theme->getBackgroundColor());
}

int MiniTrackList::getNumRows() { return trackView != nullptr ? trackView->getEntryCount() : 0; }

void MiniTrackList::selectTrackView(ReferenceCountedObjectPtr<ITrackView> newView)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The old view is released before the new one is set, so selecting the same view again also
    // ends with the list as its listener.
    if (trackView != nullptr && trackViewBound)
        trackView->setListener(nullptr);
    trackViewBound = false;
    trackView = std::move(newView);
    if (trackView != nullptr)
    {
        trackView->setListener(this);
        trackViewBound = true;
    }
    // The row count is read again first; the repaint covers a new view with the same number of
    // rows.
    updateContent();
    repaint();
}

juce::Component* MiniTrackList::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // getNumRows is 0 without a track view, so passing this test also proves that trackView is not
    // null below.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    auto* entry = trackView->getEntry(row);
    if (entry == nullptr)
    {
        delete existing;
        return nullptr;
    }
    auto ref = entry->getITrackRef();
    auto* component = dynamic_cast<MiniTrackListEntry*>(existing);
    if (component != nullptr)
        component->setReference(ref, row);
    else
    {
        // The list box hands over ownership of the existing component, so a path that does not
        // return it has to delete it. Here it is null or of another type.
        delete existing;
        component = new MiniTrackListEntry(*this, ref, row);
    }
    component->fill(*entry);
    return component;
}

void MiniTrackList::listBoxItemDoubleClicked(int row, const juce::MouseEvent&) { rowDoubleClicked(row); }

void MiniTrackList::rowDoubleClicked(int row) { controller.playRow(trackView.get(), row); }

void MiniTrackList::onTrackViewRefresh(bool) { controller.refresh(trackView.get()); }

void MiniTrackList::onTrackViewUpdateRows(std::vector<int> rows) { controller.updateRows(trackView.get(), rows); }

void MiniTrackList::onTrackViewShowRow(int row) { controller.showRow(row); }

} // namespace oc
