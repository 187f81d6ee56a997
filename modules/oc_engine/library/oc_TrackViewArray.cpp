#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_engine/library/oc_TrackViewImp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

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

// A row and its sort key as an unsigned number: rows sort by key, equal keys in row order.
struct TrackViewKeyedRow
{
    uint64_t key = 0;
    uint32_t row = 0;
};

// Stable: a byte at a time from the lowest, skipping bytes every key shares.
void sortTrackViewKeyedRows(std::vector<TrackViewKeyedRow>& rows)
{
    std::vector<TrackViewKeyedRow> spare(rows.size());
    for (int shift = 0; shift < 64; shift += 8)
    {
        size_t counts[256] = {};
        for (const TrackViewKeyedRow& row : rows)
            ++counts[(row.key >> shift) & 0xFF];
        if (rows.empty() || counts[(rows.front().key >> shift) & 0xFF] == rows.size())
            continue;
        size_t next = 0;
        for (size_t& count : counts)
            next += std::exchange(count, next);
        for (const TrackViewKeyedRow& row : rows)
            spare[counts[(row.key >> shift) & 0xFF]++] = row;
        rows.swap(spare);
    }
}

// The first eight bytes, big-endian, zero-padded: ordered as the texts' bytes are, as far as they go.
uint64_t trackViewTextPrefix(const std::string& text)
{
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return prefix;
}

// Ordered as the numbers are by <.
uint64_t trackViewNumberKey(double number)
{
    if (number == 0.0)
        number = 0.0; // -0 equals 0
    uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return (bits & 0x8000000000000000ull) != 0 ? ~bits : bits | 0x8000000000000000ull;
}

// Rows of equal prefix, ordered by their whole texts; equal texts keep row order.
void orderTrackViewPrefixRuns(std::vector<TrackViewKeyedRow>& rows, const std::vector<std::string>& texts,
                              bool ascending)
{
    // std::string compares through char_traits<char>, which orders bytes as unsigned values, as the prefix does.
    const auto before = [&](const TrackViewKeyedRow& a, const TrackViewKeyedRow& b)
    {
        const int order = texts[a.row].compare(texts[b.row]);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return a.row < b.row;
    };
    for (auto run = rows.begin(); run != rows.end();)
    {
        const auto end = std::find_if(run, rows.end(), [&](const TrackViewKeyedRow& r) { return r.key != run->key; });
        if (end - run > 1)
            std::sort(run, end, before);
        run = end;
    }
}

// True when every row's key, and its text where the column has texts, is not before its predecessor's.
bool trackViewRowsInOrder(const std::vector<TrackViewKeyedRow>& rows, const std::vector<std::string>& texts,
                          bool ascending)
{
    for (size_t i = 1; i < rows.size(); ++i)
    {
        if (rows[i].key < rows[i - 1].key)
            return false;
        if (!texts.empty() && rows[i].key == rows[i - 1].key)
        {
            const int order = texts[i - 1].compare(texts[i]);
            if (ascending ? order > 0 : order < 0)
                return false;
        }
    }
    return true;
}

// The rows' order by the column: text columns by their bytes, durations and times by number; rows is the
// list order, which equal keys keep.
std::vector<uint32_t> trackViewOrder(const std::vector<TrackViewImp::ItemImp*>& rows, int sortColumnId, bool ascending)
{
    const bool numeric = sortColumnId == durationColumn || sortColumnId == recordingTimeColumn;
    std::vector<TrackViewKeyedRow> keyed(rows.size());
    std::vector<std::string> texts(numeric ? 0 : rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i)
    {
        const ITrackRef& ref = *rows[i]->getTrackRef();
        uint64_t key = 0;
        if (sortColumnId == durationColumn)
            key = trackViewNumberKey(durationKey(ref));
        else if (sortColumnId == recordingTimeColumn)
            key = trackViewNumberKey(recordingTimeKey(ref));
        else
        {
            texts[i] = ref.getColumnString(TrackRefColumn::Id(sortColumnId));
            key = trackViewTextPrefix(texts[i]);
        }
        keyed[i] = { ascending ? key : ~key, i };
    }
    std::vector<uint32_t> order(keyed.size());
    // A list kept in this order already (the all-tracks list is, by title) is what the stable sort would
    // give back unchanged: one look at neighbours instead of the sort.
    if (trackViewRowsInOrder(keyed, texts, ascending))
    {
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        return order;
    }
    sortTrackViewKeyedRows(keyed);
    if (!numeric)
        orderTrackViewPrefixRuns(keyed, texts, ascending);
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].row;
    return order;
}
} // namespace

int TrackViewImp::Array::indexOf(const ITrackRef* ref) const
{
    const auto found = std::lower_bound(indexByTrackRef.begin(), indexByTrackRef.end(), ref,
                                        [](const auto& entry, const ITrackRef* key) { return entry.first < key; });
    return found != indexByTrackRef.end() && found->first == ref ? found->second->getIndex() : -1;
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
        // Reserved once: the rows never move, so the pointers taken to them below stay valid.
        array->storage.reserve(state->trackRefs.size());
        for (TrackRef& ref : state->trackRefs)
            if (!filter(ref))
                array->storage.emplace_back(ReferenceCountedObjectPtr<TrackRef>(&ref), &ref == playing.get());
    }
    array->items.reserve(array->storage.size());
    for (ItemImp& item : array->storage)
        array->items.push_back(&item);

    if (sortColumnId != 0)
    {
        const std::vector<uint32_t> order = trackViewOrder(array->items, sortColumnId, ascending);
        for (size_t i = 0; i < order.size(); ++i)
            array->items[i] = &array->storage[order[i]];
    }

    std::vector<TrackViewKeyedRow> byReference(array->items.size());
    for (size_t i = 0; i < array->items.size(); ++i)
    {
        ItemImp* item = array->items[i];
        item->index = static_cast<int>(i);
        if (item->getIsPlaying())
            array->currentIndex = item->index;
        byReference[i] = { reinterpret_cast<uintptr_t>(static_cast<const ITrackRef*>(item->getTrackRef().get())),
                           static_cast<uint32_t>(i) };
    }
    sortTrackViewKeyedRows(byReference);
    array->indexByTrackRef.reserve(byReference.size());
    for (const TrackViewKeyedRow& entry : byReference)
        array->indexByTrackRef.emplace_back(reinterpret_cast<const ITrackRef*>(entry.key), array->items[entry.row]);
    return array;
}

} // namespace oc
