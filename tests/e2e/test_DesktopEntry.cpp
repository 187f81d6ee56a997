/*
 * Installs the build into a temporary prefix and checks the result in two ways. The first test
 * inspects the installed tree: the executable, its images, the command link, the desktop entry's
 * keys and the icon sizes. The second starts the program through that link inside an isolated
 * session and quits it again. Both depend on the fixture's install step having succeeded, so each
 * asserts that before touching the prefix.
 */
#include "oc_OrvaneSession.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

// The build installed into a prefix as a user installs it: the program finds its resources there, and the
// desktop entry and the icons are where a desktop menu looks for them.

namespace oc::test
{
namespace
{

// Keeps only keys under "[Desktop Entry]", so an equal key in another group cannot replace one.
// The split is at the first '=': "Exec=a=b" gives "Exec" and "a=b". Spaces are kept, and a
// repeated key takes its last value.
std::map<std::string, std::string> desktopEntryKeys(const std::filesystem::path& file)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(readFileBytes(file));
    std::string line, group;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.front() == '[')
            group = line;
        else if (group == "[Desktop Entry]" && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

class DesktopEntry : public ::testing::Test
{
protected:
    DesktopEntry()
    {
        // GoogleTest builds a new fixture for each test, so each gets its own install. A
        // constructor cannot use ASSERT macros, hence the stored result.
        installed = runProgram({ OC_CMAKE_COMMAND, "--install", OC_BUILD_DIR, "--prefix", prefix.path().string() }) == 0;
    }

    TempDir prefix;
    bool installed = false;
};

TEST_F(DesktopEntry, InstallPutsTheProgramItsResourcesTheEntryAndTheIconsUnderThePrefix)
{
    ASSERT_TRUE(installed);
    const auto program = prefix.path() / "lib" / "orvane" / "Orvane";
    ASSERT_TRUE(std::filesystem::exists(program));
    EXPECT_NE(std::filesystem::status(program).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    for (const auto& image : std::filesystem::directory_iterator(OC_APP_IMAGES_DIR))
        EXPECT_TRUE(std::filesystem::exists(program.parent_path() / "Resources" / image.path().filename())) << image.path();
    const auto command = prefix.path() / "bin" / "orvane";
    ASSERT_TRUE(std::filesystem::is_symlink(command));
    // Resolving both sides lets the link be relative or absolute; canonical throws on a dangling
    // link.
    EXPECT_EQ(std::filesystem::canonical(command), std::filesystem::canonical(program));

    const auto keys = desktopEntryKeys(prefix.path() / "share" / "applications" / "orvane.desktop");
    // The count check turns a missing key into an empty string, a failed comparison instead of an
    // exception from at().
    EXPECT_EQ(keys.count("Type") ? keys.at("Type") : "", "Application");
    EXPECT_EQ(keys.count("Name") ? keys.at("Name") : "", "Orvane");
    EXPECT_EQ(keys.count("Exec") ? keys.at("Exec") : "", command.string());
    EXPECT_EQ(keys.count("Icon") ? keys.at("Icon") : "", "orvane");
    EXPECT_EQ(keys.count("Categories") ? keys.at("Categories") : "", "AudioVideo;Audio;Player;Recorder;");
    EXPECT_EQ(keys.count("Terminal") ? keys.at("Terminal") : "", "false");

    const auto icons = prefix.path() / "share" / "icons" / "hicolor";
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
    {
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        SCOPED_TRACE(sizeName);
        const juce::Image icon = juce::ImageFileFormat::loadFrom(
            juce::File(juce::String((icons / sizeName / "apps" / "orvane.png").string())));
        ASSERT_TRUE(icon.isValid());
        EXPECT_EQ(icon.getWidth(), size);
        EXPECT_EQ(icon.getHeight(), size);
        // Round artwork: transparent corners, an opaque centre.
        EXPECT_EQ(icon.getPixelAt(0, 0).getAlpha(), 0);
        // The probe lies on the vertical midline, an eighth of the way down: (8, 2) at 16 pixels,
        // (256, 64) at 512.
        EXPECT_EQ(icon.getPixelAt(size / 2, size / 8).getAlpha(), 255);
    }
    EXPECT_TRUE(std::filesystem::exists(icons / "scalable" / "apps" / "orvane.svg"));
}

// The installed command, started as the desktop entry starts it, opens the program's window.
TEST_F(DesktopEntry, TheInstalledCommandOpensTheWindow)
{
    ASSERT_TRUE(installed);
    OrvaneSession session;
    const auto command = prefix.path() / "bin" / "orvane";
    // The session must exist first, since the log lies in its home.
    ChildProcess program({ command.string() }, session.home().home() / "installed.log");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program.log();
    session.screenshot(*window, "installed");
    ASSERT_TRUE(OrvaneSession::quitWithCtrlQ(program, *window)) << program.log();
    EXPECT_EQ(program.exitStatus(), std::optional<int>(0)) << program.log();
}

} // namespace
} // namespace oc::test
