#include "oc_services/entities/oc_UserActivityRepository.h"

#include "oc_basics/database/oc_SynchronizationDatabase.h"
#include "support/oc_TestTrackMedia.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Track.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace oc
{
namespace
{

// A feed with a chosen kind and server number, the two values that turn up as FeedTypeID and
// FeedID in a stored activity.
class Station : public OVTrackSource
{
public:
    Station(int32_t kind, int64_t serverID) : OVTrackSource(kind, "Station", "", "") { setServerID(serverID); }
    void getResumePlayModeFlags(bool&, bool&, bool&) const override {}
};

// A recorded media of a given length, recorded by a feed or by none.
class RecordedMedia : public test::TestTrackMedia
{
public:
    // The path names no existing file; length and feed come from the overrides below. Inside the
    // initialisers the equal names in parentheses mean the parameters, not the members.
    RecordedMedia(double seconds, ReferenceCountedObjectPtr<OVTrackSource> feed)
        : TestTrackMedia(File("/nonexistent/media.mp3")), seconds(seconds), feed(std::move(feed))
    {
    }
    double getLengthInSeconds() const override { return seconds; }
    ReferenceCountedObjectPtr<OVTrackSource> getFeed() const override { return feed; }

private:
    double seconds;
    ReferenceCountedObjectPtr<OVTrackSource> feed;
};

// A track reference that hands out the given media and track and answers the rest with fixed
// values, so a test controls exactly what the repository can read from it.
class Reference : public ITrackRef
{
public:
    Reference(ReferenceCountedObjectPtr<ITrackMedia> media, ReferenceCountedObjectPtr<ITrack> track)
        : media(std::move(media)), track(std::move(track))
    {
    }
    int64_t getTrackRefID() const override { return 1; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return track; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return {}; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id column) const override
    {
        // Title and artist have texts of their own and other columns give their number, so a value
        // taken from the wrong column shows up in the comparison.
        return column == TrackRefColumn::title    ? "The Title"
               : column == TrackRefColumn::artist ? "The Artist"
                                                  : "column " + std::to_string(column);
    }

private:
    ReferenceCountedObjectPtr<ITrackMedia> media;
    ReferenceCountedObjectPtr<ITrack> track;
};

// The identifier sits on the artist, not on the track, since that is where TitleMBID is expected
// to come from.
ReferenceCountedObjectPtr<ITrack> trackByArtistWithMBID(const std::string& mbid)
{
    ReferenceCountedObjectPtr<Artist> artist(new Artist());
    artist->MBID(mbid);
    ReferenceCountedObjectPtr<Track> track(new Track());
    track->setArtist(artist);
    // Wrapping the raw pointer again is possible because the count lives in the object itself; the
    // new pointer holds the track before the local one lets go.
    return ReferenceCountedObjectPtr<ITrack>(track.get());
}

class UserActivityRepositoryTest : public ::testing::Test
{
protected:
    // The database member already has its value here, as member initialisers run before the
    // constructor body.
    UserActivityRepositoryTest() { repository.Init(database); }

    // Get appends to the vector it is given, so each call starts with a new one.
    std::vector<UserActivity> all()
    {
        std::vector<UserActivity> activities;
        repository.Get(activities);
        return activities;
    }

    ReferenceCountedObjectPtr<ITrackRef> recording(double seconds, ReferenceCountedObjectPtr<OVTrackSource> feed,
                                                   const std::string& mbid = "mbid-1")
    {
        ReferenceCountedObjectPtr<ITrackMedia> media(new RecordedMedia(seconds, std::move(feed)));
        return ReferenceCountedObjectPtr<ITrackRef>(new Reference(media, trackByArtistWithMBID(mbid)));
    }

    test::TempDir dir;
    ReferenceCountedObjectPtr<Database> database { SynchronizationDatabase::Init((dir / "Sync.db").string()).get() };
    UserActivityRepository repository;
};

TEST_F(UserActivityRepositoryTest, InsertGivesTheRowIdentifierAndEveryColumnComesBack)
{
    UserActivity activity;
    activity.ActivityTypeID(UserActivityType::PersonalRadioMemberAdded);
    activity.Timestamp(Time(1700000000123));
    activity.FeedTypeID(4);
    // This is 2^53 + 1, which a double cannot hold: a detour through floating point would return
    // 9007199254740992.
    activity.FeedID(9007199254740993);
    activity.TitleMBID("mbid");
    activity.TitleLengthInSeconds(245);
    activity.TitleArtist("Artist 'quoted'");
    // Reads like SQL on purpose: it must be stored as plain text and leave the table alone.
    activity.TitleName("Title; DROP TABLE UserActivity");
    activity.SharedTypeID(2);
    // Insert writes the new row number back into the object it was given.
    repository.Insert(activity);
    ASSERT_NE(activity.UserActivityID(), 0);

    const UserActivity stored = repository.GetByID(activity.UserActivityID());
    EXPECT_EQ(stored.UserActivityID(), activity.UserActivityID());
    EXPECT_EQ(stored.ActivityTypeID(), UserActivityType::PersonalRadioMemberAdded);
    EXPECT_EQ(stored.Timestamp(), Time(1700000000000)); // whole seconds
    EXPECT_EQ(stored.FeedTypeID(), 4);
    EXPECT_EQ(stored.FeedID(), 9007199254740993);
    EXPECT_EQ(stored.TitleMBID(), "mbid");
    EXPECT_EQ(stored.TitleLengthInSeconds(), 245);
    EXPECT_EQ(stored.TitleArtist(), "Artist 'quoted'");
    EXPECT_EQ(stored.TitleName(), "Title; DROP TABLE UserActivity");
    EXPECT_EQ(stored.SharedTypeID(), 2);

    // Delete sets the number in the passed object to 0. The copy in stored keeps the old one,
    // which the last check needs to look up the missing row.
    repository.Delete(activity);
    EXPECT_EQ(activity.UserActivityID(), 0);
    EXPECT_EQ(repository.GetCount(), 0);
    EXPECT_EQ(repository.GetByID(stored.UserActivityID()).UserActivityID(), 0);
}

TEST_F(UserActivityRepositoryTest, GetAppendsOldestFirstAndLeavesTheVectorAloneWhenEmpty)
{
    // The one element already there tells appending from replacing: after three inserts the size
    // must be 4, with the new rows at index 1 to 3.
    std::vector<UserActivity> activities(1);
    repository.Get(activities);
    EXPECT_EQ(activities.size(), 1u);

    for (const int64_t seconds : { 300, 100, 200 })
    {
        UserActivity activity;
        activity.FeedID(seconds);
        activity.Timestamp(Time(seconds * 1000));
        repository.Insert(activity);
    }
    repository.Get(activities);
    ASSERT_EQ(activities.size(), 4u);
    EXPECT_EQ(activities[1].FeedID(), 100);
    EXPECT_EQ(activities[2].FeedID(), 200);
    EXPECT_EQ(activities[3].FeedID(), 300);
}

TEST_F(UserActivityRepositoryTest, AStationIsReportedUnavailableOnceUntilTheUpload)
{
    repository.Insert(UserActivityType::StationUnavailable, 77);
    repository.Insert(UserActivityType::StationUnavailable, 77);
    repository.Insert(UserActivityType::StationUnavailable, 78);
    repository.Insert(UserActivityType::FavoriteAdded, 77);
    repository.Insert(UserActivityType::FavoriteAdded, 77);
    // One row for the two reports of station 77, one for station 78 and two for the favourites, as
    // only the unavailable type drops repeats.
    EXPECT_EQ(repository.GetCount(), 4);

    const UserActivity first = repository.getByActivityTypeRadio(UserActivityType::StationUnavailable, 77);
    EXPECT_NE(first.UserActivityID(), 0);
    // The caller gave only a station number; the overload itself fills in feed type 1.
    EXPECT_EQ(first.FeedTypeID(), 1);
    EXPECT_EQ(first.FeedID(), 77);

    // The upload deletes what it sent; a new report then counts again.
    for (const UserActivity& sent : all())
        repository.Delete(sent.UserActivityID());
    repository.Insert(UserActivityType::StationUnavailable, 77);
    EXPECT_EQ(repository.GetCount(), 1);
    // No row exists for station 99, so the lookup returns an activity with number 0 and does not
    // fail.
    EXPECT_EQ(repository.getByActivityTypeRadio(UserActivityType::StationUnavailable, 99).UserActivityID(), 0);
}

TEST_F(UserActivityRepositoryTest, AFinishedRecordingCountsFromSixtySeconds)
{
    ReferenceCountedObjectPtr<OVTrackSource> station(new Station(1, 4242));
    // 59.9 has to be compared before any rounding, since rounded to 60 it would pass.
    repository.Insert(UserActivityType::TrackRecorded, recording(59.9, station));
    EXPECT_EQ(repository.GetCount(), 0);

    // Exactly 60 seconds is enough, so the bound is inclusive.
    repository.Insert(UserActivityType::TrackRecorded, recording(60.0, station, "artist-mbid"));
    const std::vector<UserActivity> stored = all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ActivityTypeID(), UserActivityType::TrackRecorded);
    EXPECT_EQ(stored[0].TitleLengthInSeconds(), 60);
    EXPECT_EQ(stored[0].FeedTypeID(), 1);
    EXPECT_EQ(stored[0].FeedID(), 4242);
    EXPECT_EQ(stored[0].TitleName(), "The Title");
    EXPECT_EQ(stored[0].TitleArtist(), "The Artist");
    EXPECT_EQ(stored[0].TitleMBID(), "artist-mbid");
    EXPECT_GT(stored[0].Timestamp(), Time());
}

TEST_F(UserActivityRepositoryTest, ATrackActivityWithoutFeedOrArtistStoresZerosAndEmptyTexts)
{
    repository.Insert(UserActivityType::TrackRecorded, recording(61.7, nullptr));
    ReferenceCountedObjectPtr<ITrackMedia> media(new RecordedMedia(10, nullptr));
    // Ten seconds is far below the recording minimum, yet this row is stored: the minimum does not
    // hold for favourites. The new Track has no artist set, which must not stop the insert.
    repository.Insert(UserActivityType::FavoriteAdded,
                      ReferenceCountedObjectPtr<ITrackRef>(new Reference(media, new Track())));

    const std::vector<UserActivity> stored = all();
    ASSERT_EQ(stored.size(), 2u);
    for (const UserActivity& activity : stored)
    {
        EXPECT_EQ(activity.FeedTypeID(), 0);
        EXPECT_EQ(activity.FeedID(), 0);
    }
    // Both rows can carry the same second, so their order is not fixed. The check therefore uses
    // the sum, with 61.7 cut to 61, and the next line finds the row by its length.
    EXPECT_EQ(stored[0].TitleLengthInSeconds() + stored[1].TitleLengthInSeconds(), 61 + 10);
    const UserActivity& withoutArtist = stored[0].TitleLengthInSeconds() == 10 ? stored[0] : stored[1];
    EXPECT_EQ(withoutArtist.TitleMBID(), "");
}

TEST_F(UserActivityRepositoryTest, ATypeOnlyActivityHasNoFeed)
{
    repository.Insert(UserActivityType::FavoriteRemoved);
    const std::vector<UserActivity> stored = all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ActivityTypeID(), UserActivityType::FavoriteRemoved);
    EXPECT_EQ(stored[0].FeedTypeID(), 0);
    EXPECT_EQ(stored[0].FeedID(), 0);
}

TEST_F(UserActivityRepositoryTest, UpdateRewritesTheRowAndClearEmptiesTheTable)
{
    repository.Insert(UserActivityType::FavoriteAdded, 5);
    repository.Insert(UserActivityType::FavoriteAdded, 6);
    // The fetched object carries its row number, which Update needs to find the row to rewrite.
    UserActivity activity = repository.getByActivityTypeRadio(UserActivityType::FavoriteAdded, 5);
    activity.ActivityTypeID(UserActivityType::FavoriteRemoved);
    activity.TitleName("renamed");
    repository.Update(activity);

    EXPECT_EQ(repository.GetByID(activity.UserActivityID()).ActivityTypeID(), UserActivityType::FavoriteRemoved);
    EXPECT_EQ(repository.GetByID(activity.UserActivityID()).TitleName(), "renamed");
    // The row of station 6 must still be found under its old type and without the new title.
    EXPECT_EQ(repository.getByActivityTypeRadio(UserActivityType::FavoriteAdded, 6).TitleName(), "");

    repository.Clear();
    EXPECT_EQ(repository.GetCount(), 0);
}

TEST_F(UserActivityRepositoryTest, KeptStatementsServeManyCallsAndCloseFinalizesThem)
{
    for (int i = 0; i < 20; ++i)
        repository.Insert(UserActivityType::FavoriteAdded, i);
    EXPECT_EQ(all().size(), 20u);
    // Reading twice shows that a kept statement starts again from the first row.
    EXPECT_EQ(all().size(), 20u);
    repository.Close();
    // With a null second argument SQLite returns the first statement still open on the connection,
    // so null here means that none is left.
    EXPECT_EQ(sqlite3_next_stmt(database->handle(), nullptr), nullptr);

    // A closed repository prepares again at the next use.
    repository.Delete(all().front().UserActivityID());
    EXPECT_EQ(repository.GetCount(), 19);
}

TEST_F(UserActivityRepositoryTest, ASecondRepositoryOnTheSameFileSeesTheRows)
{
    repository.Insert(UserActivityType::FavoriteAdded, 1);
    // Closed first, so the second repository reads rows from the database and not from anything
    // the first one still holds.
    repository.Close();
    UserActivityRepository other;
    other.Init(ReferenceCountedObjectPtr<Database>(SynchronizationDatabase::Init((dir / "Sync.db").string()).get()));
    EXPECT_EQ(other.GetCount(), 1);
}

} // namespace
} // namespace oc
