/*
 * Keeps a name-sorted list of one personal radio's stations and reports changes to a single
 * listener. Selecting a radio, or a library event about the selected one, builds a whole new Array
 * from the radio's current feeds instead of editing the old rows. The new array is in place before
 * the listener is called, so a listener that reads entries inside its callback sees the new rows.
 */
#include "oc_engine/library/oc_FeedViewImp.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"

#include <algorithm>
#include <string>
#include <utility>

namespace oc
{

ReferenceCountedObjectPtr<FeedView> FeedView::New(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<ILibrary> library)
{
    return new FeedViewImp(guiQueue, std::move(library));
}

FeedViewImp::Array::Array(ReferenceCountedObjectPtr<OVPersonalRadio> radio, ReferenceCountedObjectPtr<ILibrary> lib)
    : personalRadio(std::move(radio)), library(std::move(lib))
{
    // Copied under the personal radio's lock, sorted after it is released.
    const std::vector<ReferenceCountedObjectPtr<Radio>> feeds = personalRadio->getFeeds();
    // Each name is read once, so the sort compares fixed copies even if a station is renamed
    // meanwhile.
    std::vector<std::pair<std::string, ItemImp*>> named;
    named.reserve(feeds.size());
    // A null feed still gets a row, under an empty name that sorts first: "alpha", "Zulu" and a
    // null feed give null 0, "Zulu" 1, "alpha" 2.
    for (const auto& feed : feeds)
        named.emplace_back(feed != nullptr ? feed->getName() : std::string(), new ItemImp(feed));
    // Byte-wise: upper-case initials before lower-case ones, no locale.
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items.reserve(named.size());
    for (auto& [name, item] : named)
    {
        item->index = static_cast<int>(items.size());
        items.push_back(item);
    }
}

FeedViewImp::Array::~Array()
{
    for (ItemImp* item : items)
        delete item;
}

FeedViewImp::FeedViewImp(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<ILibrary> library)
    : guiQueue(guiQueue), library(std::move(library))
{
    // The parameter of the same name was moved from above, so the member must be reached through
    // this.
    this->library->addListener(this, guiQueue);
    registered = true;
}

FeedViewImp::~FeedViewImp()
{
    // An owner that skipped aboutToClose must not leave the library with a dangling listener.
    if (registered)
        library->removeListener(this);
}

void FeedViewImp::aboutToClose()
{
    if (registered)
    {
        // Removal comes before the flush, so the library has stopped posting to this view by then;
        // a second call only flushes.
        library->removeListener(this);
        registered = false;
    }
    guiQueue.flush();
}

void FeedViewImp::setListener(IFeedView::Listener* newListener)
{
    listener = newListener;
    if (listener != nullptr)
        listener->onFeedViewRefresh();
}

void FeedViewImp::selectPersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio> newPersonalRadio)
{
    if (newPersonalRadio == personalRadio)
        return;
    personalRadio = std::move(newPersonalRadio);
    array = nullptr;
    if (personalRadio != nullptr)
        rebuild();
    if (listener != nullptr)
        listener->onFeedViewRefresh();
}

int FeedViewImp::getEntryCount()
{
    return array != nullptr ? static_cast<int>(array->getItems().size()) : 0;
}

IFeedView::Item* FeedViewImp::getEntry(int index)
{
    // Needs a selected radio and an index from 0 to getEntryCount() - 1.
    return array->getItems()[static_cast<size_t>(index)];
}

IFeedView::Item* FeedViewImp::getEntry(unsigned long index)
{
    return getEntry(static_cast<int>(index));
}

void FeedViewImp::rebuild()
{
    array = new Array(personalRadio, library);
}

void FeedViewImp::onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    // Lets go of the radio before the library removes it; the listener then gets a refresh with no
    // entries.
    if (personalRadio != nullptr && source.get() == personalRadio.get())
        selectPersonalRadio(nullptr);
}

void FeedViewImp::onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> changed, ReferenceCountedObjectPtr<Radio> radio)
{
    if (personalRadio == nullptr || changed != personalRadio)
        return;
    // Rereads all feeds, so the rows can already include changes whose events are still queued.
    rebuild();
    if (listener != nullptr)
        listener->onFeedViewAddFeed(radio);
}

void FeedViewImp::onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> changed,
                                      ReferenceCountedObjectPtr<Radio> radio)
{
    if (array == nullptr || changed != personalRadio)
        return;
    rebuild();
    if (listener != nullptr)
        listener->onFeedViewRemoveFeed(radio);
}

} // namespace oc
