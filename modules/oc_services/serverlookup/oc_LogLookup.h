#pragma once

#include "oc_basics/time/oc_Time.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

// The log screen: category and time period; answered locally, its key is never sent.
class LogLookup : public BrowseDetailsLookup
{
public:
    LogLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
              const std::string& accessibilityLabel);

    static ReferenceCountedObjectPtr<LogLookup> New(const std::string& name, const std::string& icon,
                                                    const std::string& tooltip, const std::string& accessibilityLabel);
    // Never built from a server object.
    static ReferenceCountedObjectPtr<LogLookup> New(const rapidjson::Value& json) { return nullptr; }

    void initDefaults() override;
    std::string getFilterDescription() const override;
    bool isFilterActive() const override { return category != 0 || !getFilterText().empty(); }
    void resetFilters(bool clearFilterText) override;

    // 0 all, 1 general, 2 streaming and recording, 3 library.
    void setCategory(int32_t value) { category = value; }
    int32_t getCategory() const { return category; }
    // 0 since the application started (from is the start time), anything else everything (from 0); to stays.
    void setTimePeriod(int32_t period);
    int32_t getTimePeriod() const { return timePeriod; }
    Time getFrom() const { return from; }
    // Time(0) is no upper bound.
    Time getTo() const { return to; }

private:
    int32_t category = 0;
    int32_t timePeriod = 0;
    Time from;
    Time to;
};

} // namespace oc
