/*
 * Declares the feed view as both a row source for a GUI and a library listener. The rows live in
 * an Array that is replaced as a whole, and they die with it, so a row pointer must not be kept
 * across a change of radio or feeds. The view registers itself by plain pointer, which is why it
 * tracks whether it still has to unregister.
 */
#pragma once

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_engine/library/oc_FeedView.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <vector>

namespace oc
{

class FeedViewImp final : public FeedView, public ILibrary::Listener
{
public:
    class ItemImp final : public IFeedView::Item
    {
    public:
        explicit ItemImp(ReferenceCountedObjectPtr<Radio> feed) : feed(std::move(feed)) {}

        int getIndex() const override { return index; }
        ReferenceCountedObjectPtr<Radio> getFeed() const override { return feed; }

    private:
        // Lets Array, nested in the friend class, set the index once sorting has fixed the row's
        // position.
        friend class FeedViewImp;

        int index = 0;
        const ReferenceCountedObjectPtr<Radio> feed;
    };

    // A snapshot of one personal radio's feeds, sorted by station name byte-wise, each row's index its
    // position.
    class Array final : public ReferenceCountedObject
    {
    public:
        Array(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio, ReferenceCountedObjectPtr<ILibrary> library);
        ~Array() override;
        // The destructor deletes the rows, so a copy would delete them a second time.
        Array(const Array&) = delete;
        Array& operator=(const Array&) = delete;

        const std::vector<ItemImp*>& getItems() const { return items; }

    private:
        const ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
        const ReferenceCountedObjectPtr<ILibrary> library;
        std::vector<ItemImp*> items; // owned
    };

    FeedViewImp(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<ILibrary> library);
    ~FeedViewImp() override;

    void aboutToClose() override;
    void setListener(IFeedView::Listener* listener) override;
    void selectPersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    ReferenceCountedObjectPtr<OVPersonalRadio> getPersonalRadio() override { return personalRadio; }
    int getEntryCount() override;
    IFeedView::Item* getEntry(int index) override;
    IFeedView::Item* getEntry(unsigned long index) override;

    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                          ReferenceCountedObjectPtr<Radio> radio) override;
    void onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                             ReferenceCountedObjectPtr<Radio> radio) override;

private:
    void rebuild();

    // Held by reference: the queue must still exist when aboutToClose flushes it.
    OCGuiCallQueue& guiQueue;
    const ReferenceCountedObjectPtr<ILibrary> library;
    // Not owned; null while nobody listens, and checked before each callback.
    IFeedView::Listener* listener = nullptr;
    // Null when no personal radio is selected, which getEntryCount reports as 0.
    ReferenceCountedObjectPtr<Array> array;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    // True from construction until aboutToClose, so that the destructor does not unregister again.
    bool registered = false;
};

} // namespace oc
