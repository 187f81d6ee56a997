#include "appkit/oc_WindowManagerAtoms.h"
#include "support/oc_JuceAssertions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <sqlite3.h>

// Sanitizer settings live in the binary, so a test run straight from the shell behaves as under ctest.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
// The dynamic loader keeps what it allocates for a loaded library. LeakSanitizer leaves that alone by who
// called malloc, which is no longer the loader where a test executable counts the C allocator's calls
// (test_oc_core_audio): named here instead. fontconfig keeps a few bytes of its initialisation for good
// (FcInit alone leaves them); the fallback fonts start it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dl_map_object_deps\nleak:libfontconfig.so\n";
}

#if defined(__clang__) && defined(__has_feature)
#if __has_feature(thread_sanitizer)
// clang's shared ThreadSanitizer runtime starts only when first called, and a library's constructor may
// allocate before that; GCC links this same entry itself.
extern "C" void __tsan_init();
__attribute__((section(".preinit_array"), used)) static void (*const startThreadSanitizer)() = __tsan_init;
#endif
#endif

namespace
{
// Tests never touch the real home: HOME and the XDG folders point below the build tree.
void pointHomeAtBuildTree()
{
    const std::string home = OC_TEST_HOME;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("OC_SOURCE_DIR", OC_SOURCE_DIR, 1);
    setenv("OC_TEST_SUPPORT_DIR", OC_TEST_SUPPORT_DIR, 1);
    // Sound goes to the virtual output device only; a test that needs ALSA shows it itself.
    setenv("OC_COREAUDIO_HIDE_ALSA", "1", 1);
    // Web services go to a closed loopback port unless a test's fake server takes them: nothing leaves
    // the machine.
    for (const char* origin : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                                "ORVANE_APPLE_MUSIC_ORIGIN" })
        setenv(origin, "http://127.0.0.1:9", 0);
    // Tests never reach the desktop's session bus; those that need one start a private bus.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Nor the desktop's running instance: a test that starts the program gives it a runtime folder of its own.
    unsetenv("XDG_RUNTIME_DIR");
}

// A UI test that ctest gave a virtual X server of the pool (scripts/oc_xservers.sh) uses that one, so that it
// has the keyboard focus to itself; ctest hands it over as "id:d<display number>,slots:1".
void useAllocatedDisplay()
{
    const char* allocation = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (allocation == nullptr)
        return;
    const std::string text = allocation;
    const std::string prefix = "id:d";
    if (text.rfind(prefix, 0) != 0)
        return;
    const std::string display = text.substr(prefix.size(), text.find(',') - prefix.size());
    setenv("DISPLAY", (":" + display).c_str(), 1);
}

// Every connection the test process opens skips the disk flushes: a test's database is thrown away with its
// folder, and each commit's fsync costs tens of milliseconds on a slow disk, a second or more for the schema
// of a new library. What the tests check (the data a connection reads back, also after a close) is the same.
// The pragma reads the schema, which another connection's commit can hold locked for a moment; it waits for
// that, and a pragma that still fails leaves the connection as the code opened it instead of failing the open.
int withoutDiskFlushes(sqlite3* connection, const char**, const struct sqlite3_api_routines*)
{
    sqlite3_busy_timeout(connection, 10000);
    sqlite3_exec(connection, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(connection, 0);
    return SQLITE_OK;
}
} // namespace

// The test process's main thread is JUCE's message thread, so tests can pump the message loop
// with juce::MessageManager::getInstance()->runDispatchLoopUntil(ms). No display is needed.
int main(int argc, char** argv)
{
    pointHomeAtBuildTree();
    useAllocatedDisplay();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(withoutDiskFlushes));
    ::testing::InitGoogleTest(&argc, argv);
    oc::platform::internWindowManagerAtoms();
    oc::test::JuceAssertions::install();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
    }
    oc::test::JuceAssertions::uninstall();
    if (const int late = oc::test::JuceAssertions::firedOutsideTests(); late > 0)
    {
        std::fprintf(stderr, "%d JUCE assertion(s) fired outside any test\n", late);
        result = 1;
    }
    return result;
}
