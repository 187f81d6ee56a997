/*
 * Answers questions about the machine from the platform layer and holds a few settings for the
 * whole process. The model, system and language texts are fetched once and kept in function
 * statics, whose initialisation is thread-safe. The storage directory is guarded by a mutex and
 * the two lengths are atomics, so these settings may be read and written from several threads.
 */
#include "oc_basics/info/oc_SystemInfo.h"

#include "deviceinfo/oc_DeviceInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <mutex>

namespace oc
{

namespace
{

std::mutex storageLock;
File& storageDirectory()
{
    // Never deleted, so a thread that still runs while the process exits can go on reading it.
    static File* directory = new File(); // a path that does not exist until the settings set it
    return *directory;
}

std::atomic<int> minimumMediaLength { 0 };
std::atomic<int> radioListsLength { 0 };

std::string versionText(const platform::DeviceInfo::OSVersion& v)
{
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

} // namespace

std::string SystemInfo::getDeviceModel()
{
    static const std::string model = platform::DeviceInfo::modelName();
    return model;
}

std::string SystemInfo::getDeviceOS()
{
    static const std::string os = platform::DeviceInfo::osName() + " " + versionText(platform::DeviceInfo::osVersion());
    return os;
}

int SystemInfo::getDeviceOSMajorVersion()
{
    return platform::DeviceInfo::osVersion().major;
}

int SystemInfo::getDeviceOSMinorVersion()
{
    return platform::DeviceInfo::osVersion().minor;
}

int SystemInfo::getDeviceOSPatchVersion()
{
    return platform::DeviceInfo::osVersion().patch;
}

std::string SystemInfo::languageFor(const std::string& preferredLanguage)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter ('D' 0x44 becomes 'd' 0x64),
    // so "DE-at" gives "de". A text shorter than two characters gives "en".
    const bool german =
        preferredLanguage.size() >= 2 && (preferredLanguage[0] | 0x20) == 'd' && (preferredLanguage[1] | 0x20) == 'e';
    return german ? "de" : "en";
}

std::string SystemInfo::getLanguage()
{
    // Decided at the first call; a language changed later shows after a restart.
    static const std::string language = languageFor(platform::DeviceInfo::preferredLanguage());
    return language;
}

File SystemInfo::getStorageDirectory()
{
    std::lock_guard<std::mutex> guard(storageLock);
    return storageDirectory();
}

void SystemInfo::setStorageDirectory(const File& directory)
{
    std::lock_guard<std::mutex> guard(storageLock);
    storageDirectory() = directory;
}

int SystemInfo::getMinimumMediaLength()
{
    return minimumMediaLength.load();
}

void SystemInfo::setMinimumMediaLength(int seconds)
{
    minimumMediaLength.store(seconds);
}

int SystemInfo::getRadioListsLength()
{
    return radioListsLength.load();
}

void SystemInfo::setRadioListsLength(int length)
{
    radioListsLength.store(length);
}

std::string SystemInfo::getUserAgent()
{
    return "Mozilla/5.0 (iPhone; CPU iPhone OS 5_0 like Mac OS X) AppleWebKit/534.46 (KHTML, like Gecko) "
           "Version/5.1 Mobile/9A334 Safari/7534.48.3";
}

void SystemInfo::getVisibleWindowPosition(void* nativeView, int& x, int& y, int& width, int& height)
{
    x = y = width = height = 0;
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return;
    const juce::Rectangle<int> area = display->userArea; // without panels and docks
    x = area.getX();
    y = area.getY();
    width = area.getWidth();
    height = area.getHeight();
    // The void pointer must have been made from a juce::Component pointer, as the cast cannot
    // check it. With an area 1040 high and a title bar of 30, height becomes 1010; a component
    // without a window yet, or with an unknown frame, leaves it at 1040.
    if (auto* component = static_cast<juce::Component*>(nativeView))
        if (auto* peer = component->getPeer())
            if (auto frame = peer->getFrameSizeIfPresent())
                height -= frame->getTop();
}

} // namespace oc
