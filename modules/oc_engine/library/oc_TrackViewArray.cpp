#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_engine/library/oc_TrackViewImp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oc
{

namespace
{
bool isNumericColumn(int sortColumnId)
{
    return sortColumnId == TrackRefColumn::duration || sortColumnId == TrackRefColumn::created;
}

// The texts of one column of the rows, one after the other in one block: one allocation for them all.
class TrackViewColumnTexts
{
public:
    void reserve(size_t rows)
    {
        ends.reserve(rows);
        bytes.reserve(rows * 24);
    }
    void append(const TrackRef& ref, TrackRefColumn::Id column)
    {
        ref.appendColumnString(column, bytes);
        ends.push_back(bytes.size());
    }
    bool empty() const { return ends.empty(); }
    std::string_view operator[](size_t row) const
    {
        const size_t start = row == 0 ? 0 : ends[row - 1];
        return { bytes.data() + start, ends[row] - start };
    }

private:
    std::string bytes;
    std::vector<size_t> ends;
};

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

bool trackViewKeysInOrder(const std::vector<TrackViewKeyedRow>& rows)
{
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].key < rows[i - 1].key)
            return false;
    return true;
}

// Stable: a byte at a time from the lowest, skipping bytes every key shares. The counts of all eight bytes
// are taken in one read of the rows.
void sortTrackViewKeyedRows(std::vector<TrackViewKeyedRow>& rows)
{
    if (trackViewKeysInOrder(rows))
        return;
    size_t counts[8][256] = {};
    for (const TrackViewKeyedRow& row : rows)
        for (int byte = 0; byte < 8; ++byte)
            ++counts[byte][(row.key >> (8 * byte)) & 0xFF];
    std::vector<TrackViewKeyedRow> spare(rows.size());
    for (int byte = 0; byte < 8; ++byte)
    {
        const int shift = 8 * byte;
        if (counts[byte][(rows.front().key >> shift) & 0xFF] == rows.size())
            continue;
        size_t next = 0;
        for (size_t& count : counts[byte])
            next += std::exchange(count, next);
        for (const TrackViewKeyedRow& row : rows)
            spare[counts[byte][(row.key >> shift) & 0xFF]++] = row;
        rows.swap(spare);
    }
}

// Eight bytes from `from`, big-endian, zero-padded: ordered as the texts' bytes are, as far as they go.
uint64_t trackViewTextPrefix(std::string_view text, size_t from = 0)
{
    uint64_t prefix = 0;
    for (size_t i = from; i < from + 8; ++i)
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

// Rows of equal prefix, ordered by their whole texts; equal texts keep row order. nextBytes holds each row's
// bytes 8 to 15 (trackViewTextPrefix from 8), so that most comparisons are of two numbers.
void orderTrackViewPrefixRuns(std::vector<TrackViewKeyedRow>& rows, const TrackViewColumnTexts& texts,
                              const std::vector<uint64_t>& nextBytes, bool ascending)
{
    // string_view compares through char_traits<char>, which orders bytes as unsigned values, as the prefix does.
    const auto before = [&](const TrackViewKeyedRow& a, const TrackViewKeyedRow& b)
    {
        if (nextBytes[a.row] != nextBytes[b.row])
            return ascending ? nextBytes[a.row] < nextBytes[b.row] : nextBytes[a.row] > nextBytes[b.row];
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
bool trackViewRowsInOrder(const std::vector<TrackViewKeyedRow>& rows, const TrackViewColumnTexts& texts, bool ascending)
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

// The rows' order by the column: text columns by their bytes (the rows' texts are given), durations and times
// by number; rows is the list order, which equal keys keep.
std::vector<uint32_t> trackViewOrder(const std::vector<TrackViewImp::ItemImp*>& rows, int sortColumnId, bool ascending,
                                     const TrackViewColumnTexts& texts)
{
    const bool numeric = isNumericColumn(sortColumnId);
    std::vector<TrackViewKeyedRow> keyed(rows.size());
    // Taken here, in row order, rather than at random in the runs of equal keys.
    std::vector<uint64_t> nextBytes(numeric ? 0 : rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i)
    {
        uint64_t key = 0;
        if (sortColumnId == TrackRefColumn::duration)
            key = trackViewNumberKey(durationKey(*rows[i]->getTrackRef()));
        else if (sortColumnId == TrackRefColumn::created)
            key = trackViewNumberKey(recordingTimeKey(*rows[i]->getTrackRef()));
        else
        {
            key = trackViewTextPrefix(texts[i]);
            nextBytes[i] = trackViewTextPrefix(texts[i], 8);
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
        orderTrackViewPrefixRuns(keyed, texts, nextBytes, ascending);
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
    const bool byText = sortColumnId != TrackRefColumn::listOrder && !isNumericColumn(sortColumnId);
    TrackViewColumnTexts texts;
    {
        TrackList::SharedState::ReadAccess state(trackList->getState());
        // Reserved once: the rows never move, so the pointers taken to them below stay valid.
        array->storage.reserve(state->trackRefs.size());
        if (byText)
            texts.reserve(state->trackRefs.size());
        // The sort texts are read in the same walk: each reference is visited once.
        for (TrackRef& ref : state->trackRefs)
            if (!filter(ref))
            {
                array->storage.emplace_back(ReferenceCountedObjectPtr<TrackRef>(&ref), &ref == playing.get());
                if (byText)
                    texts.append(ref, TrackRefColumn::Id(sortColumnId));
            }
    }
    const size_t count = array->storage.size();
    // rowOf[storage row] = its row in the view.
    std::vector<uint32_t> rowOf(count);
    array->items.resize(count);
    if (sortColumnId != TrackRefColumn::listOrder)
    {
        std::vector<ItemImp*> listOrder(count);
        for (size_t i = 0; i < count; ++i)
            listOrder[i] = &array->storage[i];
        const std::vector<uint32_t> order = trackViewOrder(listOrder, sortColumnId, ascending, texts);
        for (uint32_t i = 0; i < count; ++i)
        {
            array->items[i] = &array->storage[order[i]];
            rowOf[order[i]] = i;
        }
    }
    else
        for (uint32_t i = 0; i < count; ++i)
        {
            array->items[i] = &array->storage[i];
            rowOf[i] = i;
        }

    // Numbered in the order of the storage, which a walk in row order would visit at random.
    std::vector<TrackViewKeyedRow> byReference(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ItemImp& item = array->storage[i];
        item.index = static_cast<int>(rowOf[i]);
        if (item.getIsPlaying())
            array->currentIndex = item.index;
        byReference[i] = { reinterpret_cast<uintptr_t>(static_cast<const ITrackRef*>(item.getTrackRef().get())), i };
    }
    sortTrackViewKeyedRows(byReference);
    array->indexByTrackRef.reserve(count);
    for (const TrackViewKeyedRow& entry : byReference)
        array->indexByTrackRef.emplace_back(reinterpret_cast<const ITrackRef*>(entry.key), &array->storage[entry.row]);
    return array;
}

} // namespace oc
