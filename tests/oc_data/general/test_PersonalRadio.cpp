/*
 * Checks the personal radio, a track source made up of several stations. Objects are created
 * empty, from JSON or from a database row; the tests then change the feed list, rebuild the genre
 * text from the feeds or merge a server copy. The genre text is derived data, so the tests call
 * rebuildGenreString() once the feeds are in place. The last test uses the feed methods from two
 * threads at once, which is why changes to the list go through methods of the object.
 */
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace oc
{

namespace
{
// Each station gets the same server number, so code that compared feeds by number instead of by
// object would mix them up.
ReferenceCountedObjectPtr<Radio> stationWithGenres(const std::string& genres)
{
    auto radio = Radio::New();
    radio->setServerID(1);
    radio->setGenres(genres);
    return radio;
}

ReferenceCountedObjectPtr<OVPersonalRadio> personalRadioFromJson(const char* text)
{
    rapidjson::Document json;
    json.Parse(text);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a pointer.
    EXPECT_FALSE(json.HasParseError()) << text;
    return OVPersonalRadio::New(json);
}

// Parsed anew for each use, which gives equal but independent objects for the merge tests. The
// "lc" value counts seconds, so 1000 becomes 1000000 milliseconds and differs from the Time(5000)
// set below.
const char* const kServerCopy = R"({"t": 4, "id": 12, "tx": "Mix", "st": "Rock", "l": "icon", "al": "Mix radio",
                                    "lc": 1000})";
} // namespace

TEST(PersonalRadio, EmptyAndFromJsonWithStationsInOrder)
{
    auto empty = OVPersonalRadio::New();
    EXPECT_EQ(empty->getKind(), 4);
    EXPECT_TRUE(empty->isPersonalRadio());
    EXPECT_FALSE(empty->hasFeeds());
    EXPECT_EQ(empty->getFeedCount(), 0);
    // Each flag starts with the opposite of the expected value, so an output that is never written
    // fails the test.
    bool tracksOnly = false, live = true, split = false;
    empty->getResumePlayModeFlags(tracksOnly, live, split);
    EXPECT_TRUE(tracksOnly);
    EXPECT_FALSE(live);
    EXPECT_TRUE(split);

    auto mix = personalRadioFromJson(R"({"id": 8589934593, "tx": "Mix", "st": "Rock", "lc": 1600000000,
        "feeds": [{"id": 1, "tx": "One", "st": "Rock"}, {"id": 2, "tx": "Two", "sl": [{"url": "http://h/s"}]}]})");
    // The number is 2^33 + 1; cut to 32 bits it would read 1.
    EXPECT_EQ(mix->getServerID(), 8589934593LL);
    EXPECT_EQ(mix->getName(), "Mix");
    EXPECT_EQ(mix->getServerLastChanged().toMilliseconds(), 1600000000000LL);
    // Stops the test here if the count is wrong, because the lines below index the list.
    ASSERT_EQ(mix->getFeedCount(), 2);
    const auto feeds = mix->getFeeds();
    EXPECT_EQ(feeds[0]->getName(), "One");
    EXPECT_EQ(feeds[1]->getName(), "Two");
    EXPECT_EQ(feeds[1]->Streams().size(), 1u);

    EXPECT_FALSE(personalRadioFromJson(R"({"tx": "No feeds"})")->hasFeeds());
    // An object in place of the list is treated like a missing list: the radio is still created,
    // without feeds.
    EXPECT_FALSE(personalRadioFromJson(R"({"tx": "Feeds not a list", "feeds": {"id": 1}})")->hasFeeds());
}

TEST(PersonalRadio, FeedsCountByObjectNotById)
{
    auto mix = OVPersonalRadio::New();
    auto station = stationWithGenres("Rock");
    auto other = stationWithGenres("Pop");
    mix->addFeed(station);
    mix->addFeed(other);
    // The same station may be in the list more than once, and each entry counts.
    mix->addFeed(station);
    EXPECT_EQ(mix->getFeedCount(), 3);

    auto sameServerId = stationWithGenres("Rock");
    EXPECT_TRUE(mix->containsFeed(station));
    EXPECT_FALSE(mix->containsFeed(sameServerId));

    // Removal takes out both entries of this station, so the count falls from 3 to 1.
    mix->removeFeed(station);
    EXPECT_FALSE(mix->containsFeed(station));
    EXPECT_EQ(mix->getFeedCount(), 1);
    EXPECT_TRUE(mix->containsFeed(other));
    mix->removeFeed(sameServerId);
    EXPECT_EQ(mix->getFeedCount(), 1);
}

TEST(PersonalRadio, GenreTextHasEveryWordOnceInOrderOfFirstAppearance)
{
    struct Case
    {
        std::vector<std::string> feeds;
        const char* genres;
    };
    // In the first case the double space yields no empty word, and the second feed adds just
    // "Jazz" because "Pop" is already there. Words are compared with their case, so "rock", "Rock"
    // and "ROCK" all stay.
    const Case cases[] = {
        { { "Rock  Pop", "Pop Jazz" }, "Rock Pop Jazz" },
        { { "", " Jazz ", "" }, "Jazz" },
        { { "rock Rock", "ROCK" }, "rock Rock ROCK" },
        { {}, "" },
    };
    for (const Case& c : cases)
    {
        auto mix = OVPersonalRadio::New();
        // The old text has to be replaced, not extended, also when there are no feeds and the
        // result is empty.
        mix->setGenres("stale");
        for (const std::string& genres : c.feeds)
            mix->addFeed(stationWithGenres(genres));
        mix->rebuildGenreString();
        EXPECT_EQ(mix->getGenres(), c.genres);
    }
}

TEST(PersonalRadio, MergeTakesTheTimeStampAndTheFourTexts)
{
    using Change = std::function<void(OVPersonalRadio&)>;
    // Each entry changes a single value, so a value missing from either the comparison or the
    // copying is reported by its name.
    const std::pair<const char*, Change> changes[] = {
        { "time stamp", [](OVPersonalRadio& r) { r.setServerLastChanged(Time(5000)); } },
        { "name", [](OVPersonalRadio& r) { r.setName("Other"); } },
        { "genres", [](OVPersonalRadio& r) { r.setGenres("Jazz"); } },
        { "icon", [](OVPersonalRadio& r) { r.setIcon("other"); } },
        { "accessibility label", [](OVPersonalRadio& r) { r.setAccessibilityLabel("Other"); } },
    };
    auto stored = personalRadioFromJson(kServerCopy);
    // The return value tells whether something changed; merging an equal copy gives false.
    EXPECT_FALSE(stored->mergeServerState(*personalRadioFromJson(kServerCopy)));
    for (const auto& [what, change] : changes)
    {
        auto server = personalRadioFromJson(kServerCopy);
        change(*server);
        auto copy = personalRadioFromJson(kServerCopy);
        EXPECT_TRUE(copy->mergeServerState(*server)) << what;
        EXPECT_EQ(copy->getServerLastChanged(), server->getServerLastChanged()) << what;
        EXPECT_EQ(copy->getName(), server->getName()) << what;
        EXPECT_EQ(copy->getGenres(), server->getGenres()) << what;
        EXPECT_EQ(copy->getIcon(), server->getIcon()) << what;
        EXPECT_EQ(copy->getAccessibilityLabel(), server->getAccessibilityLabel()) << what;
    }

    // The local side carries its own state and a different ID. The merge must neither overwrite
    // these nor report them as a change.
    auto local = personalRadioFromJson(kServerCopy);
    local->setID(3);
    local->setUserStarted(true);
    local->setFavorite(true);
    local->setLastFeedActivity(Time(7000));
    auto server = personalRadioFromJson(kServerCopy);
    // Feeds are outside this merge: the additional station on the server side is no change and is
    // not taken over.
    server->addFeed(Radio::New());
    server->setID(9);
    EXPECT_FALSE(local->mergeServerState(*server));
    EXPECT_EQ(local->getID(), 3);
    EXPECT_TRUE(local->getUserStarted());
    EXPECT_TRUE(local->getFavorite());
    EXPECT_EQ(local->getLastFeedActivity(), Time(7000));
    EXPECT_FALSE(local->hasFeeds());
}

TEST(PersonalRadio, RowConstructorReadsTheColumnsByPosition)
{
    // Declared before the database pointer and therefore destroyed after it, since locals go in
    // reverse order.
    test::TempDir dir;
    auto db = OrvaneDatabase::Init((dir / "Orvane.db").string());
    db->ExecNonQuery("INSERT INTO PersonalRadio (PersonalRadioID, ServerID, ServerLastChanged, Name, Genres, "
                     "UserStarted, UserRecorded, Favorite, FavoriteSortOrder, LastFeedActivity) VALUES (5, "
                     "8589934593, 1600000000, 'Mix', 'Rock Pop', 1, 0, 1, 2, 1700000000)");
    sqlite3_stmt* statement = nullptr;
    // The order of these columns is what the row constructor relies on. A column added or moved
    // here without the same change there would shift the values behind it.
    db->Prepare("SELECT PersonalRadioID, ServerID, ServerLastChanged, Name, Genres, UserStarted, UserRecorded, "
                "Favorite, FavoriteSortOrder, LastFeedActivity FROM PersonalRadio",
                &statement);
    ASSERT_EQ(db->Step(&statement), SQLITE_ROW);
    // Must happen before Finalize(), because the column values belong to the statement and its
    // current row.
    auto mix = OVPersonalRadio::New(ReferenceCountedObjectPtr<Database>(db.get()), statement);
    db->Finalize(&statement);
    EXPECT_EQ(mix->getKind(), 4);
    EXPECT_EQ(mix->getID(), 5);
    EXPECT_EQ(mix->getServerID(), 8589934593LL);
    EXPECT_EQ(mix->getServerLastChanged().toMilliseconds(), 1600000000000LL);
    EXPECT_EQ(mix->getName(), "Mix");
    EXPECT_EQ(mix->getGenres(), "Rock Pop");
    EXPECT_TRUE(mix->getUserStarted());
    EXPECT_FALSE(mix->getUserRecorded());
    EXPECT_TRUE(mix->getFavorite());
    EXPECT_EQ(mix->getFavoriteSortOrder(), 2);
    EXPECT_EQ(mix->getLastFeedActivity().toMilliseconds(), 1700000000000LL);
    // The row brings no feeds along; the constructor leaves the list empty.
    EXPECT_FALSE(mix->hasFeeds());
}

TEST(PersonalRadio, FeedsAreReadOnOneThreadWhileAnotherChangesThem)
{
    auto mix = OVPersonalRadio::New();
    auto station = stationWithGenres("Rock");
    std::atomic<bool> done { false };
    std::atomic<size_t> reads { 0 };
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                // The loop needs a list that the other thread cannot alter, since an erase during
                // the loop would invalidate its iterators.
                for (const auto& feed : mix->getFeeds())
                    EXPECT_NE(feed, nullptr);
                (void)mix->containsFeed(station);
                mix->rebuildGenreString();
                ++reads;
            }
        });
    // Runs at least 2000 rounds and then on until the reader has finished one pass; without the
    // second condition a thread that starts late might never overlap with the changes.
    for (int i = 0; i < 2000 || reads.load() == 0; ++i)
    {
        // The station is added and removed within the same round, so the final check that it is
        // absent has a definite answer.
        mix->addFeed(station);
        mix->addFeed(stationWithGenres("Pop"));
        mix->removeFeed(station);
        // Each round leaves one more "Pop" station. Dropping the oldest above four keeps the list
        // short and also makes entries disappear while the reader is at work.
        mix->updateFeeds(
            [](std::vector<ReferenceCountedObjectPtr<Radio>>& feeds)
            {
                if (feeds.size() > 4)
                    feeds.erase(feeds.begin());
            });
    }
    // Has to come before join(), as the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_FALSE(mix->containsFeed(station));
}

} // namespace oc
