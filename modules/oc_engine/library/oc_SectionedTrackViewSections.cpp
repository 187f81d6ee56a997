/*
 * Turns a track list into sections headed by the first letter of the sorted column's text.
 * buildSections collects the references that pass the filter under the list's read lock, computes
 * their keys after releasing it, sorts an array of indexes and then walks it once, closing a
 * section whenever the initial changes. References without a leading ASCII letter are set aside
 * and follow at the end. The position index is filled as each section is added, so both describe
 * the same layout.
 */
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_SectionedTrackViewImpl.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace oc
{

namespace
{
const char* const noLetterTitle = "#";

// Bytes of 128 and above never count as letters, whatever the locale.
bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The same as StringUtils::ToUpperCase, which also maps the German umlauts; most titles are plain ASCII and
// take the short way.
std::string upperCased(const std::string& text)
{
    std::string upper = text;
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    return StringUtils::ToUpperCase(upper);
}

struct KeyedRef
{
    SectionedTrackViewImpl::Compare::Key key;
    ReferenceCountedObjectPtr<ITrackRef> ref;
};

// Collects one group into a section titled title, recording each reference's position.
void appendSection(std::vector<ISectionedTrackView::Section>& sections,
                   SectionedTrackViewImpl::Positions& positions, std::string title,
                   std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
{
    // Empty groups leave no section. The walk relies on it: its first letter change closes a run
    // that has nothing in it yet.
    if (refs.empty())
        return;
    const uint64_t sectionIndex = sections.size();
    // Positions are noted before refs is moved into the section. Should an ID occur twice, the
    // later row replaces the earlier one.
    for (size_t row = 0; row < refs.size(); ++row)
        positions[refs[row]->getTrackRefID()] = { sectionIndex, row };
    sections.push_back({ std::move(title), std::move(refs) });
}
} // namespace

std::string SectionedTrackViewImpl::Compare::columnKey(const ITrackRef& ref, int sortColumnId)
{
    // A reference without a track gets an empty text and so lands in the last group.
    const ReferenceCountedObjectPtr<ITrack> track = ref.getITrack();
    std::string text = track != nullptr ? track->getColumnString(TrackColumn::Id(sortColumnId)) : std::string();
    return StringUtils::Trim(text);
}

bool SectionedTrackViewImpl::Compare::operator()(const Key& a, const Key& b) const
{
    // Descending order swaps the operands instead of negating the result, which keeps equal keys
    // equal. Ascending, "Abba" comes before "abba": both have "ABBA" as upper, and then "A" (65)
    // is below "a" (97).
    const Key& left = ascending ? a : b;
    const Key& right = ascending ? b : a;
    if (left.upper != right.upper)
        return left.upper < right.upper;
    return left.text < right.text;
}

SectionedTrackViewImpl::Built SectionedTrackViewImpl::buildSections(const ReferenceCountedObjectPtr<TrackList>& list,
                                                                    const std::string& filterBy, bool pinnedOnly,
                                                                    int sortColumnId, bool ascending)
{
    std::vector<KeyedRef> keyed;
    if (list != nullptr)
    {
        // The filter returns true for a reference to leave out. The read lock ends with this
        // block; the counted pointers in keyed keep the references alive for the work after it.
        const TrackRef::Filter filter(filterBy, pinnedOnly);
        TrackList::SharedState::ReadAccess state(list->getState());
        keyed.reserve(state->trackRefs.size());
        for (TrackRef& ref : state->trackRefs)
            if (!filter(ref))
                keyed.push_back({ {}, ReferenceCountedObjectPtr<ITrackRef>(&ref) });
    }
    for (KeyedRef& entry : keyed)
    {
        entry.key.text = Compare::columnKey(*entry.ref, sortColumnId);
        entry.key.upper = upperCased(entry.key.text);
    }
    // Sorting positions moves nothing but integers.
    std::vector<uint32_t> order(keyed.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Column 0 skips the sort, and then a letter can head several sections: "Abba", "Beck", "Air"
    // give A, B, A.
    if (sortColumnId != 0)
    {
        const Compare compare(ascending);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(keyed[a].key, keyed[b].key); });
    }

    auto sections = std::make_shared<Sections>();
    auto positions = std::make_shared<Positions>();
    positions->reserve(keyed.size());
    std::string letter;
    char lastInitialByte = 0;
    std::string lastInitial;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> run;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> noLetter;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> noText;
    for (uint32_t position : order)
    {
        KeyedRef& entry = keyed[position];
        const std::string& key = entry.key.text;
        if (key.empty())
        {
            noText.push_back(std::move(entry.ref));
            continue;
        }
        // Digits, signs and letters outside ASCII go here. They do not end the current run, so
        // letters on both sides of such an entry still share a section.
        if (!isAsciiLetter(key[0]))
        {
            noLetter.push_back(std::move(entry.ref));
            continue;
        }
        // Upper-cased only when the first byte changes: runs of one letter are the rule.
        if (key[0] != lastInitialByte)
        {
            lastInitialByte = key[0];
            lastInitial.assign(1, key[0]);
            StringUtils::ToUpperCase(lastInitial);
        }
        const std::string& initial = lastInitial;
        if (initial != letter)
        {
            appendSection(*sections, *positions, letter, std::move(run));
            run.clear();
            letter = initial;
        }
        run.push_back(std::move(entry.ref));
    }
    appendSection(*sections, *positions, letter, std::move(run));
    // Both groups come last in either sort direction and carry the same title, yet stay separate
    // sections. Ascending, "Beck", "99", "" and "Abba" give A with Abba, B with Beck, "#" with 99
    // and a second "#" with the empty text.
    appendSection(*sections, *positions, noLetterTitle, std::move(noLetter));
    appendSection(*sections, *positions, noLetterTitle, std::move(noText));
    return { std::move(sections), std::move(positions) };
}

} // namespace oc
