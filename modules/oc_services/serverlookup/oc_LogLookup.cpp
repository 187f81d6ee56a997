/*
 * Holds the filter state of the log screen: a category, a time period and the time range derived
 * from it. initDefaults restores everything silently, while resetFilters restores only the filters
 * and then notifies the listeners.
 */
#include "oc_services/serverlookup/oc_LogLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

LogLookup::LogLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                     const std::string& accessibilityLabel)
    : BrowseDetailsLookup(NodeKind::localLookup, "api/log/get", name, icon, tooltip, accessibilityLabel)
{
}

ReferenceCountedObjectPtr<LogLookup> LogLookup::New(const std::string& name, const std::string& icon,
                                                    const std::string& tooltip, const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<LogLookup>(new LogLookup(name, icon, tooltip, accessibilityLabel));
}

void LogLookup::initDefaults()
{
    // Only the node data hook: "ao" and "mr" keep their constructor values.
    OVNodeData::initDefaults();
    setSortBy(0);
    setSortOrder(0);
    setStartIndex(0);
    category = 0;
    setTimePeriod(0);
    to = Time(0);
    setFilterText(std::string());
    setTotal(0);
}

std::string LogLookup::getFilterDescription() const
{
    return Resources::Translate("All");
}

// Sort settings and start index stay as they are. The listeners are called last, so they already
// see the restored values.
void LogLookup::resetFilters(bool clearFilterText)
{
    if (clearFilterText)
        setFilterText(std::string());
    category = 0;
    setTimePeriod(0);
    to = Time(0);
    paramsChanged();
}

// Sets the period and its start together; initDefaults and resetFilters call this instead of
// assigning timePeriod, so that from cannot fall out of step with it.
void LogLookup::setTimePeriod(int32_t period)
{
    timePeriod = period;
    from = period == 0 ? Options::getStartupTimestamp() : Time(0);
}

} // namespace oc
