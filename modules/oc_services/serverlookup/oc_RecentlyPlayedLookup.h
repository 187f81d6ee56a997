/*
 * Adds a fixed node kind, request path and set of defaults to the shared type-flag lookup; the
 * filter logic itself stays in the base class.
 */
#pragma once

#include "oc_services/serverlookup/oc_SourceTypeLookup.h"

namespace oc
{

class RecentlyPlayedLookup : public SourceTypeLookup
{
public:
    RecentlyPlayedLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
               const std::string& accessibilityLabel);
    explicit RecentlyPlayedLookup(const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<RecentlyPlayedLookup> New(const std::string& name, const std::string& icon,
                                                     const std::string& tooltip, const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<RecentlyPlayedLookup> New(const rapidjson::Value& json);

    // Virtual, so the base class's type setters and resetFilters restore this screen's defaults.
    void initDefaults() override;
};

} // namespace oc
