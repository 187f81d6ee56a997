#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <map>
#include <string>
#include <vector>

namespace oc
{

class OVTrackSource;
class TrackRef;

// The rows of one track list as a track table shows them: filtered, sorted by one column and with the
// playing row marked. Rows are built off the message thread and handed over in two steps: the listener
// is told to refresh, calls refreshEntries and then reads the rows. Everything runs on the message thread.
class ITrackView : public ReferenceCountedObject
{
public:
    class Item
    {
    public:
        virtual int getIndex() const = 0;
        virtual bool getIsPlaying() const = 0;
        virtual ReferenceCountedObjectPtr<ITrack> getITrack() const = 0;
        virtual ReferenceCountedObjectPtr<ITrackRef> getITrackRef() const = 0;

    protected:
        ~Item() = default;
    };

    class Listener
    {
    public:
        // New rows are pending; newOrder is true for a new list or a new ordering (a table drops its
        // selection), false when rows of the same list changed.
        virtual void onTrackViewRefresh(bool newOrder) = 0;
        // Redraw these rows of the current rows, in ascending order.
        virtual void onTrackViewUpdateRows(std::vector<int> rows) = 0;
        virtual void onTrackViewShowRow(int row) = 0;

    protected:
        ~Listener() = default;
    };

    ~ITrackView() override = default;

    // Call before the last reference goes: no library or mixer callback reaches the view afterwards.
    virtual void aboutToClose() = 0;
    virtual void setListener(Listener* listener) = 0;
    virtual void selectTrackList(ReferenceCountedObjectPtr<ITrackList> trackList) = 0;
    virtual ReferenceCountedObjectPtr<ITrackList> getTrackList() = 0;

    // Forwarded to the library with this view as the context; the answers go to the library's listeners.
    virtual void insertTracksAfterAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                  ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) = 0;
    virtual void appendTracksAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                             ReferenceCountedObjectPtr<OVTrackSource> source, bool move) = 0;
    virtual void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) = 0;
    virtual void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned) = 0;

    virtual int getEntryCount() = 0;
    // Valid while the rows it came from are the current ones.
    virtual Item* getEntry(int index) = 0;
    virtual Item* getEntry(unsigned long index) = 0;
    virtual std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs(const std::vector<int>& indexes) = 0;
    // -1 when the reference has no row.
    virtual int getIndexOf(ReferenceCountedObjectPtr<TrackRef> trackRef) = 0;
    // -1 when no row plays.
    virtual int getCurrentEntryIndex() = 0;

    // Columns: 0 list order, 1 title, 2 duration, 3 artist, 4 album, 5 station, 6 "title - artist",
    // 7 station homepage, 8 recording time.
    virtual void filterAndSort(std::string filterBy, bool pinnedOnly, int sortColumnId, bool ascending) = 0;
    virtual std::string getFilterBy() = 0;
    virtual bool getPinnedOnly() = 0;
    virtual int getSortColumnId() = 0;
    virtual bool getSortAscending() = 0;

    virtual void showEntry(ReferenceCountedObjectPtr<TrackRef> trackRef) = 0;
    // The playing row, else the last row.
    virtual void showCurrent() = 0;
    // The pending rows become the current ones; with nothing pending the current rows stay.
    virtual void refreshEntries() = 0;
    virtual std::vector<ReferenceCountedObjectPtr<ITrackRef>> getAllTrackRefs() = 0;
};

} // namespace oc
