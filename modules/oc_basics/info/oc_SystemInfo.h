#pragma once

#include "oc_basics/files/oc_File.h"

#include <string>

namespace oc
{

// Facts about the machine, and process-wide copies of a few settings that worker threads read.
class SystemInfo
{
public:
    static std::string getDeviceModel();
    static std::string getDeviceOS();
    static int getDeviceOSMajorVersion();
    static int getDeviceOSMinorVersion();
    static int getDeviceOSPatchVersion();

    // "de" when the user's language begins with "de" in any case, otherwise "en".
    static std::string getLanguage();
    static std::string languageFor(const std::string& preferredLanguage);

    // Set by the settings store; readers get a copy.
    static File getStorageDirectory();
    static void setStorageDirectory(const File& directory);
    static int getMinimumMediaLength();
    static void setMinimumMediaLength(int seconds);
    static int getRadioListsLength();
    static void setRadioListsLength(int length);

    static std::string getUserAgent();
    static bool getUsesTouchInteraction() { return false; }
    static bool getIsMobileDevice() { return false; }
    static bool getUsesMouseInteraction() { return true; }
    static bool getIsDesktopDevice() { return true; }

    // The usable area of the main screen for a main window; nativeView is the window's juce::Component
    // (or null), whose title bar is taken off the height. All 0 without a screen.
    static void getVisibleWindowPosition(void* nativeView, int& x, int& y, int& width, int& height);
};

} // namespace oc
