#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_TrackRef.h"

namespace oc
{

namespace
{
constexpr int titleColumn = 1;
constexpr int artistColumn = 3;
constexpr int stationColumn = 5;
} // namespace

TrackRef::Filter::Filter(const std::string& text, bool pinnedOnly)
    : text(text), upperText(text), pinnedOnly(pinnedOnly)
{
    StringUtils::ToUpperCase(upperText);
}

bool TrackRef::Filter::operator()(const ITrackRef& ref) const
{
    if (pinnedOnly && !ref.getPinned())
        return true;
    if (text.empty())
        return false;
    return !(matchesColumn(ref, titleColumn) || matchesColumn(ref, artistColumn) || matchesColumn(ref, stationColumn));
}

bool TrackRef::Filter::matchesColumn(const ITrackRef& ref, int column) const
{
    std::string value = ref.getColumnString(column);
    return StringUtils::Contains(StringUtils::ToUpperCase(value), upperText);
}

} // namespace oc
