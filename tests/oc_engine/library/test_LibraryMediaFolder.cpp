// A media folder that answers with an error (here a link that points at itself, which every user, root
// included, meets as ELOOP): the library says so once a run, in the event log and to its listeners (also to
// one that comes later), and its recordings stay in their lists, rows and files through the purge's ticks
// and the next start.
#include "oc_TrackMediaScenario.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

class LibraryMediaFolderTest : public TrackMediaScenario
{
protected:
    fs::path medias() const { return fs::path(SystemInfo::getStorageDirectory().getFullPathName()) / "medias"; }

    ReferenceCountedObjectPtr<TrackMedia> recorded(const std::string& name)
    {
        fs::create_directories(medias());
        std::ofstream(medias() / name) << "audio of " << name;
        const auto media = newMedia("medias/" + name);
        media->setBegin(0, 0, 0, 2, 44100);
        media->setOutOffset(100);
        media->setOutSample(120 * 44100);
        media->setLengthInFrames(120 * 44100);
        media->setWritingHasFinished(true);
        return media;
    }

    void restartLibrary()
    {
        list->clear();
        list = nullptr;
        releaseLibrary();
        createLoadedLibrary();
        list = listOf(station);
        ASSERT_NE(list, nullptr);
    }

    std::string rows(const std::string& table) const { return column("SELECT COUNT(*) FROM " + table)[0]; }
};

TEST_F(LibraryMediaFolderTest, AFolderThatAnswersWithAnErrorIsSaidOnceAndEmptiesNothing)
{
    for (const char* name : { "one.mp3", "two.mp3", "three.mp3", "four.mp3" })
        add(recorded(name), "Band", name);
    ASSERT_EQ(rows("TrackMedia"), "4");
    const std::string refsBefore = rows("TrackRef");

    fs::rename(medias(), medias().string() + "-real");
    fs::create_directory_symlink(medias(), medias());
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        const size_t saidBefore = events.count("onLibraryMediaFolderUnreadable");
        ASSERT_NO_FATAL_FAILURE(restartLibrary());
        loadAllTracks();
        for (int tick = 0; tick < 5; ++tick)
        {
            dynamic_cast<LibraryImp&>(*library).timerCallback();
            settle();
        }
        EXPECT_EQ(list->getCount(), 4);
        EXPECT_EQ(allTracks->getCount(), 4);
        EXPECT_EQ(rows("TrackMedia"), "4");
        EXPECT_EQ(rows("TrackRef"), refsBefore);
        const auto said = events.named("onLibraryMediaFolderUnreadable");
        ASSERT_EQ(said.size(), saidBefore + 1) << "once a start";
        EXPECT_EQ(said.back().text, "onLibraryMediaFolderUnreadable(" + medias().string() + ")");
        allTracks->clear();
        allTracks = nullptr;
    }
    const std::string entry =
        "The media folder \"" + medias().string() + "\" can't be read; its recordings are left as they are";
    ASSERT_TRUE(logHolds(entry));
    const auto messages = logMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), entry), 2) << "once a start";

    // A listener that comes later hears of it too.
    LibraryEventRecorder late;
    library->addListener(&late, listenerThread);
    EXPECT_TRUE(late.waitForCount("onLibraryMediaFolderUnreadable", 1));
    library->removeListener(&late);
    ASSERT_TRUE(flushListener());

    fs::remove(medias());
    fs::rename(medias().string() + "-real", medias());
    const size_t saidBefore = events.count("onLibraryMediaFolderUnreadable");
    ASSERT_NO_FATAL_FAILURE(restartLibrary());
    EXPECT_EQ(list->getCount(), 4);
    EXPECT_EQ(events.count("onLibraryMediaFolderUnreadable"), saidBefore);
    for (const char* name : { "one.mp3", "two.mp3", "three.mp3", "four.mp3" })
        EXPECT_TRUE(fs::exists(medias() / name)) << name;
}

} // namespace
} // namespace oc::test
