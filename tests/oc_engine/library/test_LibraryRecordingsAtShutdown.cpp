#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_TrackMediaScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

// What became of the library's proposal to take the finished recording out of its list before the quit.
enum class ProposalAtQuit
{
    none,         // a recording that is kept: nothing was proposed
    spared,       // the player kept the reference that was playing, as it does with the current one
    confirmedLate // the confirmation was queued just before the library was shut down
};

struct RecordingAtQuit
{
    const char* name;
    bool partial;
    double seconds;
    ProposalAtQuit proposal;
    bool dropped; // the deletion rules take it out of the library
};

class LibraryRecordingsAtShutdownTest : public TrackMediaScenario
{
protected:
    static constexpr long rate = 44100;

    void SetUp() override
    {
        TrackMediaScenario::SetUp();
        Options::MinimumMediaLength(90);
        SystemInfo::setMinimumMediaLength(90);
    }

    LibraryImp& imp() { return dynamic_cast<LibraryImp&>(*library); }

    fs::path storage() const { return fs::path(Options::StorageDirectory().getFullPathName()); }
    fs::path mediaFile(const std::string& name, const char* extension = ".mp3") const
    {
        return storage() / "medias" / (name + extension);
    }

    // A split recording of the station, registered, written to its end and finished as the recorder does;
    // its file and frame index lie in "medias". Only the identifier is handed back: the test holds nothing.
    int64_t finishedRecording(const RecordingAtQuit& recording)
    {
        fs::create_directories(storage() / "medias");
        std::ofstream(mediaFile(recording.name)) << "audio";
        std::ofstream(mediaFile(recording.name, ".sei")) << "index";
        const auto media = newMedia(std::string("medias/") + recording.name + ".mp3");
        media->setBegin(0, 0, 0, 2, rate);
        const auto frames = static_cast<int64_t>(std::llround(recording.seconds * rate));
        media->setOutOffset(5);
        media->setOutSample(frames);
        media->setLengthInFrames(frames);
        media->setPartial(recording.partial);
        media->setNoPartialTrackCheck(false);
        media->setNoTrackLengthCheck(false);
        add(media, "Band", recording.name, true, false);
        media->setWritingHasFinished(true);
        const size_t proposals = events.count("onLibraryShouldRemoveTrackRefs");
        library->finishTrackMedia(media, list);
        settle();
        EXPECT_EQ(events.count("onLibraryShouldRemoveTrackRefs"), proposals + (recording.dropped ? 1 : 0))
            << recording.name;
        return media->getTrackMediaID();
    }

    void confirmRemoval(int64_t mediaID)
    {
        const auto refs = list->getTrackRefsByTrackMediaID(mediaID);
        ASSERT_EQ(refs.size(), 1u);
        library->deleteTrackRefsFromPlaylist({ { ReferenceCountedObjectPtr<ITrackRef>(refs[0]), "" } });
    }

    // The quit: the library goes and, with it, the last holder of its entities.
    void shutDown()
    {
        list = nullptr;
        allTracks = nullptr;
        releaseLibrary();
        ASSERT_TRUE(flushListener());
        events.forgetObjects();
    }

    bool mediaRow(int64_t mediaID) const
    {
        const auto count = column("SELECT COUNT(*) FROM TrackMedia WHERE TrackMediaID = " + std::to_string(mediaID));
        return !count.empty() && count[0] == "1";
    }

    // Runs purge steps as the timer would until one finds nothing more to do.
    void purgeUntilIdle()
    {
        for (int step = 0; step < 50; ++step)
        {
            imp().timerCallback();
            settle();
            if (imp().isTimerRunning() && imp().getTimerInterval() == 15000)
                return;
        }
        ADD_FAILURE() << "the purge did not come to rest";
    }
};

TEST_F(LibraryRecordingsAtShutdownTest, AtTheQuitARecordingsRowAndFileStayOrGoTogetherAndTheNextStartDropsBoth)
{
    const std::vector<RecordingAtQuit> recordings = {
        { "complete", false, 120.0, ProposalAtQuit::none, false },
        { "cut off by the stop", true, 120.0, ProposalAtQuit::spared, true },
        { "partial let go", true, 120.0, ProposalAtQuit::confirmedLate, true },
        { "short", false, 30.0, ProposalAtQuit::spared, true },
    };
    std::vector<int64_t> ids;
    for (const auto& recording : recordings)
        ids.push_back(finishedRecording(recording));
    for (size_t i = 0; i < recordings.size(); ++i)
        if (recordings[i].proposal == ProposalAtQuit::confirmedLate)
            confirmRemoval(ids[i]);
    shutDown();

    for (size_t i = 0; i < recordings.size(); ++i)
    {
        const bool row = mediaRow(ids[i]);
        EXPECT_EQ(fs::exists(mediaFile(recordings[i].name)), row) << recordings[i].name << ": row " << row;
        if (!recordings[i].dropped)
        {
            EXPECT_TRUE(row) << recordings[i].name;
        }
    }

    // The next start loads the station's list, which drops what the rules drop; the purge then takes the
    // rows and the files together.
    createLoadedLibrary();
    list = listOf(station);
    ASSERT_NE(list, nullptr);
    purgeUntilIdle();
    for (size_t i = 0; i < recordings.size(); ++i)
    {
        const bool kept = !recordings[i].dropped;
        EXPECT_EQ(mediaRow(ids[i]), kept) << recordings[i].name;
        EXPECT_EQ(fs::exists(mediaFile(recordings[i].name)), kept) << recordings[i].name;
        EXPECT_EQ(fs::exists(mediaFile(recordings[i].name, ".sei")), kept) << recordings[i].name;
    }
    EXPECT_EQ(list->getTrackRefsByTrackMediaID(ids[0]).size(), 1u);
}

} // namespace
} // namespace oc::test
