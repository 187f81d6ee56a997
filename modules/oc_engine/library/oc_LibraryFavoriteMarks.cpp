/*
 * Changes the marks a user sets on sources and tracks: favourite, manual place among the
 * favourites, pin and exported. The public calls post to the library's queue, and the do-methods
 * assert that they run there or are called from one that does. Each change is made on the object
 * in memory first, then written through the repository that fits its type; toggles, pins and
 * export marks are also announced to the listeners. Moving a favourite relies on the collection
 * method that also fills the favourites list.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackSourceKind.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_services/providers/oc_VoteProvider.h"

#include <string>

namespace oc
{

namespace
{
constexpr auto becameFavoriteActivity = static_cast<UserActivityType::eUserActivityType>(3);
constexpr auto stoppedBeingFavoriteActivity = static_cast<UserActivityType::eUserActivityType>(5);
// Favourite position of a source that has no manual place yet.
constexpr int32_t noManualPlace = -1;
} // namespace

// ---- Queued entry points

void LibraryImp::toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    post("doToggleFavorite", &LibraryImp::doToggleFavorite, source);
}

void LibraryImp::moveFavorite(size_t from, size_t to)
{
    post("doMoveFavorite", &LibraryImp::doMoveFavorite, from, to);
}

void LibraryImp::setPin(std::vector<int64_t> trackRefIDs, bool pinned)
{
    post("doSetPinByTrackRefIDs", &LibraryImp::doSetPinByTrackRefIDs, std::move(trackRefIDs), pinned);
}

void LibraryImp::setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned)
{
    post("doSetPin", &LibraryImp::doSetPin, std::move(refs), pinned);
}

// ---- Favourites

void LibraryImp::doToggleFavorite(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (source == nullptr)
        return;
    switch (source->getKind())
    {
    case TrackSourceKind::radioStation:
        if (auto* radio = dynamic_cast<Radio*>(source.get()))
        {
            // The new state is worked out once, before the setter runs, because it also chooses
            // the activity to log; reading getFavorite() again after the change would need the
            // opposite test.
            const bool favorite = !radio->getFavorite();
            radio->setUserStarted(true);
            radio->setFavorite(favorite);
            // A station loses its manual place in both directions, whether it becomes a favourite
            // or stops being one.
            radio->setFavoriteSortOrder(noManualPlace);
            m_voteProvider.LogActivity(favorite ? becameFavoriteActivity : stoppedBeingFavoriteActivity,
                                       VoteProvider::StationPtr(radio));
            m_radioRepository.updateLocalState(radio);
        }
        break;
    case TrackSourceKind::personalRadio:
    case TrackSourceKind::playlist:
        // A source that stops being a favourite keeps its place, for when it becomes one again.
        source->setUserStarted(true);
        source->setFavorite(!source->getFavorite());
        // Tested after the flip, so this is the new state. Becoming a favourite resets the place
        // to -1, and a place from an earlier time is not reused; on removal the stored number is
        // left alone.
        if (source->getFavorite())
            source->setFavoriteSortOrder(noManualPlace);
        if (auto* personalRadio = dynamic_cast<OVPersonalRadio*>(source.get()))
            m_personalRadioRepository.update(personalRadio);
        else if (auto* playlist = dynamic_cast<OVPlaylist*>(source.get()))
            m_playlistRepository.update(playlist);
        break;
    default:
        break;
    }
    // Reached from each case, so listeners are told even when the kind was not one that the switch
    // changes.
    m_listeners.queue(&ILibrary::Listener::onLibraryDataChanged, ReferenceCountedObjectPtr<IOVNodeData>(source.get()));
}

void LibraryImp::doMoveFavorite(size_t from, size_t to)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    std::vector<ReferenceCountedObjectPtr<OVTrackSource>> favorites;
    // No filter, sort order 1 (the user's own order) and all three source types: from and to are
    // positions in this complete list. An index taken from a filtered list or one sorted by name
    // would move a different source.
    doGetFavoritesCollection(favorites, "", 1, true, true, true);
    if (from >= favorites.size() || to >= favorites.size())
    {
        CTracer::Instance()->Write(CTracer::WARNING, "moveFavorite: %zu to %zu is outside the %zu favourites", from, to,
                                   favorites.size());
        return;
    }
    // The copy keeps the source referenced while it is out of the list. As the insert follows the
    // erase, to is the final position: moving 0 to 2 in A B C D gives B C D, then B C A D. With to
    // = 3 the insert is at the end of the shortened list, which is still a valid position.
    auto moved = favorites[from];
    favorites.erase(favorites.begin() + static_cast<std::ptrdiff_t>(from));
    favorites.insert(favorites.begin() + static_cast<std::ptrdiff_t>(to), moved);
    // Each source is renumbered, not just the moved one, so places become 0 to size - 1 without
    // gaps and those still at -1 get a real place.
    for (size_t place = 0; place < favorites.size(); ++place)
    {
        favorites[place]->setFavoriteSortOrder(static_cast<int32_t>(place));
        doUpdateFavoriteSortOrder(favorites[place]);
    }
}

void LibraryImp::doUpdateFavoriteSortOrder(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    if (auto* radio = dynamic_cast<Radio*>(source.get()))
        m_radioRepository.updateLocalState(radio);
    else if (auto* playlist = dynamic_cast<OVPlaylist*>(source.get()))
        m_playlistRepository.update(playlist);
    else if (auto* personalRadio = dynamic_cast<OVPersonalRadio*>(source.get()))
        m_personalRadioRepository.update(personalRadio);
}

// ---- Pins and exported marks

void LibraryImp::doSetPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    for (const auto& entry : refs)
    {
        auto* ref = dynamic_cast<TrackRef*>(entry.get());
        // Entries already in the wanted state are passed over, which spares them the row update
        // and the notification.
        if (ref == nullptr || ref->getPinned() == pinned)
            continue;
        ref->setPinned(pinned);
        bool duplicate = false;
        if (!pinned)
        {
            // Only a recording still being written can be a duplicate that the recorder will drop.
            const auto media = ref->getITrackMedia();
            const auto& list = ref->getTrackList();
            duplicate = media != nullptr && !media->getWritingHasFinished() && Options::NoDuplicatesInPlaylists()
                        && list != nullptr && list->getTrackIsDuplicate(ref->getITrack().get());
        }
        // Also runs when pinning, where the value is false: a pinned entry is not kept marked as a
        // duplicate. When unpinning, the mark is worked out afresh.
        ref->setIsDuplicateInTrackList(duplicate);
        m_trackRepository.update(ReferenceCountedObjectPtr<TrackRef>(ref));
        m_listeners.queue(&ILibrary::Listener::onLibraryTrackUpdated, ref->getITrack());
    }
}

ReferenceCountedObjectPtr<ITrackRef> LibraryImp::loadedTrackRef(int64_t trackRefID) const
{
    return m_trackRepository.getTrackRefByID(trackRefID).get();
}

void LibraryImp::doSetPinByTrackRefIDs(std::vector<int64_t> trackRefIDs, bool pinned)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    // Ids for which no entry is found are skipped, so the list passed on may be shorter than the
    // one received, or empty.
    for (const int64_t id : trackRefIDs)
        if (auto ref = loadedTrackRef(id))
            refs.push_back(ref);
    // Called directly instead of posted: this already runs on the queue, so the pins change within
    // the same task.
    doSetPin(std::move(refs), pinned);
}

void LibraryImp::doSetAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    for (const auto& entry : tracks)
    {
        auto* track = dynamic_cast<Track*>(entry.get());
        if (track == nullptr)
            continue;
        // Unlike pins, there is no test for an unchanged mark, so each track is written and
        // announced on each call.
        track->setAlreadyExported(exported);
        m_trackRepository.update(track);
        m_listeners.queue(&ILibrary::Listener::onLibraryTrackUpdated, entry);
    }
}

} // namespace oc
