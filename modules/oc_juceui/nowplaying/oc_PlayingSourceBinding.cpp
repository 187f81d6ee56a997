/*
 * Keeps two source and list pairs, the activated one and the resumed one, and displays the first
 * with the second as fallback. Activating a source fills both pairs, and a resume is ignored while
 * a source is activated, so the two agree for as long as one is active. Each accepted notice
 * updates the state first and then calls the derived player, which can therefore query the getters
 * from inside its callback.
 */
#include "oc_juceui/nowplaying/oc_PlayingSourceBinding.h"

#include "oc_data/general/oc_IOVNodeData.h"

namespace oc
{

ReferenceCountedObjectPtr<OVTrackSource> PlayingSourceBinding::getTrackSourceToDisplay() const
{
    return activatedSource != nullptr ? activatedSource : resumedSource;
}

ReferenceCountedObjectPtr<TrackList> PlayingSourceBinding::getTrackListToDisplay() const
{
    return activatedList != nullptr ? activatedList : resumedList;
}

void PlayingSourceBinding::onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode>,
                                                         ReferenceCountedObjectPtr<OVTrackSource> source,
                                                         ReferenceCountedObjectPtr<TrackList> trackList,
                                                         ReferenceCountedObjectPtr<ITrackRef>, int64_t, bool, bool,
                                                         bool isLive, bool)
{
    // Holding a counted reference keeps the old source alive until the comparison below, so its
    // address cannot be reused by another one.
    const auto before = getTrackSourceToDisplay();
    activatedSource = source;
    activatedList = trackList;
    // An activation of nothing keeps the resumed source on view.
    if (source != nullptr)
    {
        resumedSource = source;
        resumedList = trackList;
        live = isLive;
    }
    // Compares what is displayed, not what was activated. After source A, an activation of null
    // falls back to the resumed A and reports sameSourceActivated.
    onPlayingSourceChanged(getTrackSourceToDisplay() != before ? Change::otherSourceActivated
                                                               : Change::sameSourceActivated);
}

void PlayingSourceBinding::onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                       ReferenceCountedObjectPtr<TrackList> trackList, bool,
                                                       bool isLive, bool)
{
    // A resume never displaces an activated source; it only counts after an activation of nothing,
    // a removal or at the start.
    if (activatedSource != nullptr)
        return;
    resumedSource = source;
    resumedList = trackList;
    live = isLive;
    onPlayingSourceChanged(Change::resumed);
}

void PlayingSourceBinding::onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    if (source == nullptr || (source != activatedSource && source != resumedSource))
        return;
    // Both pairs go together, since clearing just the activated one would bring the same source
    // back through the fallback.
    activatedSource = resumedSource = nullptr;
    activatedList = resumedList = nullptr;
    live = false;
    onPlayingSourceChanged(Change::removed);
}

void PlayingSourceBinding::onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data)
{
    // Without this check, null data would match an empty source pointer below and report a change
    // of nothing.
    if (data == nullptr)
        return;
    // The casts bring the sources to the type of data, so that both sides compare as the same base
    // pointer.
    if (data.get() == static_cast<IOVNodeData*>(activatedSource.get()) ||
        data.get() == static_cast<IOVNodeData*>(resumedSource.get()))
        onPlayingSourceDataChanged();
}

} // namespace oc
