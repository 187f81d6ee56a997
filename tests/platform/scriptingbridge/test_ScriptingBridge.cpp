/*
 * Checks how applications are looked up by bundle identifier, how paths turn into file URLs and
 * back, and how refused events are reported. Lookups go to a registry filled by install(), and a
 * ModelApplication plays the scripted application. Its delegate collects error codes, because a
 * refused call itself only gives back an empty or null result.
 */
#include "scriptingbridge/oc_ModelApplication.h"
#include "scriptingbridge/oc_ScriptingBridge.h"

#include <gtest/gtest.h>

namespace oc::platform::sb
{
namespace
{

class Delegate : public ApplicationDelegate
{
public:
    void eventDidFail(const Error& error) override { codes.push_back(error.code); }
    std::vector<int> codes;
};

TEST(ScriptingBridge, FindsOnlyInstalledApplications)
{
    // The registry is reached through static calls and outlives a test, so entries made earlier
    // would spoil the first lookup.
    Application::uninstallAll();
    EXPECT_EQ(Application::withBundleIdentifier("com.apple.Music"), nullptr);
    auto model = std::make_shared<ModelApplication>();
    Application::install("com.apple.Music", model);
    EXPECT_EQ(Application::withBundleIdentifier("com.apple.Music"), model);
    EXPECT_EQ(Application::withBundleIdentifier("com.apple.iTunes"), nullptr);
    // Installing null takes the entry out again.
    Application::install("com.apple.Music", nullptr);
    EXPECT_EQ(Application::withBundleIdentifier("com.apple.Music"), nullptr);
}

TEST(ScriptingBridge, EscapesPathsInFileUrls)
{
    // Each pair is checked in both directions. A percent sign is escaped itself, so a name holding
    // %25 becomes %2525 and comes back as it was. Bytes outside ASCII are escaped one by one: C3
    // A9 gives %C3%A9.
    const struct
    {
        const char* path;
        const char* url;
    } cases[] = {
        { "/a/b.mp3", "file:///a/b.mp3" },
        { "/Music/A - T (1).mp3", "file:///Music/A%20-%20T%20%281%29.mp3" },
        { "/x/%25#?.mp3", "file:///x/%2525%23%3F.mp3" },
        { "/\xC3\xA9", "file:///%C3%A9" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(fileURLWithPath(c.path), c.url);
        EXPECT_EQ(pathOfFileURL(c.url), c.path);
    }
    // Another scheme gives an empty path rather than an error.
    EXPECT_EQ(pathOfFileURL("http://host/a"), "");
}

TEST(ScriptingBridge, ReportsRefusedEventsToTheDelegate)
{
    ModelApplication model;
    Delegate delegate;
    model.setDelegate(&delegate);
    ASSERT_EQ(model.sources().size(), 1u);
    EXPECT_EQ(model.sources()[0]->kind(), fourCharCode("kLib"));

    model.refuseEvents({ -1743, "NSOSStatusErrorDomain", "Not authorized" });
    EXPECT_TRUE(model.sources().empty());
    EXPECT_EQ(model.makeObject("user playlist", { { "name", "Orvane" } }), nullptr);
    // One code for each refused call, first from sources(), then from makeObject(). The sources()
    // calls before the refusal reported nothing.
    EXPECT_EQ(delegate.codes, (std::vector<int> { -1743, -1743 }));
}

} // namespace
} // namespace oc::platform::sb
