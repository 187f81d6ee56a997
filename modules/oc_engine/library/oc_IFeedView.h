#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_Radio.h"

namespace oc
{

class OVPersonalRadio;

// The member stations of one personal radio, by station name, following the library's feed changes.
// It has no thread: everything runs on the message thread.
class IFeedView : public ReferenceCountedObject
{
public:
    class Item
    {
    public:
        virtual int getIndex() const = 0;
        virtual ReferenceCountedObjectPtr<Radio> getFeed() const = 0;

    protected:
        ~Item() = default;
    };

    class Listener
    {
    public:
        virtual void onFeedViewRefresh() = 0;
        virtual void onFeedViewAddFeed(ReferenceCountedObjectPtr<Radio> radio) = 0;
        virtual void onFeedViewRemoveFeed(ReferenceCountedObjectPtr<Radio> radio) = 0;
        // Never raised by this view.
        virtual void onFeedViewUpdateRow(int index) = 0;

    protected:
        ~Listener() = default;
    };

    ~IFeedView() override = default;

    // Call before the last reference goes.
    virtual void aboutToClose() = 0;
    virtual void setListener(Listener* listener) = 0;
    // May be null: then nothing is shown.
    virtual void selectPersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    virtual ReferenceCountedObjectPtr<OVPersonalRadio> getPersonalRadio() = 0;
    virtual int getEntryCount() = 0;
    // Valid until the next rebuild.
    virtual Item* getEntry(int index) = 0;
    virtual Item* getEntry(unsigned long index) = 0;
};

} // namespace oc
