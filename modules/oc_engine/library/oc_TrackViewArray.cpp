#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_engine/library/oc_TrackViewImp.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace oc
{

namespace
{
constexpr int durationColumn = 2;
constexpr int recordingTimeColumn = 8;

// Ascending: a media still being written (or none) before every finished one.
double durationKey(const ITrackRef& ref)
{
    const ReferenceCountedObjectPtr<ITrackMedia> media = ref.getITrackMedia();
    if (media == nullptr || !media->getWritingHasFinished())
        return -1.0;
    return media->getLengthInSeconds();
}

// A reference without media counts as the earliest.
double recordingTimeKey(const ITrackRef& ref)
{
    const ReferenceCountedObjectPtr<ITrackMedia> media = ref.getITrackMedia();
    if (media == nullptr)
        return std::numeric_limits<double>::lowest();
    return static_cast<double>(media->getCreated().toMilliseconds());
}
} // namespace

TrackViewImp::Array::~Array()
{
    for (ItemImp* item : items)
        delete item;
}

int TrackViewImp::Array::indexOf(const ITrackRef* ref) const
{
    const auto found = indexByTrackRef.find(ref);
    return found != indexByTrackRef.end() ? found->second->getIndex() : -1;
}

TrackViewImp::Array::Compare::Compare(int sortColumnId, bool ascending)
    : numeric(sortColumnId == durationColumn || sortColumnId == recordingTimeColumn), ascending(ascending)
{
}

TrackViewImp::Array::SortKey TrackViewImp::Array::Compare::keyOf(const ITrackRef& ref, int sortColumnId)
{
    SortKey key;
    if (sortColumnId == durationColumn)
        key.number = durationKey(ref);
    else if (sortColumnId == recordingTimeColumn)
        key.number = recordingTimeKey(ref);
    else
        key.text = ref.getColumnString(sortColumnId);
    return key;
}

bool TrackViewImp::Array::Compare::operator()(const SortKey& a, const SortKey& b) const
{
    const SortKey& left = ascending ? a : b;
    const SortKey& right = ascending ? b : a;
    // std::string compares through char_traits<char>, which orders bytes as unsigned values.
    return numeric ? left.number < right.number : left.text < right.text;
}

TrackViewImp::ArrayPtr TrackViewImp::createArray(const ReferenceCountedObjectPtr<TrackList>& trackList,
                                                 const std::string& filterBy, bool pinnedOnly, int sortColumnId,
                                                 bool ascending,
                                                 const ReferenceCountedObjectPtr<ITrackRef>& currentTrackRef)
{
    ArrayPtr array(new Array(trackList.get()));
    if (trackList == nullptr)
        return array;

    ReferenceCountedObjectPtr<ITrackRef> playing = currentTrackRef;
    if (playing == nullptr)
    {
        const ReferenceCountedObjectPtr<OVTrackSource> owner = trackList->getOwner();
        if (owner != nullptr && !owner->isRadioStation())
            playing = trackList->getCurrentITrackRef();
    }

    const TrackRef::Filter filter(filterBy, pinnedOnly);
    {
        TrackList::SharedState::ReadAccess state(trackList->getState());
        array->items.reserve(state->trackRefs.size());
        for (TrackRef& ref : state->trackRefs)
        {
            if (filter(ref))
                continue;
            auto* item = new ItemImp(ReferenceCountedObjectPtr<TrackRef>(&ref), &ref == playing.get());
            array->items.push_back(item);
            array->indexByTrackRef.emplace(&ref, item);
        }
    }

    if (sortColumnId != 0)
    {
        // One key per row; sorting positions moves nothing but integers.
        std::vector<Array::SortKey> keys;
        keys.reserve(array->items.size());
        for (ItemImp* item : array->items)
            keys.push_back(Array::Compare::keyOf(*item->getTrackRef(), sortColumnId));
        std::vector<uint32_t> order(keys.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const Array::Compare compare(sortColumnId, ascending);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(keys[a], keys[b]); });
        std::vector<ItemImp*> sorted;
        sorted.reserve(order.size());
        for (uint32_t position : order)
            sorted.push_back(array->items[position]);
        array->items.swap(sorted);
    }

    for (size_t i = 0; i < array->items.size(); ++i)
    {
        ItemImp* item = array->items[i];
        item->index = static_cast<int>(i);
        if (item->getIsPlaying())
            array->currentIndex = item->index;
    }
    return array;
}

} // namespace oc
