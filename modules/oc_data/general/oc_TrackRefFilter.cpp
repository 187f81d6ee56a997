/*
 * Decides which references a filter hides: a row stays only when it passes the pin test and any
 * text given occurs, regardless of case, in its title, artist or station.
 */
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_TrackRef.h"

namespace oc
{

TrackRef::Filter::Filter(const std::string& text, bool pinnedOnly)
    : text(text), upperText(text), pinnedOnly(pinnedOnly)
{
    StringUtils::ToUpperCase(upperText);
}

bool TrackRef::Filter::operator()(const ITrackRef& ref) const
{
    // True means filtered out, so an unpinned row goes before its text is looked at.
    if (pinnedOnly && !ref.getPinned())
        return true;
    if (text.empty())
        return false;
    return !(matchesColumn(ref, TrackRefColumn::title) || matchesColumn(ref, TrackRefColumn::artist) ||
             matchesColumn(ref, TrackRefColumn::station));
}

bool TrackRef::Filter::matchesColumn(const ITrackRef& ref, TrackRefColumn::Id column) const
{
    std::string value = ref.getColumnString(column);
    return StringUtils::Contains(StringUtils::ToUpperCase(value), upperText);
}

} // namespace oc
