/*
 * Checks the facts reported about the machine, the system, the user's language and the
 * application's settings. The language cases feed the locale variables through a helper that
 * changes the environment of the process and restores it, then compare the raw and the derived
 * values. The remaining tests avoid fixed expectations for the host: they compare two sources with
 * each other, test lower bounds, or write a setting and read it on another thread.
 */
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/info/oc_SystemStats.h"

#include "deviceinfo/oc_DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

namespace oc
{
namespace
{

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment
{
public:
    explicit LocaleEnvironment(std::vector<std::pair<const char*, const char*>> values)
    {
        // All four variables are cleared first, so a case sees only the ones it lists and not the
        // locale of the machine running the test.
        for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            const char* old = std::getenv(name);
            // The optional keeps a variable that was unset apart from one that was set to an empty
            // text; the destructor unsets the first and sets the second again. The text is copied
            // because the pointer from getenv may not outlive the changes below.
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (auto& [name, value] : values)
            setenv(name, value, 1);
    }
    ~LocaleEnvironment()
    {
        for (auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(SystemInfo, LanguageFromTheLocaleEnvironment)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> env;
        const char* language;
        const char* userLanguage;
        const char* region;
    };
    // LANGUAGE wins over LANG, and its first entry counts: "DE:en" gives the user language "DE" as
    // written, "de" after languageFor and no region. LC_ALL and LC_MESSAGES also win over LANG.
    // French is reported as the user's language, but languageFor turns it into "en", as it does
    // with an empty environment.
    const Case cases[] = {
        { { { "LANG", "de_AT.UTF-8" } }, "de", "de", "AT" },
        { { { "LANG", "en_DE.UTF-8" } }, "en", "en", "DE" },
        { { { "LANGUAGE", "DE:en" }, { "LANG", "en_US.UTF-8" } }, "de", "DE", "" },
        { { { "LC_ALL", "fr_FR@euro" }, { "LANG", "de_DE.UTF-8" } }, "en", "fr", "FR" },
        { { { "LC_MESSAGES", "de_CH" }, { "LANG", "en_GB" } }, "de", "de", "CH" },
        { {}, "en", "", "" },
    };
    for (const Case& c : cases)
    {
        // Lives for one round, so the old variables are back before the next case saves and clears
        // them.
        LocaleEnvironment env(c.env);
        const std::string preferred = platform::DeviceInfo::preferredLanguage();
        EXPECT_EQ(SystemInfo::languageFor(preferred), c.language) << preferred;
        EXPECT_EQ(SystemStats::getUserLanguage(), c.userLanguage) << preferred;
        EXPECT_EQ(SystemStats::getUserRegion(), c.region) << preferred;
    }
}

TEST(SystemInfo, DeviceFactsAreNeverEmpty)
{
    EXPECT_FALSE(SystemInfo::getDeviceModel().empty());
    const std::string os = SystemInfo::getDeviceOS();
    const std::string version = std::to_string(SystemInfo::getDeviceOSMajorVersion()) + "." +
                                std::to_string(SystemInfo::getDeviceOSMinorVersion()) + "." +
                                std::to_string(SystemInfo::getDeviceOSPatchVersion());
    // The system name must end with the version built from the three numbers and be longer than
    // it, so there has to be some text in front. The size test comes first because the subtraction
    // would wrap around for a shorter name.
    EXPECT_TRUE(os.size() > version.size() && os.compare(os.size() - version.size(), version.size(), version) == 0)
        << os;
    EXPECT_TRUE(SystemInfo::getIsDesktopDevice());
    EXPECT_FALSE(SystemInfo::getIsMobileDevice());
    EXPECT_NE(SystemInfo::getUserAgent().find("Mozilla/5.0"), std::string::npos);
}

TEST(SystemInfo, VersionTexts)
{
    struct Case
    {
        const char* text;
        int major, minor, patch;
    };
    // Missing parts count as 0, leading zeros are dropped ("04" gives 4), and a text without
    // numbers gives 0 for all three.
    const Case cases[] = { { "12", 12, 0, 0 }, { "22.04.3", 22, 4, 3 }, { "", 0, 0, 0 }, { "rolling", 0, 0, 0 } };
    for (const Case& c : cases)
    {
        const auto v = platform::DeviceInfo::parseVersion(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.patch, c.patch) << c.text;
    }
}

TEST(SystemInfo, SettingCopiesAreSharedBetweenThreads)
{
    SystemInfo::setMinimumMediaLength(30);
    SystemInfo::setRadioListsLength(50);
    SystemInfo::setStorageDirectory(File("/tmp/orvane-storage"));
    int media = 0, lists = 0;
    std::string storage;
    std::thread reader(
        [&]
        {
            media = SystemInfo::getMinimumMediaLength();
            lists = SystemInfo::getRadioListsLength();
            storage = SystemInfo::getStorageDirectory().getFullPathName();
        });
    // The join makes the values written by the reader visible here, so plain variables are enough.
    reader.join();
    EXPECT_EQ(media, 30);
    EXPECT_EQ(lists, 50);
    EXPECT_EQ(storage, "/tmp/orvane-storage");
}

TEST(SystemStats, ProcessorFacts)
{
    EXPECT_GE(SystemStats::getNumCpus(), 1);
#if defined(__x86_64__)
    EXPECT_TRUE(SystemStats::hasSSE2()); // every x86-64 processor has it
    EXPECT_TRUE(SystemStats::hasMMX());
#endif
}

TEST(SystemStats, OpenFileLimitGoesUpToTheHardLimit)
{
    rlimit before {};
    getrlimit(RLIMIT_NOFILE, &before);
    SystemStats::raiseOpenFileLimit();
    rlimit after {};
    getrlimit(RLIMIT_NOFILE, &after);
    // The limit belongs to the whole process and is not put back, so tests that run later in it
    // see the raised value.
    EXPECT_GE(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_cur, after.rlim_max);
}

TEST(SystemInfo, VisibleWindowPositionWithoutAWindow)
{
    // Starting from -1 proves that width and height are written even for a null window. The
    // position is left unchecked.
    int x = -1, y = -1, w = -1, h = -1;
    SystemInfo::getVisibleWindowPosition(nullptr, x, y, w, h);
    EXPECT_GE(w, 0);
    EXPECT_GE(h, 0);
}

} // namespace
} // namespace oc
