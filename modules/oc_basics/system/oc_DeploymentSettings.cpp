/*
 * Looks up each setting in the environment on every call, so nothing is cached, and falls back to
 * the default given by the caller.
 */
#include "oc_basics/system/oc_DeploymentSettings.h"

#include <cstdlib>

namespace oc
{

std::string DeploymentSettings::ServiceOrigin()
{
    return Get("SERVICE_ORIGIN", "https://www.orvane.de");
}

std::string DeploymentSettings::InternationalOrigin()
{
    return Get("INTERNATIONAL_ORIGIN", "https://www.orvane.com");
}

std::string DeploymentSettings::Get(const char* name, const char* defaultValue)
{
    // The joined name is a temporary that lives until getenv has returned.
    const char* value = std::getenv((std::string("ORVANE_") + name).c_str());
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(defaultValue);
}

} // namespace oc
