/*
 * Describes a query with two modes, chosen by a flag that is kept beside the request parameters.
 * Since the flag affects the title and the defaults, copying, naming and resetting are overridden
 * here.
 */
#pragma once

#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

// The station-list screen: the directory's personal radios, or the library's own.
class StationListsLookup : public BrowseDetailsLookup
{
public:
    StationListsLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                       const std::string& accessibilityLabel);
    explicit StationListsLookup(const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<StationListsLookup> New(const std::string& name, const std::string& icon,
                                                             const std::string& tooltip,
                                                             const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<StationListsLookup> New(const rapidjson::Value& json);

    void initDefaults() override;
    void copy(const ReferenceCountedObjectPtr<IOVNodeData>& other) override;
    // Computed on each call from the flag and the sort value, so the result can change without a
    // call to setName.
    std::string getName() const override;
    std::string getFilterDescription() const override { return "All"; }
    bool isFilterActive() const override { return !getFilterText().empty(); }
    void resetFilters(bool clearFilterText) override;

    // true restores the defaults first.
    void setYourStationListsIsSelected(bool flag);
    bool getYourStationListsIsSelected() const { return yourStationLists; }

private:
    // Not part of the parameter map, so copy() has to carry it over separately.
    bool yourStationLists = false;
};

} // namespace oc
