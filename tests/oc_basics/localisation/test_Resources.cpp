/*
 * Checks how resource names are turned into files in the folder beside the program. The fixture
 * puts two small files there, one of them in a subfolder, and the test asks for them by plain
 * name, by path and through the JUCE variants. Names without a file must give an empty File and
 * not a path that does not exist.
 */
#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "support/oc_Fixtures.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <filesystem>

namespace oc
{
namespace
{

// Resource files lie in the folder "Resources" beside the program. One test only: tests run in parallel
// processes and would share the folder.
class ResourceFolder : public ::testing::Test
{
protected:
    std::filesystem::path folder =
        std::filesystem::path(File::getSpecialLocation(File::executableFile).getParentDirectory().getFullPathName()) /
        "Resources";
    bool created = false;

    void SetUp() override
    {
        // Must be asked before the folders are created, or TearDown would take an existing folder
        // for its own and try to remove it.
        created = !std::filesystem::exists(folder);
        std::filesystem::create_directories(folder / "images");
        test::writeFileBytes(folder / "images" / "menubar.png", "png");
        test::writeFileBytes(folder / "logo.png", "png");
    }

    void TearDown() override
    {
        std::filesystem::remove(folder / "images" / "menubar.png");
        std::filesystem::remove(folder / "logo.png");
        // remove() deletes a folder only when it is empty, so the files have to go first.
        std::filesystem::remove(folder / "images");
        if (created)
            std::filesystem::remove(folder);
    }
};

TEST_F(ResourceFolder, NamesFindTheirFilesAndOthersGiveAnEmptyFile)
{
    EXPECT_EQ(Resources::ResourcePathFromName("logo.png").getFullPathName(), (folder / "logo.png").string());
    // There is no folder "some/where"; the file is found by the last part of the name.
    EXPECT_EQ(Resources::ResourcePathFromName("some/where/logo.png").getFullPathName(),
              (folder / "logo.png").string());
    EXPECT_EQ(Resources::ResourcePathFromName("/images/menubar.png").getFullPathName(),
              (folder / "images" / "menubar.png").string());
    EXPECT_EQ(Resources::JuceResourcePathFromName(juce::String("logo.png")).getFullPathName().toStdString(),
              (folder / "logo.png").string());

    EXPECT_EQ(Resources::ResourcePathFromName("").getFullPathName(), "");
    EXPECT_EQ(Resources::ResourcePathFromName("missing.png").getFullPathName(), "");
    // With a leading slash the path counts from the resource folder, so a file that lies in
    // "images" is not found without that part.
    EXPECT_EQ(Resources::ResourcePathFromName("/menubar.png").getFullPathName(), "");
    EXPECT_EQ(Resources::JuceResourcePathFromName(std::string("missing.png")), juce::File());
}

} // namespace
} // namespace oc
