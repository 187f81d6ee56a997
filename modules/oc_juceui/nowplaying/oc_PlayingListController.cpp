/*
 * Drives a list box from a track view: it starts playback of a row, reloads the rows and scrolls
 * to the playing one. The showCurrent flag carries a scroll request across calls until showRow has
 * actually moved the viewport. A refresh finds the playing track through the transport and asks
 * the track view to show it, while a row update looks for a playing entry among the changed rows
 * and calls showRow directly. Nothing is owned here, so the list box and the core view have to
 * outlive the controller.
 */
#include "oc_juceui/nowplaying/oc_PlayingListController.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"

namespace oc
{

PlayingListController::PlayingListController(juce::ListBox& listBox, CoreView& coreView, bool show)
    : showCurrent(show), list(listBox), view(coreView)
{
    OC_ASSERT_MESSAGE_THREAD();
}

void PlayingListController::playRow(ITrackView* trackView, int row)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The row is checked against the track view's current count, since the list may still show
    // rows the view no longer has.
    if (trackView == nullptr || row < 0 || row >= trackView->getEntryCount() || view.core == nullptr)
        return;
    auto* entry = trackView->getEntry(row);
    if (entry == nullptr)
        return;
    if (auto* transport = view.core->getTransport())
        transport->setCurrentTrackRef(entry->getITrackRef(), 0.5f, 0.0f, true, -1, false);
}

void PlayingListController::refresh(ITrackView* trackView)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (trackView != nullptr)
        trackView->refreshEntries();
    // Runs after refreshEntries so that the list box reads the new row count, and before any
    // scrolling, which depends on the content's size.
    list.updateContent();
    list.repaint();
    // Leaving here keeps showCurrent set, so a later refresh or row update tries again.
    if (!showCurrent || trackView == nullptr || trackView->getEntryCount() == 0 || view.core == nullptr)
        return;
    auto* transport = view.core->getTransport();
    auto current = transport != nullptr ? transport->getCurrentTrackRef() : nullptr;
    if (current != nullptr)
        trackView->showEntry(ReferenceCountedObjectPtr<TrackRef>(dynamic_cast<TrackRef*>(current.get())));
}

void PlayingListController::updateRows(ITrackView* trackView, const std::vector<int>& rows)
{
    OC_ASSERT_MESSAGE_THREAD();
    list.updateContent();
    list.repaint();
    if (!showCurrent || trackView == nullptr)
        return;
    // Row numbers outside the view are skipped. With rows { 2, 9 } and five entries, only row 2 is
    // looked at.
    for (const int row : rows)
        if (row >= 0 && row < trackView->getEntryCount())
            if (auto* entry = trackView->getEntry(row); entry != nullptr && entry->getIsPlaying())
                showRow(row);
}

void PlayingListController::showRow(int row)
{
    OC_ASSERT_MESSAGE_THREAD();
    auto* model = list.getModel();
    // Bounded by the list's model rather than a track view, because the viewport scrolls over the
    // model's rows. A rejected row leaves showCurrent untouched.
    if (model == nullptr || row < 0 || row >= model->getNumRows())
        return;
    const int rowHeight = list.getRowHeight();
    const int y = (row + 1) * rowHeight - (list.getHeight() - rowHeight) / 2;
    auto* viewport = list.getViewport();
    viewport->setViewPosition(viewport->getViewPositionX(), y);
    // Ends a pending request whoever called showRow, so the next refresh does not move the list
    // away again.
    showCurrent = false;
}

} // namespace oc
