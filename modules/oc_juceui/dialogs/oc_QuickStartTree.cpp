/*
 * Turns the choice of a radio into playback: the base tree handles the prepared source first, then
 * the transport receives it and the dialog closes.
 */
#include "oc_juceui/dialogs/oc_QuickStartTree.h"

#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/dialogs/oc_DialogForm.h"
#include "oc_juceui/general/oc_CoreView.h"

namespace oc
{

QuickStartTree::QuickStartTree(CoreView& view) : BrowseTree(view) {}

void QuickStartTree::onOVListViewTrackSourcePrepared(void* context, NodePtr node,
                                                     ReferenceCountedObjectPtr<OVTrackSource> source,
                                                     ReferenceCountedObjectPtr<TrackList> trackList)
{
    BrowseTree::onOVListViewTrackSourcePrepared(context, node, source, trackList);
    // With no source to play, the dialog stays open for another choice.
    if (source == nullptr)
        return;
    if (coreView.core != nullptr)
        if (auto* transport = coreView.core->getTransport())
            transport->setCurrentTrackSource(source, nullptr, -1, true);
    // Closes even if there was no core or transport to take the source.
    DialogForm::endDialog(*this, 0);
}

} // namespace oc
