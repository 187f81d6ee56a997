/*
 * Sets up and resets the local lookup for all tracks. initDefaults is the shared reset:
 * resetFilters and setAllIsSelected(true) both go through it, but only resetFilters then tells the
 * listeners.
 */
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

AllTracksLookup::AllTracksLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                                 const std::string& accessibilityLabel)
    : BrowseDetailsLookup(NodeKind::localLookup, "api/tracks/get", name, icon, tooltip, accessibilityLabel)
{
}

ReferenceCountedObjectPtr<AllTracksLookup> AllTracksLookup::New(const std::string& name, const std::string& icon,
                                                                const std::string& tooltip,
                                                                const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<AllTracksLookup>(new AllTracksLookup(name, icon, tooltip, accessibilityLabel));
}

void AllTracksLookup::initDefaults()
{
    // Only the node data hook: "ao" and "mr" keep their constructor values.
    OVNodeData::initDefaults();
    setSortBy(0);
    setSortOrder(0);
    setStartIndex(0);
    all = true;
    pinnedOnly = false;
    setFilterText(std::string());
    setTotal(0);
    // Labels are filled in only when empty, so those given to the constructor survive a reset. The
    // track source and list are not touched here either.
    if (getName().empty())
        setName(Resources::Translate("Tracks"));
    if (getIcon().empty())
        setIcon(StringUtils::GetImageName("Tracks"));
    if (getTooltip().empty())
        setTooltip(Resources::Translate("Tracks Desc"));
}

std::string AllTracksLookup::getFilterDescription() const
{
    // With both flags set the text is "All, Pinned Tracks" (each part translated), with pinnedOnly
    // alone just "Pinned Tracks", and with neither it is empty.
    std::string text;
    if (all)
        text = Resources::Translate("All");
    if (pinnedOnly)
    {
        if (!text.empty())
            text += ", ";
        text += Resources::Translate("Pinned Tracks");
    }
    return text;
}

void AllTracksLookup::resetFilters(bool clearFilterText)
{
    if (clearFilterText)
        setFilterText(std::string());
    initDefaults();
    all = true;
    paramsChanged();
}

void AllTracksLookup::setAllIsSelected(bool flag)
{
    if (flag)
        initDefaults();
    // Assigned after initDefaults, which sets all itself. With false nothing but this flag
    // changes, and no listener is called in either case.
    all = flag;
}

} // namespace oc
