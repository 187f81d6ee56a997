#pragma once

#include "oc_basics/containers/oc_IntrusiveList.h"
#include "oc_basics/threads/oc_SpinLock.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace oc
{

class Track;
class TrackList;
class TrackMedia;

// The links of a reference in the list of its track list.
struct TrackList_tracks_tag
{
};

// One appearance of a track and one of its media in a track list. The library re-points a reference
// (setTrack, setTrackMedia) while players read it outside any list lock, so the two counted pointers
// sit under a small lock of their own and the plain fields are atomic.
class TrackRef : public ITrackRef, public ListNode<TrackList_tracks_tag>
{
public:
    using TrackPtr = ReferenceCountedObjectPtr<Track>;
    using TrackMediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

    // ID 0, pos 0, not pinned, not a duplicate. The list is fixed for the reference's life.
    // The row predicate of the track tables: the search text against title, artist and station name
    // (upper-cased, so case does not matter as far as StringUtils::ToUpperCase maps letters), and the
    // pinned-only switch.
    class Filter
    {
    public:
        Filter(const std::string& text, bool pinnedOnly);

        // True when the reference is dropped.
        bool operator()(const ITrackRef& ref) const;

        const std::string& getText() const { return text; }
        bool getPinnedOnly() const { return pinnedOnly; }

    private:
        bool matchesColumn(const ITrackRef& ref, TrackRefColumn::Id column) const;

        std::string text;
        std::string upperText; // made once, not per row
        bool pinnedOnly;
    };

    TrackRef(const ReferenceCountedObjectPtr<TrackList>& trackList, const TrackPtr& track,
             const TrackMediaPtr& trackMedia);
    ~TrackRef() override;

    int64_t getTrackRefID() const override { return trackRefID.load(); }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override;
    ReferenceCountedObjectPtr<ITrack> getITrack() const override;
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override;
    int32_t getPos() const override { return pos.load(); }
    bool getPinned() const override { return pinned.load(); }
    bool getIsDuplicateInTrackList() const override { return duplicate.load(); }
    // Empty for a number TrackRefColumn does not list, and for the media's columns without a media.
    std::string getColumnString(TrackRefColumn::Id column) const override;
    // Appends what getColumnString gives, without a string of its own.
    void appendColumnString(TrackRefColumn::Id column, std::string& text) const;

    const ReferenceCountedObjectPtr<TrackList>& getTrackList() const { return trackList; }
    TrackPtr getTrack() const;
    TrackMediaPtr getTrackMedia() const;

    void setTrackRefID(int64_t id) { trackRefID.store(id); }
    void setTrack(const TrackPtr& newTrack);
    void setTrackMedia(const TrackMediaPtr& newMedia);
    void setPos(int32_t newPos) { pos.store(newPos); }
    void setIsDuplicateInTrackList(bool flag) { duplicate.store(flag); }
    // Also pins the media, which clears its deleted state.
    void setPinned(bool flag);

private:
    friend class TrackList;

    const ReferenceCountedObjectPtr<TrackList> trackList;
    mutable SpinLock pointerLock;
    TrackPtr track;
    TrackMediaPtr trackMedia;
    std::atomic<int64_t> trackRefID { 0 };
    std::atomic<int32_t> pos { 0 };
    std::atomic<bool> pinned { false };
    std::atomic<bool> duplicate { false };
    // The list that the reference is linked into, written under that list's lock; null while unlinked.
    // Lets any list tell at once whether a reference is one of its own.
    std::atomic<const TrackList*> linkedInto { nullptr };
};

} // namespace oc
