#pragma once

#include <string>

namespace oc
{

// Processor facts (determined once, on first use) and the user's locale.
class SystemStats
{
public:
    static int getNumCpus();
    static bool hasMMX();
    static bool hasSSE();
    static bool hasSSE2();
    static bool hasSSE3();
    static bool hasSSSE3();
    static bool hasAVX();
    static bool has3DNow();

    // From the locale in the environment: "de_AT.UTF-8" gives "de" and "AT".
    static std::string getUserLanguage();
    static std::string getUserRegion();

    // Called once at start: raises the open-file limits as far as the system allows.
    static void raiseOpenFileLimit();
};

} // namespace oc
