/*
 * Describes which radio stations to list: a minimum bitrate, a genre, a sort field and a flag for
 * the user's own stations. The flag and the sort field decide the name, while bitrate and genre
 * make up the filter description and the filter state. Switching to the user's own stations,
 * directly or by copying such a lookup, puts the other settings back to their defaults. Only
 * resetFilters notifies the listeners.
 */
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

namespace
{
const char* const stationsPath = "/api/stations/get";
}

RadioStationsLookup::RadioStationsLookup(const std::string& name, const std::string& icon,
                                         const std::string& tooltip, const std::string& accessibilityLabel)
    : BrowseDetailsLookup(NodeKind::radioStationsLookup, stationsPath, name, icon, tooltip, accessibilityLabel)
{
}

RadioStationsLookup::RadioStationsLookup(const rapidjson::Value& json)
    : BrowseDetailsLookup(NodeKind::radioStationsLookup, stationsPath, json)
{
}

ReferenceCountedObjectPtr<RadioStationsLookup> RadioStationsLookup::New(const std::string& name,
                                                                        const std::string& icon,
                                                                        const std::string& tooltip,
                                                                        const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<RadioStationsLookup>(
        new RadioStationsLookup(name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<RadioStationsLookup> RadioStationsLookup::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<RadioStationsLookup>(new RadioStationsLookup(json));
}

// The other lookup must not be null. The name passed on is its computed one, but getName of the
// new object ignores it and derives the name again from the copied state.
ReferenceCountedObjectPtr<RadioStationsLookup> RadioStationsLookup::New(
    const ReferenceCountedObjectPtr<RadioStationsLookup>& other)
{
    auto lookup = New(other->getName(), other->getIcon(), other->getTooltip(), other->getAccessibilityLabel());
    lookup->copy(ReferenceCountedObjectPtr<IOVNodeData>(other.get()));
    return lookup;
}

void RadioStationsLookup::initDefaults()
{
    BrowseDetailsLookup::initDefaults();
    setFilterText(std::string());
    // Together with the cleared flag below, sort field 0 makes getName return "Popular Radios"
    // after a reset.
    setSortBy(0);
    setSortOrder(1);
    setMinimumBitrate(0);
    setGenreID(0);
    setStartIndex(0);
    yourRadioStations = false;
    if (getIcon().empty())
        setIcon(StringUtils::GetImageName("RadioStations"));
    if (getTooltip().empty())
        setTooltip(Resources::Translate("Radio Stations Desc"));
}

void RadioStationsLookup::copy(const ReferenceCountedObjectPtr<IOVNodeData>& other)
{
    BrowseDetailsLookup::copy(other);
    const auto* source = dynamic_cast<const RadioStationsLookup*>(other.get());
    // A source of another class gives only what the base copy takes over; the flag here then keeps
    // its value.
    if (source == nullptr)
        return;
    // A copy of a lookup for the user's own stations does not keep the filter text, bitrate,
    // genre, sorting or start index just copied: all go back to the defaults.
    if (source->yourRadioStations)
        initDefaults();
    // Must follow initDefaults, which clears the flag.
    yourRadioStations = source->yourRadioStations;
}

std::string RadioStationsLookup::getName() const
{
    // The flag wins over the sort field, which matters only for the general list.
    if (yourRadioStations)
        return Resources::Translate("Your Radio Stations");
    switch (getSortBy())
    {
    case 0:
        return Resources::Translate("Popular Radios");
    case 1:
        return Resources::Translate("Recommended Radios");
    case 2:
        return Resources::Translate("New Radios");
    default:
        return Resources::Translate("Radios");
    }
}

// Joins a bitrate part and a genre part, with 0 meaning no limit. With untranslated texts, bitrate
// 128 and a genre named Jazz give ">= 128 kbps, Jazz only"; with both at 0 the result is "all
// Bitrates, all Genres".
std::string RadioStationsLookup::getFilterDescription() const
{
    std::string text;
    if (getMinimumBitrate() != 0)
        text = ">= " + std::to_string(getMinimumBitrate()) + " kbps, ";
    else
        text = Resources::Translate("all Bitrates") + ", ";
    if (getGenreID() != 0)
    {
        // The placeholder is replaced after translation, so each language can put the genre name
        // where its grammar needs it.
        std::string genreText = Resources::Translate("{genre} only");
        text += StringUtils::ReplaceAll("{genre}", Genre::Get(getGenreID()).Name(), genreText);
    }
    else
        text += Resources::Translate("all Genres");
    return text;
}

bool RadioStationsLookup::isFilterActive() const
{
    // Counts the same two settings that getFilterDescription reports; search text and the flag for
    // the user's own stations do not make the filter active.
    return getMinimumBitrate() != 0 || getGenreID() != 0;
}

void RadioStationsLookup::resetFilters(bool clearFilterText)
{
    // Goes back to the start of the list, since an old offset belongs to the previous result.
    // Sorting and the flag for the user's own stations are kept.
    setStartIndex(0);
    if (clearFilterText)
        setFilterText(std::string());
    setMinimumBitrate(0);
    setGenreID(0);
    paramsChanged();
}

void RadioStationsLookup::setYourRadioStationsIsSelected(bool flag)
{
    if (flag)
        initDefaults();
    // Set last because initDefaults clears it; the other order would lose a true. Passing false
    // leaves the remaining settings alone.
    yourRadioStations = flag;
}

int64_t RadioStationsLookup::getGenreID() const
{
    // The genre is not a field of this class but is parsed from the request parameter on each
    // call, so it follows the parameter's current text.
    return StringUtils::StringToInt64(getParam("ge"));
}

} // namespace oc
