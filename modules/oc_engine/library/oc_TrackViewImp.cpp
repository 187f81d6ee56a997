/*
 * Maintains the sorted and filtered rows that a table shows for one track list. Each change of
 * list, filter or playing track copies the settings into a job for the worker, which builds a new
 * array and posts it back to the GUI queue. There it waits as pending until refreshEntries() makes
 * it current, and the getters read only the current array. Changes to a track's data rebuild
 * nothing and just report the affected rows to the listener. open() must follow construction, and
 * aboutToClose() ends the registrations and the worker.
 */
#include "oc_engine/library/oc_TrackViewImp.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <utility>

namespace oc
{

// open() runs only once a counted pointer holds the view, because it hands the view itself to the
// library, the relay and the worker.
ReferenceCountedObjectPtr<TrackView> TrackView::New(OCGuiCallQueue& guiQueue,
                                                    ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                                    ReferenceCountedObjectPtr<ILibrary> library)
{
    ReferenceCountedObjectPtr<TrackViewImp> view(new TrackViewImp(guiQueue, std::move(mixer), std::move(library)));
    view->open();
    return view;
}

TrackViewImp::TrackViewImp(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                           ReferenceCountedObjectPtr<ILibrary> library)
    : guiQueue(guiQueue), mixer(std::move(mixer)), library(std::move(library))
{
}

TrackViewImp::~TrackViewImp()
{
    // An owner that skipped aboutToClose must not leave the library or the mixer with a dangling listener.
    removeRegistrations();
    // Worker jobs capture the bare view pointer, so the worker is stopped while the fields still
    // exist.
    worker.stop(true);
    MixerListenerRelay::release(mixerRelay, guiQueue);
}

// The mixer may be null, the library may not.
void TrackViewImp::open()
{
    library->addListener(this, guiQueue);
    registeredWithLibrary = true;
    if (mixer != nullptr)
    {
        mixerRelay = new MixerListenerRelay(*this);
        mixer->AddListener(mixerRelay.get(), &guiQueue);
        registeredWithMixer = true;
    }
    worker.start(this);
}

// The flags make this repeatable: after aboutToClose() the destructor calls it again and nothing
// is removed twice.
void TrackViewImp::removeRegistrations()
{
    if (registeredWithMixer)
    {
        mixerRelay->detach(*mixer);
        registeredWithMixer = false;
    }
    if (registeredWithLibrary)
    {
        library->removeListener(this);
        registeredWithLibrary = false;
    }
}

// The order matters: first no more events that would start a rebuild, then the worker stops, and
// last the queue to which it posted its arrays is flushed.
void TrackViewImp::aboutToClose()
{
    removeRegistrations();
    worker.stop(true);
    guiQueue.flush();
}

void TrackViewImp::setListener(ITrackView::Listener* newListener)
{
    listener = newListener;
    if (listener == nullptr)
        return;
    {
        // A new listener has not seen the current rows. They are offered again as pending, since
        // refreshEntries() does nothing without a pending array; one that is already waiting is
        // newer and is kept.
        SharedData<SharedStateHolder>::WriteAccess state(sharedState);
        if (state->pending == nullptr)
            state->pending = state->current;
    }
    listener->onTrackViewRefresh(false);
}

void TrackViewImp::selectTrackList(ReferenceCountedObjectPtr<ITrackList> newList)
{
    // A list of another type turns into null here and is treated as no selection. The rebuild for
    // null yields an empty array, which clears the table.
    ReferenceCountedObjectPtr<TrackList> list(dynamic_cast<TrackList*>(newList.get()));
    if (list == trackList)
        return;
    trackList = list;
    rebuild(true);
}

ReferenceCountedObjectPtr<ITrackList> TrackViewImp::getTrackList()
{
    return trackList;
}

void TrackViewImp::insertTracksAfterAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                    ReferenceCountedObjectPtr<ITrackRef> anchor, bool move)
{
    library->insertTracksAfterAskOnDuplicates(this, std::move(refs), std::move(anchor), move);
}

void TrackViewImp::appendTracksAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                               ReferenceCountedObjectPtr<OVTrackSource> source, bool move)
{
    library->appendTracksAskOnDuplicates(this, std::move(refs), std::move(source), move);
}

void TrackViewImp::removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs)
{
    library->removeTrackRefsFromPlaylist(std::move(refs));
}

void TrackViewImp::setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned)
{
    library->setPin(std::move(refs), pinned);
}

// The pointer is copied under the lock and used after it is released. The caller's copy keeps its
// rows alive even if refreshEntries() replaces the current array meanwhile.
TrackViewImp::ArrayPtr TrackViewImp::currentArray() const
{
    SharedData<SharedStateHolder>::ReadAccess state(sharedState);
    return state->current;
}

int TrackViewImp::getEntryCount()
{
    const ArrayPtr array = currentArray();
    return array != nullptr ? static_cast<int>(array->getItems().size()) : 0;
}

// Needs a current array and an index from 0 to getEntryCount() - 1. The item belongs to the
// array's storage, so the returned pointer is valid only as long as that array exists.
ITrackView::Item* TrackViewImp::getEntry(int index)
{
    const ArrayPtr array = currentArray();
    return array->getItems()[static_cast<size_t>(index)];
}

ITrackView::Item* TrackViewImp::getEntry(unsigned long index)
{
    return getEntry(static_cast<int>(index));
}

// The indexes follow the same rule as in getEntry(). The result keeps their order, and an index
// given twice yields its reference twice.
std::vector<ReferenceCountedObjectPtr<ITrackRef>> TrackViewImp::getTrackRefs(const std::vector<int>& indexes)
{
    const ArrayPtr array = currentArray();
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    refs.reserve(indexes.size());
    for (int index : indexes)
        refs.push_back(array->getItems()[static_cast<size_t>(index)]->getITrackRef());
    return refs;
}

std::vector<ReferenceCountedObjectPtr<ITrackRef>> TrackViewImp::getAllTrackRefs()
{
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    if (const ArrayPtr array = currentArray())
    {
        refs.reserve(array->getItems().size());
        for (const ItemImp* item : array->getItems())
            refs.push_back(item->getITrackRef());
    }
    return refs;
}

// Gives -1 when there is no array yet or the filter has left the reference out.
int TrackViewImp::getIndexOf(ReferenceCountedObjectPtr<TrackRef> trackRef)
{
    const ArrayPtr array = currentArray();
    return array != nullptr ? array->indexOf(trackRef.get()) : -1;
}

int TrackViewImp::getCurrentEntryIndex()
{
    const ArrayPtr array = currentArray();
    return array != nullptr ? array->getCurrentIndex() : -1;
}

// The settings are stored as well as used, so that rebuilds started by later library or mixer
// events apply the same filter and order.
void TrackViewImp::filterAndSort(std::string newFilterBy, bool newPinnedOnly, int newSortColumnId, bool ascending)
{
    filterBy = std::move(newFilterBy);
    pinnedOnly = newPinnedOnly;
    sortColumnId = newSortColumnId;
    sortAscending = ascending;
    rebuild(true);
}

void TrackViewImp::showEntry(ReferenceCountedObjectPtr<TrackRef> trackRef)
{
    if (listener == nullptr)
        return;
    const int row = getIndexOf(std::move(trackRef));
    if (row >= 0)
        listener->onTrackViewShowRow(row);
}

// Without a playing row the last one is shown: with 12 entries that is row 11. An empty table
// shows nothing.
void TrackViewImp::showCurrent()
{
    if (listener == nullptr)
        return;
    const int current = getCurrentEntryIndex();
    if (current >= 0)
        listener->onTrackViewShowRow(current);
    else if (const int count = getEntryCount(); count > 0)
        listener->onTrackViewShowRow(count - 1);
}

// Row count and contents seen through the getters change only here, so the table decides when it
// moves to the new rows.
void TrackViewImp::refreshEntries()
{
    SharedData<SharedStateHolder>::WriteAccess state(sharedState);
    // Nothing pending: a second refresh keeps the rows rather than emptying the table.
    if (state->pending == nullptr)
        return;
    state->current = std::move(state->pending);
    state->pending = nullptr;
}

// ---- Building rows

void TrackViewImp::rebuild(bool refresh)
{
    // Everything is captured by value: the job works on the settings of this moment, and later
    // changes to the fields cannot reach it.
    worker.queuef(
        [this, list = trackList, filter = filterBy, pinned = pinnedOnly, column = sortColumnId, ascending = sortAscending,
         refresh, playing = currentTrackRef]
        { doCreateArray(list, filter, pinned, column, ascending, refresh, playing); });
}

// On the worker: touches no field of the view but the GUI queue.
void TrackViewImp::doCreateArray(ReferenceCountedObjectPtr<TrackList> list, std::string filter, bool pinned, int column,
                                 bool ascending, bool refresh, ReferenceCountedObjectPtr<ITrackRef> playing)
{
    OC_ASSERT_ON_QUEUE(worker);
    ArrayPtr array = createArray(list, filter, pinned, column, ascending, playing);
    // The call does not keep the view alive. The token is tested when the call runs, before the
    // view is touched, and an expired one drops the array.
    guiQueue.queuef(
        [this, token = std::weak_ptr<bool>(alive), array = std::move(array), refresh]() mutable
        {
            if (!token.expired())
                setArray(std::move(array), refresh);
        });
}

// Two null lists compare equal, so the empty array of a cleared selection passes the check. A
// newer array replaces one still pending, and rows that were never fetched are simply dropped.
void TrackViewImp::setArray(ArrayPtr array, bool refresh)
{
    // Built for a list that has been replaced meanwhile.
    if (array->getTrackList() != trackList.get())
        return;
    {
        SharedData<SharedStateHolder>::WriteAccess state(sharedState);
        state->pending = std::move(array);
    }
    if (listener != nullptr)
        listener->onTrackViewRefresh(refresh);
}

// ---- Library and mixer events

void TrackViewImp::onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref)
{
    if (trackList != nullptr && ref != nullptr && ref->getITrackList().get() == trackList.get())
        rebuild(false);
}

void TrackViewImp::onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
{
    if (trackList == nullptr)
        return;
    for (const auto& ref : refs)
        if (ref != nullptr && ref->getITrackList().get() == trackList.get())
        {
            // One rebuild covers the whole batch, so the first reference of this list ends the
            // search.
            rebuild(false);
            return;
        }
}

// Reports rows without sorting or filtering again, so a changed title keeps its place until the
// next rebuild. Indexes come out ascending, and a track listed in rows 0 and 3 gives both.
void TrackViewImp::performUpdateRows(const std::function<bool(const ITrack&)>& matches)
{
    if (listener == nullptr)
        return;
    std::vector<int> rows;
    if (const ArrayPtr array = currentArray())
        for (const ItemImp* item : array->getItems())
        {
            const ReferenceCountedObjectPtr<ITrack> track = item->getITrack();
            if (track != nullptr && matches(*track))
                rows.push_back(item->getIndex());
        }
    if (!rows.empty())
        listener->onTrackViewUpdateRows(std::move(rows));
}

// Tracks are matched by address, not by content.
void TrackViewImp::onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track)
{
    if (track != nullptr)
        performUpdateRows([&](const ITrack& candidate) { return &candidate == track.get(); });
}

void TrackViewImp::onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media)
{
    const ITrack* track = media != nullptr ? media->getITrack() : nullptr;
    if (track != nullptr)
        performUpdateRows([&](const ITrack& candidate) { return &candidate == track; });
}

// Either match is enough. The null checks keep a missing album or artist from matching tracks that
// have none themselves.
void TrackViewImp::onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist, ReferenceCountedObjectPtr<Album> album)
{
    performUpdateRows(
        [&](const ITrack& candidate)
        {
            return (album != nullptr && candidate.getAlbum() == album)
                || (artist != nullptr && candidate.getArtist() == artist);
        });
}

void TrackViewImp::onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    if (trackList != nullptr && trackList->getOwner() == source)
        selectTrackList(nullptr);
}

void TrackViewImp::OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef)
{
    // A change that was already queued when the registration ended still arrives here and must not
    // start a rebuild.
    if (!registeredWithMixer)
        return;
    currentTrackRef = std::move(trackRef);
    // The playing row is marked while the array is built, so a new current track needs a new
    // array.
    rebuild(false);
}

} // namespace oc
