#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace oc
{

class OVPersonalRadio;
class OVTrackSource;
class Radio;
class TrackList;

// The node list that navigation, selection and browse lists read: the children and grandchildren of one
// node as rows with ready-made display fields. Selecting a row prepares its node on the view's own worker
// and reports the outcome on the GUI queue. Every operation runs on the GUI thread.
class IOVListView : public ReferenceCountedObject
{
public:
    // One row. Owned by the view; valid until the rows are next rebuilt or the view goes.
    class Entry
    {
    public:
        virtual bool isSection() const = 0;
        virtual ReferenceCountedObjectPtr<IOVNode> getIOVNode() const = 0;
        virtual std::string getName() const = 0;
        virtual std::string getIcon() const = 0;
        virtual std::string getTypeIcon() const = 0;
        virtual std::string getTypeCaption() const = 0;
        virtual std::string getFormat() const = 0;
        virtual std::string getGenre() const = 0;
        virtual std::string getDescription1() const = 0;
        virtual std::string getDescription2() const = 0;
        virtual bool getIsDisabled() const = 0;
        virtual bool getIsFavorite() const = 0;
        virtual bool getShowIcon() const = 0;
        virtual bool getShowTypeIcon() const = 0;
        virtual bool getShowFavoriteButton() const = 0;
        virtual bool getShowPlayButton() const = 0;
        virtual bool getShowDisclosureButton() const = 0;
        virtual bool getIndent() const = 0;
        virtual int getHeight() const = 0;

    protected:
        ~Entry() = default;
    };

    // Called synchronously on the GUI thread, the last added listener first.
    class Listener
    {
    public:
        virtual void onOVListViewRefresh() {}
        virtual void onOVListViewUpdateRow(int index) {}
        virtual void onOVListViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node) {}
        // The answer to a preparation; tell answers apart by the request node.
        virtual void onOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> request,
                                                 ReferenceCountedObjectPtr<IOVNode> result)
        {
        }
        virtual void onOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string message) {}
        virtual void onOVListViewTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                                     ReferenceCountedObjectPtr<OVTrackSource> source,
                                                     ReferenceCountedObjectPtr<TrackList> trackList)
        {
        }
        // A newer selection replaced this one before it was prepared.
        virtual void onOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node) {}
        virtual void onOVListViewTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                                      ReferenceCountedObjectPtr<OVTrackSource> source)
        {
        }

    protected:
        ~Listener() = default;
    };

    ~IOVListView() override = default;

    // Unregisters from the library and the stream manager and runs what waits in the GUI queue. Call it
    // before releasing the last reference.
    virtual void aboutToClose() = 0;
    // A new listener is refreshed at once (that one only); null is ignored, a second add only refreshes.
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    virtual ReferenceCountedObjectPtr<IOVNode> getIOVNode() const = 0;
    // Lists the node instead, clears the selection and refreshes.
    virtual void setNode(ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual ReferenceCountedObjectPtr<IOVNode> getSelectedNode() const = 0;
    virtual size_t getEntryCount() const = 0;
    virtual Entry* getEntry(int index) const = 0;
    virtual Entry* getEntry(unsigned long index) const = 0;
    // The node of the last row whose data has that kind; null when none.
    virtual ReferenceCountedObjectPtr<IOVNode> getChildIOVNodeByKind(int kind) const = 0;
    // The list picks an item rather than navigating.
    virtual bool getUsesSelectionMode() const = 0;
    // Tells the listeners at once, then prepares the node on the worker (null prepares nothing).
    virtual void selectNode(ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void toggleFavorite(ReferenceCountedObjectPtr<IOVNodeData> data) = 0;
    virtual void removeEntries(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) = 0;
    virtual void deleteEntries(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) = 0;
    virtual void addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                                 ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    virtual void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                                 ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    virtual void deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // The row of the node (by identity); -1 when it has none.
    virtual int findIndexOfNode(ReferenceCountedObjectPtr<IOVNode> node) const = 0;
};

} // namespace oc
