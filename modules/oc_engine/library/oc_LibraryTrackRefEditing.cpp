/*
 * Places track references into the list of a track source, either at its end or after an anchor
 * reference. The public calls only post their arguments; the posted methods run on the queue of
 * m_thread and do the work there. For each reference the TrackList decides first whether it takes
 * it, and only then is the result written to the repository and announced. The ask-on-duplicates
 * variants may stop with a question to the listeners before anything is placed; going on then
 * takes a new request in which addDuplicates is decided. Results go back through queued listener
 * calls that carry the caller's context.
 */
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <utility>

namespace oc
{

namespace
{
// Callers' references are checked, not cast: only the library's own references can be placed.
ReferenceCountedObjectPtr<TrackRef> libraryRef(const ReferenceCountedObjectPtr<ITrackRef>& ref)
{
    return dynamic_cast<TrackRef*>(ref.get());
}
} // namespace

// ---- Queued entry points

void LibraryImp::appendTracks(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                              ReferenceCountedObjectPtr<OVTrackSource> source, bool move, bool addDuplicates)
{
    // The context pointer is never dereferenced here; it travels with the request and comes back
    // in the listener call, so a caller can match an answer to its request.
    post("doAppendTracksToTrackSource", &LibraryImp::doAppendTracksToTrackSource, context, std::move(refs), source,
         move, addDuplicates);
}

// There is no addDuplicates argument: the posted method either asks the listeners or carries on
// with duplicates allowed.
void LibraryImp::appendTracksAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                             ReferenceCountedObjectPtr<OVTrackSource> source, bool move)
{
    post("doAppendTracksAskOnDuplicates", &LibraryImp::doAppendTracksAskOnDuplicates, context, std::move(refs), source,
         move);
}

void LibraryImp::insertTracksAfter(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                   ReferenceCountedObjectPtr<ITrackList> trackList,
                                   ReferenceCountedObjectPtr<ITrackRef> anchor, bool move, bool addDuplicates)
{
    post("doInsertTracksAfter", &LibraryImp::doInsertTracksAfter, context, std::move(refs), trackList, anchor, move,
         addDuplicates);
}

// References and target arrive as ids and are looked up only when the request runs on the queue,
// so the lookup sees the repository as earlier requests left it.
void LibraryImp::appendTracks(void* context, std::vector<int64_t> trackRefIDs, int64_t sourceID, int kind, bool move,
                              bool addDuplicates)
{
    post("doAppendTracksToTrackSourceWithIDs", &LibraryImp::doAppendTracksToTrackSourceWithIDs, context,
         std::move(trackRefIDs), sourceID, kind, move, addDuplicates);
}

// There is no list argument because the target is the list that holds the anchor. Unlike
// insertTracksAfter, a null anchor therefore leaves nothing to insert into.
void LibraryImp::insertTracksAfterAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                  ReferenceCountedObjectPtr<ITrackRef> anchor, bool move)
{
    post("doInsertTracksAfterAskOnDuplicates", &LibraryImp::doInsertTracksAfterAskOnDuplicates, context,
         std::move(refs), anchor, move);
}

// Compares tracks, not references: another reference to a track that is already listed counts as a
// hit. Null entries are skipped and an empty refs gives false. The list must not be null, which
// both callers test first.
bool LibraryImp::holdsAnyTrack(const ReferenceCountedObjectPtr<TrackList>& list, const TrackRefs& refs)
{
    // Reordering within one list is never a duplicate: the caller checks that first.
    for (const auto& ref : refs)
        if (ref != nullptr && list->getIndexOf(ref->getITrack().get()) >= 0)
            return true;
    return false;
}

// ---- Appending

void LibraryImp::doAppendTracksToTrackSourceWithIDs(void* context, std::vector<int64_t> trackRefIDs, int64_t sourceID,
                                                    int kind, bool move, bool addDuplicates)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    TrackSourcePtr source;
    TrackListPtr list;
    // Only source is used from this call; doAppendTracksToTrackSource asks the repository for the
    // list itself.
    doLoadTrackSource(sourceID, kind, source, list);
    if (source == nullptr)
        return;
    TrackRefs refs;
    // Ids that do not resolve are dropped and the order of the others is kept: from 4, 5, 6 with 5
    // unknown, the references of 4 and 6 go on.
    for (const int64_t trackRefID : trackRefIDs)
        if (const auto ref = m_trackRepository.getTrackRefByID(trackRefID))
            refs.emplace_back(ref.get());
    if (!refs.empty())
        doAppendTracksToTrackSource(context, std::move(refs), source, move, addDuplicates);
}

void LibraryImp::doAppendTracksToTrackSource(void* context, TrackRefs refs,
                                             ReferenceCountedObjectPtr<OVTrackSource> source, bool move,
                                             bool addDuplicates)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // A null source gives a null list, which doAppendTracks accepts and answers with an empty
    // result.
    const auto list = source != nullptr ? m_trackRepository.getTrackList(source, true) : nullptr;
    doAppendTracks(context, refs, source, list, move, addDuplicates);
}

void LibraryImp::doAppendTracksAskOnDuplicates(void* context, TrackRefs refs,
                                               ReferenceCountedObjectPtr<OVTrackSource> source, bool move)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto list = source != nullptr ? m_trackRepository.getTrackList(source, true) : nullptr;
    // Reordering within one list is never a duplicate.
    const bool reordering = !refs.empty() && move && refs.front() != nullptr
                            && refs.front()->getITrackList().get() == static_cast<ITrackList*>(list.get());
    // The first reference decides for the whole batch: with move set and refs.front() already in
    // this list, no question is asked. Copying within the same list does ask, because move is
    // false then.
    if (list != nullptr && !reordering && holdsAnyTrack(list, refs))
    {
        // Nothing has been placed or stored at this point. The call carries the full request, so
        // it can be sent again through appendTracks with addDuplicates chosen.
        m_listeners.queue(&ILibrary::Listener::onLibraryAppendTracksShouldAddDuplicates, context, refs, source, move);
        return;
    }
    // Duplicates are allowed here because either none was found or this is a reorder. A reordered
    // track is found in its own list, so passing false would refuse the very move that was asked
    // for.
    doAppendTracks(context, refs, source, list, move, true);
}

void LibraryImp::doAppendTracks(void* context, const TrackRefs& refs, const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                const ReferenceCountedObjectPtr<TrackList>& list, bool move, bool addDuplicates)
{
    // Holds what the list handed back, so refused references are missing from the finishing call:
    // three references, one of them refused as a duplicate, report two.
    TrackRefs stored;
    // Without a list the request still ends, listing nothing.
    if (list != nullptr)
        for (const auto& ref : refs)
            if (const auto own = libraryRef(ref))
                if (const auto placed = doAppendTrackRef(own, list, move, addDuplicates))
                    stored.emplace_back(placed.get());
    m_listeners.queue(&ILibrary::Listener::onLibraryAppendTracksFinished, context, std::move(stored), source, move);
}

// Returns the reference as the list placed it, or null when it was refused. The duplicate check
// runs anew for each reference, so with addDuplicates false the second of two references to one
// track is refused once the first is in the list.
ReferenceCountedObjectPtr<TrackRef> LibraryImp::doAppendTrackRef(const ReferenceCountedObjectPtr<TrackRef>& ref,
                                                                 const ReferenceCountedObjectPtr<TrackList>& list,
                                                                 bool move, bool addDuplicates)
{
    if (!addDuplicates && list->getContainsTrack(ref->getITrack().get()))
        return nullptr;
    const auto placed = list->addTrackRef(ref, move);
    if (placed == nullptr)
        return nullptr;
    // The list comes first and the repository second, so a reference the list refuses is never
    // written.
    storePlacedTrackRef(placed);
    const auto owner = list->getOwner();
    // A list without an owner, or with an owner other than a playlist, leaves the check flags of
    // the media as they are.
    if (owner != nullptr && owner->isPlaylist())
        protectPlaylistMedia(placed);
    return placed;
}

// Sets up to two opt-out flags, and stores and announces the media only if one of them changed. A
// complete recording with neither flag set gets just the length flag; when it is appended again
// nothing changes and no update is written.
void LibraryImp::protectPlaylistMedia(const ReferenceCountedObjectPtr<TrackRef>& ref)
{
    // A recording the user put into a playlist is kept even when partial or short.
    const ReferenceCountedObjectPtr<TrackMedia> media = dynamic_cast<TrackMedia*>(ref->getITrackMedia().get());
    // The cast gives null both for a reference without media and for media of another class, and
    // neither has flags to set here.
    if (media == nullptr)
        return;
    bool changed = false;
    if (media->getPartial() && !media->getNoPartialTrackCheck())
    {
        media->setNoPartialTrackCheck(true);
        changed = true;
    }
    if (!media->getNoTrackLengthCheck())
    {
        media->setNoTrackLengthCheck(true);
        changed = true;
    }
    if (!changed)
        return;
    m_trackRepository.update(media);
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackMediaUpdated, ReferenceCountedObjectPtr<ITrackMedia>(media.get()));
}

// The id picks the write: 0 means the reference has no row yet and is inserted, anything else is
// moved. Listeners hear of it in both cases, and before the finishing call, which is queued after
// the loop over all references.
void LibraryImp::storePlacedTrackRef(const ReferenceCountedObjectPtr<TrackRef>& ref)
{
    // A moved reference keeps its row.
    if (ref->getTrackRefID() != 0)
        m_trackRepository.move(ref);
    else
        m_trackRepository.insert(ref);
    m_listeners.queue(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>(ref.get()));
}

// ---- Inserting

void LibraryImp::doInsertTracksAfter(void* context, TrackRefs refs, ReferenceCountedObjectPtr<ITrackList> trackList,
                                     ReferenceCountedObjectPtr<ITrackRef> anchor, bool move, bool addDuplicates)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    TrackRefs stored;
    // A list of another class casts to null and is then treated like a missing one.
    const ReferenceCountedObjectPtr<TrackList> list = dynamic_cast<TrackList*>(trackList.get());
    const auto ownAnchor = libraryRef(anchor);
    // An anchor must be a reference of the target list; otherwise the request ends listing nothing.
    const bool anchorFits = anchor == nullptr || (ownAnchor != nullptr && ownAnchor->getTrackList() == list);
    // Null references and those of another class come back null from libraryRef and are skipped,
    // while the rest of the batch is still tried.
    if (list != nullptr && anchorFits)
        for (const auto& ref : refs)
            if (const auto own = libraryRef(ref))
                if (doInsertTrackAfter(own, ownAnchor, list, move, addDuplicates))
                    stored.push_back(ref);
    m_listeners.queue(&ILibrary::Listener::onLibraryInsertTracksAfterFinished, context, std::move(stored), anchor, move);
}

void LibraryImp::doInsertTracksAfterAskOnDuplicates(void* context, TrackRefs refs,
                                                     ReferenceCountedObjectPtr<ITrackRef> anchor, bool move)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // The list comes from the anchor; without one the request ends listing nothing.
    const auto ownAnchor = libraryRef(anchor);
    const ReferenceCountedObjectPtr<TrackList> list = ownAnchor != nullptr ? ownAnchor->getTrackList() : nullptr;
    const bool reordering = !refs.empty() && move && refs.front() != nullptr
                            && refs.front()->getITrackList().get() == static_cast<ITrackList*>(list.get());
    if (list != nullptr && !reordering && holdsAnyTrack(list, refs))
    {
        // As with appending, nothing is placed while the question is open. The anchor goes along
        // because a repeated request needs it for both the list and the position.
        m_listeners.queue(&ILibrary::Listener::onLibraryInsertTracksAfterShouldAddDuplicates, context, refs, anchor,
                          move);
        return;
    }
    // Called directly, not posted, since this already runs on the queue. A null list goes through
    // as well, so that doInsertTracksAfter sends the finishing call.
    doInsertTracksAfter(context, std::move(refs), ReferenceCountedObjectPtr<ITrackList>(list.get()), anchor, move, true);
}

// Follows the duplicate and refusal rules of doAppendTrackRef but only reports whether the
// reference was placed. The anchor may be null and is handed to the list as it is; ref and list
// must not be null.
bool LibraryImp::doInsertTrackAfter(const ReferenceCountedObjectPtr<TrackRef>& ref,
                                    const ReferenceCountedObjectPtr<TrackRef>& anchor,
                                    const ReferenceCountedObjectPtr<TrackList>& list, bool move, bool addDuplicates)
{
    if (!addDuplicates && list->getContainsTrack(ref->getITrack().get()))
        return false;
    const auto placed = list->insertTrackRefAfter(ref, anchor, move);
    if (placed == nullptr)
        return false;
    storePlacedTrackRef(placed);
    return true;
}

} // namespace oc
