#pragma once

#include "oc_basics/containers/oc_IntrusiveList.h"
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackRef.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oc
{

class CallQueue;
class ITrack;

// What a track source plays, in order, with the reference that plays or played last and the play
// position in it. The library thread changes the list; the transport, the stream manager and the view
// models read it at the same time, all under the list's recursive lock. The list holds one count on
// each of its references and each reference holds its list, so a list with references lives until
// clear().
class TrackList : public ITrackList
{
public:
    using TrackRefPtr = ReferenceCountedObjectPtr<TrackRef>;
    using TrackRefList = List<TrackRef, TrackList_tracks_tag>;

    // Notices queued under the list's lock, hence in the order of the changes.
    class Listener
    {
    public:
        // neighbour: the reference the new one follows, or for ordered insertion the one it precedes.
        virtual void onTrackRefAdded(ReferenceCountedObjectPtr<ITrackRef> ref, int32_t index,
                                     ReferenceCountedObjectPtr<ITrackRef> neighbour)
        {
        }
        virtual void onTrackRefRemoved(ReferenceCountedObjectPtr<ITrackRef> ref, int32_t index) {}

    protected:
        ~Listener() = default;
    };

    struct SharedStateHolder
    {
        SharedStateHolder() = default;
        ~SharedStateHolder();
        SharedStateHolder(const SharedStateHolder&) = delete;
        SharedStateHolder& operator=(const SharedStateHolder&) = delete;

        TrackRefList trackRefs;
        // May be a reference that is not in the list.
        TrackRefPtr currentTrackRef;
    };
    using SharedState = SharedData<SharedStateHolder>;

    static ReferenceCountedObjectPtr<TrackList> New(const ReferenceCountedObjectPtr<OVTrackSource>& owner);
    ~TrackList() override;

    int64_t getTrackListID() const override { return trackListID.load(); }
    void setTrackListID(int64_t id) { trackListID.store(id); }
    ReferenceCountedObjectPtr<OVTrackSource> getOwner() const override;
    // Readers lock it and walk trackRefs in list order.
    SharedState& getState() const { return state; }

    TrackRefPtr getCurrentTrackRef() const;
    ReferenceCountedObjectPtr<ITrackRef> getCurrentITrackRef() const override;
    // The reference need not be in the list; raises no notice.
    void setCurrentTrackRef(const TrackRefPtr& ref);
    // Sample frames into the current reference.
    int64_t getCurrentFrame() const { return currentFrame.load(); }
    void setCurrentFrame(int64_t frame) { currentFrame.store(frame); }

    int32_t getCount() const;
    // 1 for an empty list, else the last reference's pos + 1.
    int32_t getNextPos() const;

    TrackRefPtr addTrack(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media);
    // Appends at the end whatever the pos.
    TrackRefPtr addTrack(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media, int32_t pos);
    // Appends with the next pos: the reference itself when move is set and it is in this list, else a copy.
    TrackRefPtr addTrackRef(const TrackRefPtr& ref, bool move);
    // Inserts after `after` (at the front when null) and renumbers the references behind it. An `after`
    // that is not in this list, or is the reference being moved, appends at the end instead.
    TrackRefPtr insertTrackRefAfter(const TrackRefPtr& ref, const TrackRefPtr& after, bool move);
    // A new reference (pos 0) in order of the column text.
    TrackRefPtr addTrackByColumnID(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media,
                                   TrackRefColumn::Id column);
    // Links ref in front of the first reference whose column text is not less, byte by byte; positions
    // stay. A reference already linked into a list is left where it is.
    TrackRefPtr insertTrackRefByColumnID(const TrackRefPtr& ref, TrackRefColumn::Id column);

    // The reference that followed a removed current one becomes current.
    bool removeTrackRef(const TrackRefPtr& ref);
    bool removeTrackRefByTrackMediaID(int64_t trackMediaID);

    TrackRefPtr getTrackRefByID(int64_t trackRefID) const;
    std::vector<TrackRefPtr> getTrackRefsByTrackMediaID(int64_t trackMediaID) const;
    // Every reference of that media gets the track.
    void updateTrackRefsWithTrack(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media);

    // References after ref: 0 for null, -1 when ref is not in this list.
    int32_t getUnplayedCount(const TrackRefPtr& ref) const;
    int32_t getUnplayedCount() const;
    // A reference of that track with a media that is kept; one without media has nothing to play.
    bool getContainsTrack(const ITrack* track) const;
    bool getTrackIsDuplicate(const ITrack* track) const;
    bool getIsFirstTrackRef(const TrackRefPtr& ref) const;
    int32_t getIndexOf(const ITrack* track) const;
    int32_t getIndexOf(const TrackRef* ref) const;
    // For callers that hold the lock already.
    static int32_t getIndexOf(const TrackRef* ref, const TrackRefList& list);
    // The references in ascending order of the column's text (bytes as unsigned values; equal texts in list
    // order). An order of a title, artist, album or station column is kept until the list or such a text
    // changes, so asking again, for a page or for the whole list, costs no sorting. The pointers are the
    // list's own references: use them only while `locked` is held.
    using ColumnOrder = std::shared_ptr<const std::vector<TrackRef*>>;
    ColumnOrder getTrackRefsInColumnOrder(const SharedState::ReadAccess& locked, TrackRefColumn::Id column) const;
    // `count` references from `start` of that order (fewer at its end).
    std::vector<TrackRefPtr> getColumnOrderPage(TrackRefColumn::Id column, size_t start, size_t count) const;

    // "TRACKS", "TRACKS (12)" or "TRACKS (3 / 12)".
    std::string getDescription() const;

    void addListener(Listener* listener, CallQueue& queue);
    void removeListener(Listener* listener);

    // Lets go of every reference; the current reference stays; no notice.
    void clear();

private:
    using ReadState = SharedState::ReadAccess;
    using WriteState = SharedState::WriteAccess;

    explicit TrackList(const ReferenceCountedObjectPtr<OVTrackSource>& owner);

    bool isOwnRef(const TrackRef* ref) const { return ref != nullptr && ref->linkedInto.load() == this; }
    TrackRefPtr copyOf(const TrackRef& ref);
    static int32_t nextPos(const SharedStateHolder& s);

    // All of these run under the write lock.
    void link(SharedStateHolder& s, const TrackRefPtr& ref, TrackRefList::iterator before);
    void unlink(SharedStateHolder& s, const TrackRefPtr& ref);
    void append(SharedStateHolder& s, const TrackRefPtr& ref);
    void remove(SharedStateHolder& s, const TrackRefPtr& ref);
    void notifyAdded(const TrackRefPtr& ref, int32_t index, const TrackRefPtr& neighbour);
    void notifyRemoved(const TrackRefPtr& ref, int32_t index);

    struct KeptOrder
    {
        uint64_t listChanges = 0;
        uint64_t textRevision = 0;
        ColumnOrder order;
    };

    const ReferenceCountedObjectPtr<OVTrackSource> owner;
    std::atomic<int64_t> trackListID { 0 };
    // Counts every link and unlink: a kept order of an older count is stale.
    std::atomic<uint64_t> changes { 0 };
    // Readers share the list's lock, so the kept orders have one of their own.
    mutable std::mutex orderLock;
    mutable std::map<int, KeptOrder> keptOrders;
    std::atomic<int64_t> currentFrame { 0 };
    mutable SharedState state;
    Listeners<Listener> listeners;
};

} // namespace oc
