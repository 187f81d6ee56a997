#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/files/oc_SystemCommands.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace oc
{

TEST(FileUtils, SplitsPathTexts)
{
    const struct
    {
        std::string path, baseName, extension, folder;
    } cases[] = {
        { "/a/b.c.d", "b.c", ".d", "/a/" },     { "/a.b/c", "c", "", "/a.b/" },    { "/a/b.c", "b", ".c", "/a/" },
        { "/a/.hidden", "", ".hidden", "/a/" }, { "plain", "plain", "", "plain" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FileUtils::BaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(FileUtils::Extension(c.path), c.extension) << c.path;
        EXPECT_EQ(FileUtils::Filename(c.path), c.folder) << c.path;
    }
}

TEST(FileUtils, UniquifiesPathsWithANumberInBrackets)
{
    test::TempDir dir;
    const std::string song = (dir / "song.mp3").string();
    EXPECT_EQ(FileUtils::UniquifyPath(song).getFullPathName(), song);
    test::writeFileBytes(song, "1");
    EXPECT_EQ(FileUtils::UniquifyPath(song).getFileName(), "song (1).mp3");
    test::writeFileBytes(dir / "song (1).mp3", "2");
    EXPECT_EQ(FileUtils::UniquifyPath(song).getFileName(), "song (2).mp3");
    EXPECT_TRUE(FileUtils::Exists(song));
    EXPECT_FALSE(FileUtils::Exists((dir / "other.mp3").string()));
}

TEST(FileUtils, ReadsWholeFilesAsText)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "t.txt", "caf\xc3\xa9");
    EXPECT_EQ(FileUtils::ReadAsString((dir / "t.txt").string()), "caf\xc3\xa9");
    EXPECT_EQ(FileUtils::ReadAsString((dir / "none.txt").string()), "");
}

TEST(FileUtils, UniqueBaseNamesCarryTimeAndThread)
{
    const std::regex form("\\d{17}0x[0-9a-f]+");
    const std::string here = FileUtils::UniqueBaseName();
    EXPECT_TRUE(std::regex_match(here, form)) << here;
    std::string there;
    std::thread([&] { there = FileUtils::UniqueBaseName(); }).join();
    EXPECT_TRUE(std::regex_match(there, form)) << there;
    EXPECT_NE(here.substr(17), there.substr(17));
}

TEST(SystemCommands, ArgumentsReachTheProgramUnchanged)
{
    test::TempDir dir;
    const std::string marker = (dir / "injected").string();
    const std::vector<std::string> arguments = { "a b", "it's \"quoted\"", "$(touch " + marker + ")",
                                                 "; touch " + marker, "*" };
    std::vector<std::string> command = { "printf", "%s|" };
    command.insert(command.end(), arguments.begin(), arguments.end());

    std::string expected;
    for (const auto& a : arguments)
        expected += a + "|";
    EXPECT_EQ(oc_getOutputFromCommand(command), expected);
    EXPECT_EQ(oc_runSystemCommand(command), 0);
    EXPECT_FALSE(File(marker).exists());
}

TEST(SystemCommands, ReportsExitStatusAndFailuresToStart)
{
    EXPECT_EQ(oc_runSystemCommand({ "sh", "-c", "exit 3" }), 3);
    EXPECT_EQ(oc_runSystemCommand({ "no-such-program-here" }), -1);
    EXPECT_EQ(oc_runSystemCommand({}), -1);
    EXPECT_EQ(oc_getOutputFromCommand({ "no-such-program-here" }), "");
    EXPECT_EQ(oc_getOutputFromCommand({ "true" }), "");
    EXPECT_TRUE(oc_getExecutableFile().existsAsFile());
    EXPECT_EQ(oc_getExecutableFile(), File::getSpecialLocation(File::executableFile));
}

} // namespace oc
