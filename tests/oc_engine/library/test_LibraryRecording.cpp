/*
 * Drives the library's start, stop and remove requests for recordings and checks what each leaves
 * behind: calls on the stream manager, change events, the stored row and the list the library
 * answers. Starting puts a source on the list, stopping leaves it there and removing takes it off
 * without a stream manager call. The tests call settle() after such requests before they count
 * events or read rows.
 */
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

using Sources = std::vector<ReferenceCountedObjectPtr<OVTrackSource>>;

class LibraryRecordingTest : public LibraryFixture
{
protected:
    // The fence comes first, so that events raised by the work it waits for are covered by the
    // flush. A failed ASSERT returns from this helper only: the test is marked as failed, but its
    // body goes on.
    void settle()
    {
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
    }

    // The names in the answer to one getRecordingTrackSources.
    std::vector<std::string> recordingList()
    {
        // Taken before the request, so the wait is for one more answer than there was, however
        // many lists were asked for earlier.
        const size_t before = events.count("onLibraryGetRecordingTrackSourcesFinished");
        library->getRecordingTrackSources(this);
        EXPECT_TRUE(events.waitForCount("onLibraryGetRecordingTrackSourcesFinished", before + 1));
        const auto answer = events.named("onLibraryGetRecordingTrackSourcesFinished").back();
        EXPECT_EQ(answer.context, this);
        std::vector<std::string> names;
        // Keeps the order of the answer, which the sorting test relies on.
        for (const auto& object : answer.objects)
            names.push_back(dynamic_cast<OVTrackSource*>(object.get())->getName());
        return names;
    }

    // The library's own object of the stored station (the one the answer hands out).
    ReferenceCountedObjectPtr<OVTrackSource> libraryObject(const std::string& name)
    {
        // The null context tells this request from those of recordingList(), which pass the
        // fixture.
        library->getRecordingTrackSources(nullptr);
        EXPECT_TRUE(events.waitFor(
            [](const auto& all)
            {
                for (const auto& event : all)
                    if (event.name == "onLibraryGetRecordingTrackSourcesFinished" && event.context == nullptr)
                        return true;
                return false;
            }));
        // Goes through every list answer recorded so far, oldest first, so the object may come
        // from an earlier recordingList() call. Without a source of that name the result is null.
        for (const auto& event : events.named("onLibraryGetRecordingTrackSourcesFinished"))
            for (const auto& object : event.objects)
                if (auto* source = dynamic_cast<OVTrackSource*>(object.get());
                    source != nullptr && source->getName() == name)
                    return source;
        return nullptr;
    }
};

// The change event counts up to 1 with the empty start, stays at 1 with the empty stop and reaches
// 2 with the empty removal. None of the three touches the stream manager.
TEST_F(LibraryRecordingTest, EmptyRequestsStillTellAboutTheListExceptStop)
{
    createLoadedLibrary();
    library->startRecordingTrackSources({}, false, true, false);
    settle();
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 1u);
    library->stopRecordingTrackSources({}, false);
    settle();
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 1u);
    library->removeTrackSourcesFromRecording({});
    settle();
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 2u);
    EXPECT_TRUE(streamManager.calls.snapshot().empty());
    EXPECT_EQ(recordingList(), std::vector<std::string>());
}

TEST_F(LibraryRecordingTest, StoppedSourceStaysListedRemovedOneLeavesWithoutStopping)
{
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha", 31);
        personalRadio = stored.personalRadio("Beta");
    }
    createLoadedLibrary();
    // Read before the start, because the start is expected to move the activity time forward and
    // the later row is compared with this one.
    const auto before = readStationRow(databasePath(), station->getID());
    library->startRecordingTrackSources({ station, personalRadio }, true, false, true);
    settle();
    const std::string stationID = std::to_string(station->getID());
    const std::string personalRadioID = std::to_string(personalRadio->getID());
    // One call for each source, in the order of the request, with the same flags behind both ids.
    EXPECT_EQ(streamManager.calls.snapshot(),
              std::vector<std::string>({ "addActiveTrackSource(" + stationID + ", 1, 0, 0, 1)",
                                         "addActiveTrackSource(" + personalRadioID + ", 1, 0, 0, 1)" }));
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 1u);
    const auto row = readStationRow(databasePath(), station->getID());
    EXPECT_EQ(row.userRecorded, 1);
    EXPECT_GT(row.lastFeedActivity, before.lastFeedActivity);
    EXPECT_EQ(recordingList(), std::vector<std::string>({ "Alpha", "Beta" }));

    // Only the stream manager hears of the stop: the event count stays at 1 and Alpha is still
    // listed.
    library->stopRecordingTrackSources({ station }, true);
    settle();
    EXPECT_EQ(streamManager.calls.snapshot().back(), "removeActiveTrackSource(" + stationID + ", 1)");
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 1u);
    EXPECT_EQ(recordingList(), std::vector<std::string>({ "Alpha", "Beta" }));

    // The number of calls is kept to show that the removal adds none, although Beta was started
    // and never stopped.
    const size_t streamCalls = streamManager.calls.snapshot().size();
    // Passes the object from the library's answer, not the one the test stored.
    library->removeTrackSourcesFromRecording({ libraryObject("Beta") });
    settle();
    EXPECT_EQ(streamManager.calls.snapshot().size(), streamCalls);
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 2u);
    EXPECT_EQ(recordingList(), std::vector<std::string>({ "Alpha" }));
}

TEST_F(LibraryRecordingTest, StartHandsTheCallersSourceOver)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Gamma", 32);
    }
    createLoadedLibrary();
    library->startRecordingTrackSources({ station }, false, true, false);
    settle();
    ASSERT_EQ(streamManager.addedSources().size(), 1u);
    // Compares pointers, not ids: the stream manager gets the very object the caller passed in,
    // and the recorded flag below is set on that object too.
    EXPECT_EQ(streamManager.addedSources()[0].get(), station.get());
    EXPECT_TRUE(station->getUserRecorded());
}

// The preferred recording mode a start stores: deviations from the station's default only.
struct ModeCase
{
    bool splitStream;
    bool providesMetadata;
    // The stored value: 0 where the start agrees with the station's default, otherwise 2 for a
    // split start and 3 for an unsplit one.
    int mode;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to describe the
// case in its output, so it has to stay in the same namespace as ModeCase.
void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << "split " << c.splitStream << " metadata " << c.providesMetadata;
}

// Inherits settle() and the library set-up, and adds GetParam() for the table of cases.
class LibraryRecordingModeTest : public LibraryRecordingTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(LibraryRecordingModeTest, StartStoresThePreferredMode)
{
    const ModeCase c = GetParam();
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Delta", 33, c.providesMetadata);
    }
    createLoadedLibrary();
    library->startRecordingTrackSources({ station }, false, c.splitStream, false);
    settle();
    EXPECT_EQ(readStationRow(databasePath(), station->getID()).preferedPlayMode, c.mode);
}

// The default is to split exactly when the station provides metadata. An unsplit start of a
// station with metadata deviates and stores 3, a split start without metadata deviates and stores
// 2, and the two cases where both flags agree store 0.
INSTANTIATE_TEST_SUITE_P(Modes, LibraryRecordingModeTest,
                         ::testing::Values(ModeCase { false, true, 3 }, ModeCase { true, false, 2 },
                                           ModeCase { false, false, 0 }, ModeCase { true, true, 0 }));

// Upper-case letters come before lower-case ones in byte order: M is 0x4D, Z 0x5A and a 0x61.
// "Zet" is a prefix of "Zeta" and goes before it. A sort that ignored case would put "alpha"
// first.
TEST_F(LibraryRecordingTest, ListIsSortedByTheNamesBytes)
{
    {
        StoredSources stored(databasePath());
        for (const char* name : { "alpha", "Zeta", "Zet", "Not recorded" })
            stored.station(name);
        stored.personalRadio("Mu");
    }
    // The flags are written straight into the rows before the library is loaded, so the list has
    // to come from the stored state, without any start request.
    execute(databasePath(), "UPDATE Radio SET UserRecorded = 1 WHERE Name <> 'Not recorded'; "
                            "UPDATE PersonalRadio SET UserRecorded = 1");
    createLoadedLibrary();
    EXPECT_EQ(recordingList(), std::vector<std::string>({ "Mu", "Zet", "Zeta", "alpha" }));
}

TEST_F(LibraryRecordingTest, OtherKindsArePassedOverWithAWarning)
{
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    {
        StoredSources stored(databasePath());
        playlist = stored.playlist("List");
    }
    createLoadedLibrary();
    library->startRecordingTrackSources({ playlist, nullptr }, false, true, false);
    library->stopRecordingTrackSources({ playlist }, false);
    library->removeTrackSourcesFromRecording({ playlist });
    settle();
    EXPECT_TRUE(streamManager.calls.snapshot().empty());
    // One event each for the start and the removal, none for the stop, just as with empty
    // requests.
    EXPECT_EQ(events.count("onLibraryRecordingTrackSourcesChanged"), 2u);
    // The start warns twice, for the playlist and for the null entry, and the stop and the removal
    // once each: 2 + 1 + 1 = 4.
    EXPECT_EQ(traceLines("WARNING", "is neither a station nor a personal radio").size(), 4u);
}

} // namespace
} // namespace oc::test
