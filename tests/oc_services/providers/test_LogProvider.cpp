#include "oc_basics/database/oc_LogDatabase.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_FakeTrackMedia.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_NoticeQueue.h"
#include "oc_services/entities/oc_LogRepository.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ManualClock.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace oc
{

namespace
{
class Source : public OVTrackSource
{
public:
    Source(int32_t kind, const std::string& name) : OVTrackSource(kind, name, "", "") {}
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override {}
};

using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

SourcePtr station(const std::string& name)
{
    return SourcePtr(new Source(NodeKind::radioStation, name));
}

SourcePtr personalRadio(const std::string& name)
{
    return SourcePtr(new Source(NodeKind::personalRadio, name));
}

class OwnedList : public ITrackList
{
public:
    explicit OwnedList(SourcePtr owner) : owner(std::move(owner)) {}
    int64_t getTrackListID() const override { return 1; }
    SourcePtr getOwner() const override { return owner; }
    ReferenceCountedObjectPtr<ITrackRef> getCurrentITrackRef() const override { return nullptr; }

private:
    SourcePtr owner;
};

class DoomedMedia : public test::FakeTrackMedia
{
public:
    explicit DoomedMedia(std::string reason) : FakeTrackMedia(1), reason(std::move(reason)) {}
    bool shouldBeDeleted() const override { return true; }
    std::string getShouldBeDeletedReason() const override { return reason; }

private:
    std::string reason;
};

// A reference whose title-and-artist column is the given text.
class Ref : public ITrackRef
{
public:
    Ref(std::string text, SourcePtr owner, ReferenceCountedObjectPtr<ITrackMedia> media = nullptr)
        : text(std::move(text)), list(new OwnedList(std::move(owner))), media(std::move(media))
    {
    }
    int64_t getTrackRefID() const override { return 1; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return nullptr; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return list; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id column) const override
    {
        return column == TrackRefColumn::titleAndArtist ? text : "column " + std::to_string(column);
    }

private:
    std::string text;
    ReferenceCountedObjectPtr<ITrackList> list;
    ReferenceCountedObjectPtr<ITrackMedia> media;
};

ReferenceCountedObjectPtr<ITrackRef> ref(const std::string& text, SourcePtr owner,
                                         ReferenceCountedObjectPtr<ITrackMedia> media = nullptr)
{
    return ReferenceCountedObjectPtr<ITrackRef>(new Ref(text, std::move(owner), std::move(media)));
}

class Recorder : public LogProvider::Listener
{
public:
    void onLogChanged() override { ++changes; }
    void onGetLogFinished(void* requester, std::vector<Log> rows) override { answers.push_back({ requester, rows }); }

    struct Answer
    {
        void* requester;
        std::vector<Log> rows;
    };
    int changes = 0;
    std::vector<Answer> answers;
};

class LogProviderTest : public ::testing::Test
{
protected:
    LogProviderTest()
    {
        Options::setLanguageStrings("en");
        Options::DatabaseFile(File((home.dataHome() / "Orvane" / "Orvane.db").string()));
        std::filesystem::create_directories(home.dataHome() / "Orvane");
        provider = new LogProvider(clock);
        provider->addListener(&recorder, queue);
    }

    ~LogProviderTest() override
    {
        provider->removeListener(&recorder);
        provider->stop();
        provider = nullptr;
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    std::filesystem::path logFile() const { return home.dataHome() / "Orvane" / "Log.db"; }

    // Every row, oldest first, through the provider.
    std::vector<Log> rows()
    {
        const size_t before = recorder.answers.size();
        provider->getLog(this, "", 0, Time(), Time(), 0, false);
        EXPECT_TRUE(queue.waitUntil([&] { return recorder.answers.size() > before; }));
        return recorder.answers.size() > before ? recorder.answers.back().rows : std::vector<Log>();
    }

    // The one entry that the operation writes.
    Log only(const std::function<void()>& operation)
    {
        const auto before = rows().size();
        operation();
        const auto after = rows();
        EXPECT_EQ(after.size(), before + 1);
        return after.size() == before + 1 ? after.back() : Log();
    }

    test::TempHome home;
    test::ManualClock clock { Time(1720181049000LL) };
    test::NoticeQueue queue;
    Recorder recorder;
    ReferenceCountedObjectPtr<LogProvider> provider;
};

class StartedLogProviderTest : public LogProviderTest
{
protected:
    StartedLogProviderTest() { provider->start(); }
};
} // namespace

TEST_F(StartedLogProviderTest, StartupNamesTheVersionWithTheApplicationAsSource)
{
    const Log entry = only([&] { provider->logStartup("2.5"); });
    EXPECT_EQ(entry.getMessage(), "Version 2.5 started");
    EXPECT_EQ(entry.getCategory(), Log::General);
    EXPECT_EQ(entry.getSource(), "Orvane");
    EXPECT_EQ(entry.getMessageTypeID(), Log::Plain);
    EXPECT_EQ(entry.getMessageData(), "");
    EXPECT_EQ(entry.getTimestamp(), clock.now());
}

TEST_F(StartedLogProviderTest, StreamEventsOfAStationAndOfAPersonalRadio)
{
    const SourcePtr jazz = station("Jazz FM");
    const SourcePtr mix = personalRadio("My Mix");
    const std::string url = "http://127.0.0.1/jazz";
    struct Case
    {
        std::function<void(const SourcePtr&)> operation;
        const char* plain;
        const char* feed;
    };
    const Case cases[] = {
        { [&](const SourcePtr& s) { provider->logStreamConnecting(s, jazz, url); },
          "Connecting to \"http://127.0.0.1/jazz\"", "Connecting \"Jazz FM\" to \"http://127.0.0.1/jazz\"" },
        { [&](const SourcePtr& s) { provider->logStreamConnected(s, jazz, url); }, "Connected",
          "\"Jazz FM\" connected" },
        { [&](const SourcePtr& s) { provider->logStreamConnectionFailed(s, jazz); }, "Connection failed",
          "Connection to \"Jazz FM\" failed" },
        { [&](const SourcePtr& s) { provider->logUpdatingStreams(s, jazz); }, "Updating stream addresses",
          "\"Jazz FM\" is updating stream addresses" },
        { [&](const SourcePtr& s) { provider->logStreamsUpdated(s, jazz); }, "Stream addresses updated",
          "Stream addresses of \"Jazz FM\" updated" },
        { [&](const SourcePtr& s) { provider->logNewMedia(s, jazz, "Miles Davis", "So What"); },
          "\"So What - Miles Davis\" is playing", "\"Jazz FM\" is playing \"So What - Miles Davis\"" },
    };
    for (const Case& c : cases)
    {
        const Log plain = only([&] { c.operation(jazz); });
        EXPECT_EQ(plain.getMessage(), c.plain);
        EXPECT_EQ(plain.getSource(), "Jazz FM");
        EXPECT_EQ(plain.getCategory(), Log::StreamingAndRecording);

        const Log feed = only([&] { c.operation(mix); });
        EXPECT_EQ(feed.getMessage(), c.feed);
        EXPECT_EQ(feed.getSource(), "My Mix");
        EXPECT_EQ(feed.getCategory(), Log::StreamingAndRecording);
    }
}

TEST_F(StartedLogProviderTest, AFailedRecordingWriteNamesTheFolderAndTheCause)
{
    const SourcePtr jazz = station("Jazz FM");
    const SourcePtr mix = personalRadio("My Mix");
    struct Case
    {
        SourcePtr source;
        int error;
        std::string text;
    };
    const Case cases[] = {
        { jazz, ENOSPC, "The recording can't be written to \"/srv/medias\": disk full" },
        { mix, ENOSPC, "The recording of \"Jazz FM\" can't be written to \"/srv/medias\": disk full" },
        { jazz, EDQUOT, "The recording can't be written to \"/srv/medias\": disk quota exceeded" },
        { jazz, EROFS, "The recording can't be written to \"/srv/medias\": the disk is read-only" },
        { jazz, EACCES, "The recording can't be written to \"/srv/medias\": permission denied" },
        { jazz, EIO, "The recording can't be written to \"/srv/medias\": input/output error" },
        { jazz, EFBIG, "The recording can't be written to \"/srv/medias\": " + std::string(std::strerror(EFBIG)) },
    };
    for (const Case& c : cases)
    {
        const Log entry = only([&] { provider->logRecordingWriteFailed(c.source, jazz, "/srv/medias", c.error); });
        EXPECT_EQ(entry.getMessage(), c.text);
        EXPECT_EQ(entry.getSource(), c.source->getName());
        EXPECT_EQ(entry.getCategory(), Log::StreamingAndRecording);
    }
    Options::setLanguageStrings("de");
    EXPECT_EQ(only([&] { provider->logRecordingWriteFailed(jazz, jazz, "/srv/medias", ENOSPC); }).getMessage(),
              "Die Aufnahme kann nicht in \"/srv/medias\" geschrieben werden: Datentr\xC3\xA4ger voll");
    Options::setLanguageStrings("en");
}

TEST_F(StartedLogProviderTest, NewMediaWithOneOfArtistAndTitleEmptyGivesTheOtherAlone)
{
    const SourcePtr jazz = station("Jazz FM");
    EXPECT_EQ(only([&] { provider->logNewMedia(jazz, jazz, "", "So What"); }).getMessage(), "\"So What\" is playing");
    EXPECT_EQ(only([&] { provider->logNewMedia(jazz, jazz, "Miles Davis", ""); }).getMessage(),
              "\"Miles Davis\" is playing");
}

TEST_F(StartedLogProviderTest, TrackReferenceEventsNameTheListOwner)
{
    const SourcePtr jazz = station("Jazz FM");
    const Log added = only([&] { provider->logTrackRefAdded(ref("So What - Miles Davis", jazz)); });
    EXPECT_EQ(added.getMessage(), "\"So What - Miles Davis\" added");
    EXPECT_EQ(added.getSource(), "Jazz FM");
    EXPECT_EQ(added.getCategory(), Log::Library);

    const Log finished = only([&] { provider->logTrackRefRecodingFinished(ref("Blue in Green", jazz)); });
    EXPECT_EQ(finished.getMessage(), "\"Blue in Green\" finished recording");
    EXPECT_EQ(finished.getCategory(), Log::StreamingAndRecording);

    const Log removed = only([&] { provider->logTrackRefRemoved(ref("Freddie", jazz), ""); });
    EXPECT_EQ(removed.getMessage(), "\"Freddie\" removed");
    EXPECT_EQ(removed.getCategory(), Log::Library);

    const Log renamed = only([&] { provider->logTrackRenamed(jazz, "Old - A", "New - B"); });
    EXPECT_EQ(renamed.getMessage(), "\"Old - A\" renamed to \"New - B\"");
    EXPECT_EQ(renamed.getSource(), "Jazz FM");
    EXPECT_EQ(renamed.getCategory(), Log::Library);
}

TEST_F(StartedLogProviderTest, RemovalsAppendTheirReasonsAndNothingIsWrittenForAllTracks)
{
    const SourcePtr jazz = station("Jazz FM");
    const ReferenceCountedObjectPtr<ITrackMedia> partial(new DoomedMedia("Partial track"));
    EXPECT_EQ(
        only([&] { provider->logTrackRefRemoved(ref("Freddie", jazz, partial), "Playlist too long"); }).getMessage(),
        "\"Freddie\" removed. Playlist too long.. Partial track.");
    EXPECT_EQ(only([&] { provider->logTrackRefRemoved(ref("Freddie", jazz, partial), ""); }).getMessage(),
              "\"Freddie\" removed. Partial track.");

    const auto before = rows().size();
    provider->logTrackRefRemoved(ref("Freddie", AllTracksTrackSource::New(), partial), "Purged");
    EXPECT_EQ(rows().size(), before);
}

TEST_F(StartedLogProviderTest, StartedStoppedAndPausedAppendAReasonWithoutFullStop)
{
    const SourcePtr jazz = station("Jazz FM");
    struct Case
    {
        std::function<void(const std::string&)> operation;
        const char* text;
    };
    const Case cases[] = {
        { [&](const std::string& r) { provider->logTrackSourceStartedStreamingOrRecording(jazz, true, r); },
          "Started streaming" },
        { [&](const std::string& r) { provider->logTrackSourceStartedStreamingOrRecording(jazz, false, r); },
          "Started recording" },
        { [&](const std::string& r) { provider->logTrackSourceStoppedStreamingOrRecording(jazz, true, r); },
          "Stopped streaming" },
        { [&](const std::string& r) { provider->logTrackSourceStoppedStreamingOrRecording(jazz, false, r); },
          "Stopped recording" },
        { [&](const std::string& r) { provider->logTrackSourcePausedRecording(jazz, r); }, "Paused recording" },
    };
    for (const Case& c : cases)
    {
        const Log bare = only([&] { c.operation(""); });
        EXPECT_EQ(bare.getMessage(), c.text);
        EXPECT_EQ(bare.getSource(), "Jazz FM");
        EXPECT_EQ(bare.getCategory(), Log::StreamingAndRecording);
        EXPECT_EQ(only([&] { c.operation("No network"); }).getMessage(), std::string(c.text) + ". No network");
    }
}

TEST_F(StartedLogProviderTest, PlaceholdersAreReplacedEverywhereButOnlyInTheirExactCase)
{
    const SourcePtr jazz = station("Jazz FM");
    EXPECT_EQ(only([&] { provider->logTrackRenamed(jazz, "{newTrack}", "{NEWTRACK}"); }).getMessage(),
              "\"{NEWTRACK}\" renamed to \"{NEWTRACK}\"");
}

TEST_F(StartedLogProviderTest, WithGermanSettingsTheTextsAreGerman)
{
    Options::setLanguageStrings("de");
    const SourcePtr mix = personalRadio("Meine Mischung");
    EXPECT_EQ(only([&] { provider->logStartup("2.5"); }).getMessage(), "Version 2.5 gestartet");
    EXPECT_EQ(only([&] { provider->logStreamConnecting(mix, station("Jazz FM"), "http://x"); }).getMessage(),
              "Verbinde \"Jazz FM\" zu \"http://x\"");
    EXPECT_EQ(only([&] { provider->logTrackSourcePausedRecording(mix, ""); }).getMessage(), "Aufnahme pausiert");
    // Entries keep the language of their time.
    Options::setLanguageStrings("en");
    const auto all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].getMessage(), "Version 2.5 gestartet");
}

TEST_F(LogProviderTest, EntriesLoggedBeforeStartAppearOnceItHasRun)
{
    provider->logStartup("1");
    provider->logStartup("2");
    clock.advance(1000);
    provider->logStartup("3");
    EXPECT_EQ(recorder.changes, 0);
    provider->start();
    const auto all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].getMessage(), "Version 1 started");
    EXPECT_EQ(all[2].getMessage(), "Version 3 started");
    EXPECT_EQ(recorder.changes, 3);
    EXPECT_TRUE(std::filesystem::exists(logFile()));
}

TEST_F(LogProviderTest, EveryInsertTellsEveryListenerOnce)
{
    test::NoticeQueue otherQueue;
    Recorder other;
    provider->addListener(&other, otherQueue);
    provider->start();
    for (int i = 0; i < 5; ++i)
        provider->logStartup(std::to_string(i));
    rows(); // its answer follows every earlier notice
    ASSERT_TRUE(otherQueue.waitUntil([&] { return !other.answers.empty(); }));
    EXPECT_EQ(recorder.changes, 5);
    EXPECT_EQ(other.changes, 5);
    provider->removeListener(&other);
}

TEST_F(LogProviderTest, QueriesGoToEveryListenerWithTheRequesterAndTheArguments)
{
    provider->start();
    const SourcePtr jazz = station("Jazz FM");
    provider->logStartup("1");
    provider->logStreamConnected(jazz, jazz, "");
    clock.advance(5000);
    provider->logTrackRefAdded(ref("So What", jazz));
    int requester = 0;
    provider->getLog(&requester, "jazz", 2, Time(), Time(), 0, false);
    ASSERT_TRUE(queue.waitUntil([&] { return !recorder.answers.empty(); }));
    EXPECT_EQ(recorder.answers[0].requester, &requester);
    ASSERT_EQ(recorder.answers[0].rows.size(), 1u);
    EXPECT_EQ(recorder.answers[0].rows[0].getMessage(), "Connected");

    provider->getLog(&requester, "", 0, clock.now(), Time(), 0, false);
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.answers.size() == 2; }));
    ASSERT_EQ(recorder.answers[1].rows.size(), 1u);
    EXPECT_EQ(recorder.answers[1].rows[0].getMessage(), "\"So What\" added");
}

TEST_F(LogProviderTest, StartPurgesEntriesOlderThanThirtyDays)
{
    {
        auto database = LogDatabase::Init(logFile().string());
        LogRepository early(database);
        const Time now = Time::getCurrentTime();
        early.insertLog(now - RelativeTime::days(31), Log::General, Log::Plain, "Orvane", "old", "");
        early.insertLog(now - RelativeTime::days(1), Log::General, Log::Plain, "Orvane", "recent", "");
    }
    provider->start();
    const auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].getMessage(), "recent");
}

TEST_F(LogProviderTest, AProviderStoppedBeforeItRanLosesItsEntriesQuietly)
{
    provider->logStartup("1");
    provider->stop();
    provider->logStartup("2");
    EXPECT_EQ(recorder.changes, 0);
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(LogProviderTest, EntriesLoggedJustBeforeStopAreInTheFileAfterwards)
{
    provider->start();
    rows();
    for (int i = 0; i < 3; ++i)
        provider->logStartup(std::to_string(i));
    provider->stop();
    queue.synchronize();
    EXPECT_EQ(recorder.changes, 3);

    LogRepository reader(LogDatabase::Init(logFile().string())); // not purged: the clock is in the past
    const auto all = reader.get("", 0, Time(), Time(), 0, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].getMessage(), "Version 0 started");
    EXPECT_EQ(all[2].getMessage(), "Version 2 started");
}

TEST_F(LogProviderTest, ALogFileThatCannotBeOpenedEndsTheWorkerButNoCaller)
{
    test::TraceCapture trace(CTracer::ERROR);
    std::filesystem::create_directories(logFile()); // a folder where the file should be
    provider->start();
    provider->logStartup("1");
    provider->getLog(this, "", 0, Time(), Time(), 0, false);
    provider->stop();
    queue.synchronize();
    EXPECT_EQ(recorder.changes, 0);
    EXPECT_TRUE(recorder.answers.empty());
    EXPECT_NE(trace.text().find("Thread LogProvider Worker aborted"), std::string::npos) << trace.text();
}

// A stream address with a password is logged, and thus shown on the log screen, without it; so is an
// address in any text of an entry.
TEST_F(StartedLogProviderTest, AddressesAreLoggedWithoutTheirPassword)
{
    const SourcePtr jazz = station("Jazz FM");
    const std::string url = "http://listener:s3cret-pw@127.0.0.1:8000/jazz";
    EXPECT_EQ(only([&] { provider->logStreamConnecting(jazz, jazz, url); }).getMessage(),
              "Connecting to \"http://127.0.0.1:8000/jazz\"");
    EXPECT_EQ(only([&] { provider->logStreamConnecting(personalRadio("Mix"), jazz, url); }).getMessage(),
              "Connecting \"Jazz FM\" to \"http://127.0.0.1:8000/jazz\"");
    const Log renamed =
        only([&] { provider->logTrackRenamed(station("http://a:b-secret@127.0.0.1/x"), "old", url); });
    EXPECT_EQ(renamed.getSource(), "http://127.0.0.1/x");
    EXPECT_EQ(renamed.getMessage(), "\"old\" renamed to \"http://127.0.0.1:8000/jazz\"");
}

// Rows an earlier version wrote with a password lose it when the log is opened; other rows stay as they were.
TEST_F(LogProviderTest, RowsOfAnEarlierVersionLoseTheirPasswordsAtTheStart)
{
    {
        auto database = LogDatabase::Init(logFile().string());
        database->Upgrade(1);
        LogRepository repository;
        repository.Init(database);
        // Rows older than 30 days (by the system's clock) go at the start.
        repository.insertLog(Time::getCurrentTime(), Log::StreamingAndRecording, Log::Plain, "Jazz FM",
                             "Connecting to \"http://listener:s3cret-pw@127.0.0.1:8000/jazz\"", "");
        repository.insertLog(Time::getCurrentTime(), Log::Library, Log::Plain, "Jazz FM", "\"a@b\" added", "");
    }
    provider->start();
    const std::vector<Log> entries = rows();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].getMessage(), "Connecting to \"http://127.0.0.1:8000/jazz\"");
    EXPECT_EQ(entries[1].getMessage(), "\"a@b\" added");
    const std::string bytes = test::readFileBytes(logFile());
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
}

} // namespace oc
