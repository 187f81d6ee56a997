#pragma once

#include "oc_juceui/library/oc_BrowseTree.h"

namespace oc
{

// The list of the quick-start dialog: choosing a personal radio starts it and closes the dialog.
class QuickStartTree : public BrowseTree
{
public:
    explicit QuickStartTree(CoreView& view);

    void onOVListViewTrackSourcePrepared(void* context, NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source,
                                         ReferenceCountedObjectPtr<TrackList> trackList) override;
};

} // namespace oc
