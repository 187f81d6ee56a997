/*
 * Asks the library to resume a last source that is stored, absent or unreadable and checks the
 * order of the events and the calls on the stream manager. Each resume ends with one
 * onLibraryTrackSourceResumed event, which carries nulls and zeros when there is nothing to
 * resume. With play requested, a source that is found is activated first, and a station is also
 * handed to the stream manager. Without play, only the resume event is sent.
 */
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryResumeTest : public LibraryFixture
{
protected:
    // The fence has to precede the flush, so that events raised by the work it waits for have
    // arrived when the tests compare the names.
    void settle()
    {
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
    }

    // The event names after onLibraryLoaded.
    std::vector<std::string> namesAfterLoad() const
    {
        // Removes a single leading load event. If the first event is another one, the list is
        // returned whole and the comparison shows what came before.
        auto names = events.names();
        if (!names.empty() && names.front() == "onLibraryLoaded")
            names.erase(names.begin());
        return names;
    }

    // Builds the text with the recorder's own function, so an expected event can be written from
    // the test's object although the library may hold another object for the same row.
    static std::string sourceText(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        return LibraryEventRecorder::describeData(source);
    }
};

TEST_F(LibraryResumeTest, NoLastSourceStillEndsWithTheResumeEvent)
{
    createLoadedLibrary();
    // Both ids are 0, the case without a last source; even with play requested, nothing is
    // activated.
    library->resumeTrackSource(0, 0, true);
    settle();
    ASSERT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryTrackSourceResumed" }));
    EXPECT_EQ(events.named("onLibraryTrackSourceResumed")[0].text, "onLibraryTrackSourceResumed(null, null, 0, 0, 0)");
    EXPECT_TRUE(streamManager.calls.snapshot().empty());
}

TEST_F(LibraryResumeTest, StationWithPlayStreamsLiveThenActivatesThenResumes)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Alpha", 21, true);
    }
    createLoadedLibrary();
    library->resumeTrackSource(station->getID(), 1, true);
    settle();

    // Default flags of a station that provides metadata: not tracks only, live, split.
    EXPECT_EQ(
        streamManager.calls.snapshot(),
        std::vector<std::string>({ "addActiveTrackSource(" + std::to_string(station->getID()) + ", 1, 1, 0, 0)" }));
    // The order is part of the check: the stream is added, which changes the recording list, then
    // the source is activated, and the resume is told last.
    ASSERT_EQ(namesAfterLoad(),
              std::vector<std::string>({ "onLibraryRecordingTrackSourcesChanged", "onLibraryTrackSourceActivated",
                                         "onLibraryTrackSourceResumed" }));
    const std::string source = sourceText(station);
    const auto activated = events.named("onLibraryTrackSourceActivated")[0];
    // Only the end of the text is looked for. The last three values are the flags 0, 1, 1, the
    // same as in the resume event below.
    EXPECT_NE(activated.text.find(", -1, 1, 0, 1, 1)"), std::string::npos) << activated.text;
    EXPECT_NE(activated.objects[3], nullptr) << "activated live: the live-stream reference";
    const auto resumed = events.named("onLibraryTrackSourceResumed")[0];
    EXPECT_EQ(resumed.text, "onLibraryTrackSourceResumed(" + source + ", list, 0, 1, 1)");
    // The activation event has one more object in front, so its indices 1 and 2 match 0 and 1 of
    // the resume event: the same source object and the same list object.
    EXPECT_EQ(resumed.objects[0].get(), activated.objects[1].get());
    EXPECT_EQ(resumed.objects[1].get(), activated.objects[2].get());
    // The one handed to the stream manager is the activated one.
    ASSERT_EQ(streamManager.addedSources().size(), 1u);
    EXPECT_EQ(streamManager.addedSources()[0].get(), activated.objects[1].get());
}

TEST_F(LibraryResumeTest, PlaylistWithPlayIsActivatedWithoutStreaming)
{
    ReferenceCountedObjectPtr<OVPlaylist> playlist;
    {
        StoredSources stored(databasePath());
        playlist = stored.playlist("Songs");
    }
    createLoadedLibrary();
    library->resumeTrackSource(playlist->getID(), 5, true);
    settle();
    EXPECT_TRUE(streamManager.calls.snapshot().empty());
    ASSERT_EQ(namesAfterLoad(),
              std::vector<std::string>({ "onLibraryTrackSourceActivated", "onLibraryTrackSourceResumed" }));
    // The flags differ from a station's 0, 1, 1: a playlist is resumed as tracks only, not live
    // and split, which reads 1, 0, 1.
    EXPECT_EQ(events.named("onLibraryTrackSourceResumed")[0].text,
              "onLibraryTrackSourceResumed(" + sourceText(playlist) + ", list, 1, 0, 1)");
}

TEST_F(LibraryResumeTest, WithoutPlayOnlyAnnouncesAndLaterListenersGetTheResume)
{
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        StoredSources stored(databasePath());
        personalRadio = stored.personalRadio("Mine");
    }
    // Stored with other flags: the source's own defaults count, not these.
    Options::setCurrentTrackSource(personalRadio->getID(), 4, false, false, false);
    createLoadedLibrary();
    library->resumeTrackSource(personalRadio->getID(), 4, false);
    settle();
    EXPECT_TRUE(streamManager.calls.snapshot().empty());
    // Still 1, 0, 1, although the options above hold false for all three flags.
    const std::string expected = "onLibraryTrackSourceResumed(" + sourceText(personalRadio) + ", list, 1, 0, 1)";
    ASSERT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryTrackSourceResumed" }));
    EXPECT_EQ(events.named("onLibraryTrackSourceResumed")[0].text, expected);
    {
        // The block ends the read access before the test calls the library again.
        SharedData<LibraryState>::ReadAccess state(library->getSharedState());
        EXPECT_EQ(state->activeTrackSource, nullptr);
    }
    // Starts at -1 so that a row that was not found differs from a stored 0, the value expected
    // below.
    int started = -1;
    query(databasePath(), "SELECT UserStarted FROM PersonalRadio WHERE PersonalRadioID = ?",
          std::to_string(personalRadio->getID()),
          [&](sqlite3_stmt* statement) { started = sqlite3_column_int(statement, 0); });
    EXPECT_EQ(started, 0);

    // Added after both events were sent, this listener still receives the load event and then the
    // resume event with the same text. It is a local object and is removed before its names are
    // read.
    LibraryEventRecorder late;
    library->addListener(&late, listenerThread);
    ASSERT_TRUE(flushListener());
    library->removeListener(&late);
    EXPECT_EQ(late.names(), std::vector<std::string>({ "onLibraryLoaded", "onLibraryTrackSourceResumed" }));
    EXPECT_EQ(late.named("onLibraryTrackSourceResumed")[0].text, expected);

    // Activating the resumed source with the same flags is still told.
    library->setActive(personalRadio->getID(), 4, true, true, false, true);
    settle();
    // A count of 1 also shows that the resume without play had not sent an activation of its own.
    EXPECT_EQ(events.count("onLibraryTrackSourceActivated"), 1u);
}

TEST_F(LibraryResumeTest, FailedLoadStillEndsWithTheResumeEvent)
{
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Gone", 22);
    }
    createLoadedLibrary();
    // Dropped only after the library has loaded, so the load succeeds and it is the resume that
    // runs into the missing table.
    execute(databasePath(), "DROP TABLE Radio");
    library->resumeTrackSource(station->getID(), 1, true);
    settle();
    ASSERT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryTrackSourceResumed" }));
    EXPECT_EQ(events.named("onLibraryTrackSourceResumed")[0].text, "onLibraryTrackSourceResumed(null, null, 0, 0, 0)");
    // The failure is traced as one error, while listeners see the same event as when there is no
    // last source.
    EXPECT_EQ(traceLines("ERROR", "doResumeLastTrackSource failed: ").size(), 1u);
    EXPECT_TRUE(streamManager.calls.snapshot().empty());
}

TEST_F(LibraryResumeTest, DeletedLastSourceResumesNothing)
{
    createLoadedLibrary();
    // No row has this id. Unlike the dropped table above, the lookup itself works and just finds
    // nothing, but the event is the same.
    library->resumeTrackSource(12345, 5, true);
    settle();
    ASSERT_EQ(namesAfterLoad(), std::vector<std::string>({ "onLibraryTrackSourceResumed" }));
    EXPECT_EQ(events.named("onLibraryTrackSourceResumed")[0].text, "onLibraryTrackSourceResumed(null, null, 0, 0, 0)");
}

} // namespace
} // namespace oc::test
