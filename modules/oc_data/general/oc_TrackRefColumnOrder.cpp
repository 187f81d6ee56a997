#include "oc_data/general/oc_TrackRefColumnOrder.h"

#include "oc_data/general/oc_TrackRef.h"

#include <algorithm>
#include <string>

namespace oc
{

namespace
{
// The first eight bytes, big-endian, zero-padded: ordered as the texts' bytes are, as far as they go.
uint64_t textPrefix(const std::string& text, size_t skip)
{
    uint64_t prefix = 0;
    for (size_t i = skip; i < skip + 8; ++i)
        prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return prefix;
}

// The bytes every text starts with: names made alike ("Artist 0…") would leave the prefix nothing to tell.
size_t sharedStart(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return 0;
    size_t shared = texts.front().size();
    for (const std::string& text : texts)
    {
        size_t i = 0;
        while (i < shared && i < text.size() && text[i] == texts.front()[i])
            ++i;
        shared = i;
        if (shared == 0)
            break;
    }
    return shared;
}
} // namespace

std::vector<TrackRef*> orderTrackRefsByColumnText(const std::vector<TrackRef*>& refs, TrackRefColumn::Id column)
{
    struct Keyed
    {
        uint64_t prefix;
        uint32_t row;
    };
    std::vector<std::string> texts(refs.size());
    for (size_t i = 0; i < refs.size(); ++i)
        texts[i] = refs[i]->getColumnString(column);
    const size_t skip = sharedStart(texts);
    std::vector<Keyed> keyed(refs.size());
    for (size_t i = 0; i < refs.size(); ++i)
        keyed[i] = { textPrefix(texts[i], skip), static_cast<uint32_t>(i) };
    // std::string compares through char_traits<char>, which orders bytes as unsigned values, as the prefix does.
    std::sort(keyed.begin(), keyed.end(),
              [&](const Keyed& a, const Keyed& b)
              {
                  if (a.prefix != b.prefix)
                      return a.prefix < b.prefix;
                  const int order = texts[a.row].compare(skip, std::string::npos, texts[b.row], skip);
                  return order != 0 ? order < 0 : a.row < b.row;
              });
    std::vector<TrackRef*> ordered(refs.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        ordered[i] = refs[keyed[i].row];
    return ordered;
}

bool isKeptColumn(TrackRefColumn::Id column)
{
    // The duration and the recording time change while a recording is written.
    switch (column)
    {
    case TrackRefColumn::title:
    case TrackRefColumn::artist:
    case TrackRefColumn::album:
    case TrackRefColumn::station:
    case TrackRefColumn::titleAndArtist:
    case TrackRefColumn::stationHomepage:
        return true;
    default:
        return false;
    }
}

} // namespace oc
