#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

// What the now-playing column and the mini player share above the transport: which source they show. That is
// the source the library activated last, else the one it resumed, with its list and whether it plays live;
// the library's notices about it reach the player as one change. The player adds itself to the library as
// this listener. Message thread only.
class PlayingSourceBinding : public ILibrary::Listener
{
public:
    enum class Change
    {
        sameSourceActivated,  // an activation that leaves the same source on view
        otherSourceActivated, // an activation that puts another source, or none, on view
        resumed,              // the library brought back a source while none was activated
        removed               // the source on view is about to leave the library
    };

    void onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                       ReferenceCountedObjectPtr<OVTrackSource> source,
                                       ReferenceCountedObjectPtr<TrackList> trackList,
                                       ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                       bool tracksOnly, bool live, bool split) override;
    void onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                     ReferenceCountedObjectPtr<TrackList> trackList, bool tracksOnly, bool live,
                                     bool split) override;
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data) override;

    ReferenceCountedObjectPtr<OVTrackSource> getTrackSourceToDisplay() const;
    ReferenceCountedObjectPtr<TrackList> getTrackListToDisplay() const;
    bool isSourceActivated() const { return activatedSource != nullptr; }
    bool isSourceLive() const { return live; }

protected:
    // The source on view, its list or whether it plays live changed.
    virtual void onPlayingSourceChanged(Change change) = 0;
    // The library's data of the activated or the resumed source changed (its name, ...).
    virtual void onPlayingSourceDataChanged() = 0;

private:
    bool live = false;
    ReferenceCountedObjectPtr<OVTrackSource> activatedSource;
    ReferenceCountedObjectPtr<TrackList> activatedList;
    ReferenceCountedObjectPtr<OVTrackSource> resumedSource;
    ReferenceCountedObjectPtr<TrackList> resumedList;
};

} // namespace oc
