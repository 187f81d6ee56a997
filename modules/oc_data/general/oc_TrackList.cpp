/*
 * Keeps a track source's references in play order and answers questions about that order, under
 * one recursive lock. Changes go through link and unlink, which keep three things in step: the
 * count the list holds on a reference, the reference's linkedInto pointer, and the counter of list
 * changes. linkedInto decides membership, so a reference is checked against it before its node is
 * used as a place in the list. Sorted column orders are reused while the change counter and the
 * text revision stand still. Since a reference can hold the last count on the list, methods that
 * drop references make sure the list outlives the lock they hold.
 */
#include "oc_data/general/oc_TrackList.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_ColumnTextRevision.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRefColumnOrder.h"

#include <algorithm>

namespace oc
{

TrackList::SharedStateHolder::~SharedStateHolder()
{
    // Only reached without linked references (each one holds the list), but never leave a count behind.
    while (!trackRefs.empty())
    {
        // The pointer to the list is cleared before the count drops, because the drop may destroy
        // the reference.
        TrackRef* ref = trackRefs.pop_front();
        ref->linkedInto.store(nullptr);
        ref->decReferenceCount();
    }
}

// The constructor is private, so a list is made here, on the heap and under a counted pointer from
// the start.
ReferenceCountedObjectPtr<TrackList> TrackList::New(const ReferenceCountedObjectPtr<OVTrackSource>& owner)
{
    return new TrackList(owner);
}

TrackList::TrackList(const ReferenceCountedObjectPtr<OVTrackSource>& owner) : owner(owner) {}

TrackList::~TrackList() = default;

// Needs no lock: owner is const and set in the constructor.
ReferenceCountedObjectPtr<OVTrackSource> TrackList::getOwner() const
{
    return owner;
}

// The unnamed lock lasts to the end of the statement, so the pointer is copied before a writer can
// replace it.
TrackList::TrackRefPtr TrackList::getCurrentTrackRef() const
{
    return ReadState(state)->currentTrackRef;
}

ReferenceCountedObjectPtr<ITrackRef> TrackList::getCurrentITrackRef() const
{
    return getCurrentTrackRef();
}

void TrackList::setCurrentTrackRef(const TrackRefPtr& ref)
{
    // Starts as the new reference; the swap stores it and leaves the old one here, to be released
    // when the method returns.
    TrackRefPtr previous = ref;
    {
        WriteState s(state);
        std::swap(s->currentTrackRef, previous);
    }
    // The previous reference may hold the last count on this list: let it go after the lock.
}

int32_t TrackList::getCount() const
{
    return static_cast<int32_t>(ReadState(state)->trackRefs.size());
}

// Goes by the last reference's pos and not by the count, as removing a reference does not renumber
// the rest: positions 1, 2, 7 give 8.
int32_t TrackList::nextPos(const SharedStateHolder& s)
{
    return s.trackRefs.empty() ? 1 : s.trackRefs.back()->getPos() + 1;
}

int32_t TrackList::getNextPos() const
{
    return nextPos(*ReadState(state));
}

// The copy belongs to this list, even if the original is in another one. The pos is not carried
// over; callers set it before linking.
TrackList::TrackRefPtr TrackList::copyOf(const TrackRef& ref)
{
    return new TrackRef(this, ref.getTrack(), ref.getTrackMedia());
}

// The reference must not be linked anywhere yet. The list stores plain pointers, so its count is
// taken by hand here and given back in unlink.
void TrackList::link(SharedStateHolder& s, const TrackRefPtr& ref, TrackRefList::iterator before)
{
    ref->incReferenceCount();
    s.trackRefs.insert(before, ref.get());
    ref->linkedInto.store(this);
    changes.fetch_add(1);
}

void TrackList::unlink(SharedStateHolder& s, const TrackRefPtr& ref)
{
    s.trackRefs.remove(ref.get());
    ref->linkedInto.store(nullptr);
    changes.fetch_add(1);
    // The caller's pointer keeps the reference alive.
    ref->decReferenceCount();
}

void TrackList::append(SharedStateHolder& s, const TrackRefPtr& ref)
{
    // Index and neighbour are read before linking, since afterwards the new reference would itself
    // be the last. With three references in the list, the new one gets index 3 and the third as
    // its neighbour.
    const int32_t index = static_cast<int32_t>(s.trackRefs.size());
    const TrackRefPtr previousLast = s.trackRefs.empty() ? nullptr : s.trackRefs.back();
    link(s, ref, s.trackRefs.end());
    notifyAdded(ref, index, previousLast);
}

void TrackList::remove(SharedStateHolder& s, const TrackRefPtr& ref)
{
    // The index and the follower must be found while the reference is still linked; once unlinked,
    // its node leads nowhere in this list.
    const int32_t index = getIndexOf(ref.get(), s.trackRefs);
    auto following = ++TrackRefList::iteratorTo(ref.get());
    // Removing the last reference while it is current leaves no current one. Moves call unlink
    // directly instead of this method, so a moved reference stays current.
    if (s.currentTrackRef == ref)
        s.currentTrackRef = following == s.trackRefs.end() ? nullptr : &*following;
    unlink(s, ref);
    notifyRemoved(ref, index);
}

void TrackList::notifyAdded(const TrackRefPtr& ref, int32_t index, const TrackRefPtr& neighbour)
{
    listeners.queue(&Listener::onTrackRefAdded, ReferenceCountedObjectPtr<ITrackRef>(ref), index,
                    ReferenceCountedObjectPtr<ITrackRef>(neighbour));
}

void TrackList::notifyRemoved(const TrackRefPtr& ref, int32_t index)
{
    listeners.queue(&Listener::onTrackRefRemoved, ReferenceCountedObjectPtr<ITrackRef>(ref), index);
}

TrackList::TrackRefPtr TrackList::addTrack(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media)
{
    // Held across both steps, so no other thread can append between reading the next pos and using
    // it. The overload locks again, which the recursive lock allows.
    WriteState s(state);
    return addTrack(track, media, nextPos(*s));
}

// The pos is not compared with its neighbours, but the next append continues from it: after pos 7
// comes 8.
TrackList::TrackRefPtr TrackList::addTrack(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media,
                                           int32_t pos)
{
    const TrackRefPtr ref = new TrackRef(this, track, media);
    ref->setPos(pos);
    WriteState s(state);
    append(*s, ref);
    return ref;
}

TrackList::TrackRefPtr TrackList::addTrackRef(const TrackRefPtr& ref, bool move)
{
    if (ref == nullptr)
        return nullptr;
    WriteState s(state);
    TrackRefPtr appended = ref;
    // A reference of another list is copied even when move is set, and its own list keeps it.
    if (move && isOwnRef(ref.get()))
    {
        const int32_t index = getIndexOf(ref.get(), s->trackRefs);
        unlink(*s, ref);
        notifyRemoved(ref, index);
    }
    else
        appended = copyOf(*ref);
    // Numbered after the unlink: moving the last of 1, 2, 3 gives it 3 again, while moving the
    // first gives it 4.
    appended->setPos(nextPos(*s));
    append(*s, appended);
    return appended;
}

TrackList::TrackRefPtr TrackList::insertTrackRefAfter(const TrackRefPtr& ref, const TrackRefPtr& after, bool move)
{
    if (ref == nullptr)
        return nullptr;
    WriteState s(state);
    TrackRefPtr inserted = ref;
    if (move && isOwnRef(ref.get()))
    {
        const int32_t index = getIndexOf(ref.get(), s->trackRefs);
        unlink(*s, ref);
        notifyRemoved(ref, index);
    }
    else
        inserted = copyOf(*ref);

    // Linking after a foreign or unlinked node would corrupt both lists: such an anchor means the end.
    if (after != nullptr && !isOwnRef(after.get()))
    {
        inserted->setPos(nextPos(*s));
        append(*s, inserted);
        return inserted;
    }

    const TrackRefList::iterator position =
        after == nullptr ? s->trackRefs.begin() : ++TrackRefList::iteratorTo(after.get());
    if (position == s->trackRefs.end())
        inserted->setPos(nextPos(*s));
    else
    {
        // The new reference takes the pos of the one it pushes back, and all from there on go up
        // by one: inserting after the first of 1, 2, 3 gives 1, 2, 3, 4. A gap left by a move is
        // not closed: moving the first of 1, 2, 3 behind the second leaves 2, 3, 4.
        inserted->setPos(position->getPos());
        for (auto it = position; it != s->trackRefs.end(); ++it)
            it->setPos(it->getPos() + 1);
    }
    const int32_t index = after == nullptr ? 0 : getIndexOf(after.get(), s->trackRefs) + 1;
    link(*s, inserted, position);
    notifyAdded(inserted, index, after);
    return inserted;
}

TrackList::TrackRefPtr TrackList::addTrackByColumnID(const TrackRef::TrackPtr& track,
                                                     const TrackRef::TrackMediaPtr& media, TrackRefColumn::Id column)
{
    return insertTrackRefByColumnID(new TrackRef(this, track, media), column);
}

TrackList::TrackRefPtr TrackList::insertTrackRefByColumnID(const TrackRefPtr& ref, TrackRefColumn::Id column)
{
    if (ref == nullptr)
        return nullptr;
    const std::string text = ref->getColumnString(column);
    WriteState s(state);
    // Tests for membership of any list, not just this one, because a linked node cannot be put
    // into a second place.
    if (ref->linkedInto.load() != nullptr)
        return ref;
    // std::string compares chars as unsigned bytes; a prefix is the smaller text.
    int32_t index = 0;
    auto position = s->trackRefs.begin();
    // Expects a list already in order of this column, as the walk stops at the first text that is
    // not smaller. "Beck" between "Abba" and "Cher" gets index 1 with "Cher" as its neighbour; a
    // text equal to others goes in front of them.
    while (position != s->trackRefs.end() && position->getColumnString(column) < text)
    {
        ++position;
        ++index;
    }
    const TrackRefPtr following = position == s->trackRefs.end() ? nullptr : &*position;
    link(*s, ref, position);
    notifyAdded(ref, index, following);
    return ref;
}

bool TrackList::removeTrackRef(const TrackRefPtr& ref)
{
    // A dropped reference may hold the last count on this list.
    const ReferenceCountedObjectPtr<TrackList> keepAlive(this);
    // Declared after keepAlive and so destroyed before it: the lock is released while the list
    // still exists.
    WriteState s(state);
    if (!isOwnRef(ref.get()))
        return false;
    remove(*s, ref);
    return true;
}

bool TrackList::removeTrackRefByTrackMediaID(int64_t trackMediaID)
{
    const ReferenceCountedObjectPtr<TrackList> keepAlive(this);
    WriteState s(state);
    for (TrackRef& candidate : s->trackRefs)
    {
        const TrackRef::TrackMediaPtr media = candidate.getTrackMedia();
        if (media != nullptr && media->getTrackMediaID() == trackMediaID)
        {
            // The candidate may be held by the list alone, so a count is taken before the removal.
            // The method then returns at once, since the loop cannot step on from an unlinked
            // node; further references of that media stay.
            const TrackRefPtr ref = &candidate;
            remove(*s, ref);
            return true;
        }
    }
    return false;
}

TrackList::TrackRefPtr TrackList::getTrackRefByID(int64_t trackRefID) const
{
    ReadState s(state);
    for (TrackRef& ref : s->trackRefs)
        if (ref.getTrackRefID() == trackRefID)
            return &ref;
    return nullptr;
}

std::vector<TrackList::TrackRefPtr> TrackList::getTrackRefsByTrackMediaID(int64_t trackMediaID) const
{
    std::vector<TrackRefPtr> found;
    ReadState s(state);
    for (TrackRef& ref : s->trackRefs)
    {
        const TrackRef::TrackMediaPtr media = ref.getTrackMedia();
        if (media != nullptr && media->getTrackMediaID() == trackMediaID)
            found.emplace_back(&ref);
    }
    return found;
}

// Media are compared by pointer and not by ID, so a null media matches the references that have
// none.
void TrackList::updateTrackRefsWithTrack(const TrackRef::TrackPtr& track, const TrackRef::TrackMediaPtr& media)
{
    WriteState s(state);
    for (TrackRef& ref : s->trackRefs)
        if (ref.getTrackMedia() == media)
            ref.setTrack(track);
}

int32_t TrackList::getUnplayedCount(const TrackRefPtr& ref) const
{
    if (ref == nullptr)
        return 0;
    ReadState s(state);
    if (!isOwnRef(ref.get()))
        return -1;
    // With 12 references and ref at index 2, 9 remain. The one lock covers the membership test,
    // the size and the index, so they describe the same list.
    return static_cast<int32_t>(s->trackRefs.size()) - getIndexOf(ref.get(), s->trackRefs) - 1;
}

// Gives 0 without a current reference and -1 when the current one is not in the list.
int32_t TrackList::getUnplayedCount() const
{
    ReadState s(state);
    return getUnplayedCount(s->currentTrackRef);
}

bool TrackList::getContainsTrack(const ITrack* track) const
{
    ReadState s(state);
    for (const TrackRef& ref : s->trackRefs)
    {
        if (ref.getTrack().get() != track)
            continue;
        // A match whose media is missing or marked for deletion does not end the search, as a
        // later reference of the same track may still have a usable one.
        const TrackRef::TrackMediaPtr media = ref.getTrackMedia();
        if (media != nullptr && !media->markedForDeletion())
            return true;
    }
    return false;
}

bool TrackList::getTrackIsDuplicate(const ITrack* track) const
{
    ReadState s(state);
    int found = 0;
    // Counts matches of the same track object and stops at the second one.
    for (const TrackRef& ref : s->trackRefs)
        if (ref.getTrack().get() == track && ++found == 2)
            return true;
    return false;
}

bool TrackList::getIsFirstTrackRef(const TrackRefPtr& ref) const
{
    ReadState s(state);
    return !s->trackRefs.empty() && s->trackRefs.front() == ref.get();
}

int32_t TrackList::getIndexOf(const ITrack* track) const
{
    if (track == nullptr)
        return -1;
    ReadState s(state);
    int32_t index = 0;
    for (const TrackRef& ref : s->trackRefs)
    {
        if (ref.getTrack().get() == track)
            return index;
        ++index;
    }
    return -1;
}

int32_t TrackList::getIndexOf(const TrackRef* ref) const
{
    ReadState s(state);
    return getIndexOf(ref, s->trackRefs);
}

// The index is found by walking the list, since pos may have gaps or be out of order and cannot
// stand in for it.
int32_t TrackList::getIndexOf(const TrackRef* ref, const TrackRefList& list)
{
    if (ref == nullptr)
        return -1;
    int32_t index = 0;
    for (const TrackRef& candidate : list)
    {
        if (&candidate == ref)
            return index;
        ++index;
    }
    return -1;
}

std::string TrackList::getDescription() const
{
    std::string description = Resources::Translate("Tracks");
    StringUtils::ToUpperCase(description);
    ReadState s(state);
    if (s->trackRefs.empty())
        return description;
    description += " (";
    // A current reference that is not in the list gives -1, and then just the count is shown.
    // Index 2 of 12 references gives "(3 / 12)".
    const int32_t currentIndex = getIndexOf(s->currentTrackRef.get(), s->trackRefs);
    if (currentIndex >= 0)
        description += std::to_string(currentIndex + 1) + " / ";
    return description + std::to_string(s->trackRefs.size()) + ")";
}

void TrackList::addListener(Listener* listener, CallQueue& queue)
{
    listeners.add(listener, queue);
}

void TrackList::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

TrackList::ColumnOrder TrackList::getTrackRefsInColumnOrder(const SharedState::ReadAccess& locked,
                                                            TrackRefColumn::Id column) const
{
    // Both counts are read before the walk: a change made meanwhile leaves the order stale, never wrongly kept.
    const uint64_t listChanges = changes.load();
    // Track texts can change without this list's lock, so the list's own counter is not enough to
    // tell whether an order is still right.
    const uint64_t textRevision = ColumnTextRevision::current();
    const bool kept = isKeptColumn(column);
    if (kept)
    {
        // Held for the lookup and later for the store, but not while sorting. Two readers may
        // therefore sort the same column at once; the later store replaces the earlier.
        std::lock_guard<std::mutex> guard(orderLock);
        const auto found = keptOrders.find(column);
        if (found != keptOrders.end() && found->second.listChanges == listChanges &&
            found->second.textRevision == textRevision)
            return found->second.order;
    }
    std::vector<TrackRef*> refs;
    refs.reserve(locked->trackRefs.size());
    for (const TrackRef& ref : locked->trackRefs)
        refs.push_back(const_cast<TrackRef*>(&ref));
    ColumnOrder order = std::make_shared<const std::vector<TrackRef*>>(orderTrackRefsByColumnText(refs, column));
    if (kept)
    {
        std::lock_guard<std::mutex> guard(orderLock);
        // Replaces the column's older order, while callers still holding that one share its
        // ownership. The vectors hold plain pointers, so a stale entry may name references that
        // are gone; the changed counter keeps it from being handed out.
        keptOrders[column] = KeptOrder { listChanges, textRevision, order };
    }
    return order;
}

std::vector<TrackList::TrackRefPtr> TrackList::getColumnOrderPage(TrackRefColumn::Id column, size_t start,
                                                                  size_t count) const
{
    // Held until the plain pointers of the order have become counted ones in the page.
    ReadState s(state);
    const ColumnOrder order = getTrackRefsInColumnOrder(s, column);
    std::vector<TrackRefPtr> page;
    // Limiting count first keeps a huge value from overflowing the sum. Of 10 references, start 8
    // and count 5 give the last two; a start of 20 gives an empty page.
    const size_t end = std::min(order->size(), start + std::min(count, order->size()));
    for (size_t i = start; i < end; ++i)
        page.emplace_back((*order)[i]);
    return page;
}

void TrackList::clear()
{
    const ReferenceCountedObjectPtr<TrackList> keepAlive(this);
    // Declared after keepAlive, so the references are released first and the list is still there
    // while they go.
    std::vector<TrackRefPtr> released;
    {
        WriteState s(state);
        released.reserve(s->trackRefs.size());
        while (!s->trackRefs.empty())
        {
            // The count is taken before unlink gives up the list's own, which might otherwise be
            // the last.
            released.emplace_back(s->trackRefs.front());
            unlink(*s, released.back());
        }
    }
    // The references die here, outside the lock.
}

} // namespace oc
