#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

// All tracks as an index: the references that pass the filter, sorted by one track column and grouped
// under the upper-cased first letter of that column, with the references whose text starts with no
// letter and those with no text in up to two trailing sections titled "#". Sections are built off the
// message thread; the listener is told to refresh, calls refreshSections and reads them. Everything runs
// on the message thread.
class ISectionedTrackView : public ReferenceCountedObject
{
public:
    struct Section
    {
        std::string title;
        std::vector<ReferenceCountedObjectPtr<ITrackRef>> trackRefs;
    };

    struct Position
    {
        uint64_t section = 0;
        uint64_t row = 0;
    };

    class Listener
    {
    public:
        virtual void onSectionedTrackViewRefresh() = 0;

    protected:
        ~Listener() = default;
    };

    ~ISectionedTrackView() override = default;

    // Starts the worker (once), registers with the library and the mixer and asks for the all-tracks list.
    virtual void aboutToOpen() = 0;
    // With stopWorker the view is closed for good; without, it can be opened again and keeps its sections.
    virtual void aboutToClose(bool stopWorker) = 0;
    virtual void setListener(Listener* listener) = 0;
    virtual unsigned long getNumberOfSections() = 0;
    // Valid until the next refreshSections.
    virtual const Section& getSection(unsigned long index) = 0;
    virtual unsigned long getNumberOfRows(unsigned long section) = 0;
    virtual ReferenceCountedObjectPtr<ITrackRef> getItem(unsigned long section, unsigned long row) = 0;
    // False, leaving position alone, when the reference has no row.
    virtual bool getPosition(ReferenceCountedObjectPtr<ITrackRef> trackRef, Position& position) = 0;
    // Columns of the track: 0 album (list order), 1 artist, 2 title, 3 "title - artist".
    virtual void filterAndSort(std::string filterBy, bool pinnedOnly, int sortColumnId, bool ascending) = 0;
    virtual std::string getFilterBy() = 0;
    virtual bool getPinnedOnly() = 0;
    virtual int getSortColumnId() = 0;
    virtual bool getSortAscending() = 0;
    // The pending sections become the current ones; with nothing pending the current ones stay.
    virtual void refreshSections() = 0;
};

} // namespace oc
