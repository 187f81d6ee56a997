#pragma once

#include <string>

namespace oc
{

// Values that belong to a deployment rather than to the code: the maker's origins and the like.
// Each has its default here and can be overridden at run time by the environment variable
// ORVANE_<NAME> (tests point the origins at 127.0.0.1). None of them is ever written to the trace.
class DeploymentSettings
{
public:
    // "https" origins without a trailing "/".
    static std::string ServiceOrigin();       // ORVANE_SERVICE_ORIGIN
    static std::string InternationalOrigin(); // ORVANE_INTERNATIONAL_ORIGIN

    // The value of ORVANE_<name> when it is set and not empty, otherwise defaultValue.
    static std::string Get(const char* name, const char* defaultValue);
};

} // namespace oc
