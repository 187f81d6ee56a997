/*
 * Declares the favorites lookup, a SourceTypeLookup with its own node kind, request path and
 * defaults; the rest of its behaviour is inherited.
 */
#pragma once

#include "oc_services/serverlookup/oc_SourceTypeLookup.h"

namespace oc
{

class FavoritesLookup : public SourceTypeLookup
{
public:
    FavoritesLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
               const std::string& accessibilityLabel);
    explicit FavoritesLookup(const rapidjson::Value& json);

    static ReferenceCountedObjectPtr<FavoritesLookup> New(const std::string& name, const std::string& icon,
                                                     const std::string& tooltip, const std::string& accessibilityLabel);
    static ReferenceCountedObjectPtr<FavoritesLookup> New(const rapidjson::Value& json);

    // Fills name, icon and tooltip only where they are empty, so texts already set are kept.
    void initDefaults() override;
};

} // namespace oc
