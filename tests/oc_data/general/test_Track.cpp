/*
 * Checks a track in memory, its row in the database and the genre list behind it. The in-memory
 * tests build tracks with artistNamed and albumNamed and read them back through getters, column
 * texts and the media list. TrackDatabaseTest lets toDB bind a track to an insert and reads the
 * row back as one line of text. The last tests look at the genre list, which has to be one object
 * shared by tracks and threads.
 */
#include "oc_data/general/oc_Track.h"

#include "oc_FakeTrackMedia.h"
#include "oc_LibraryTest.h"

#include <future>
#include <set>

namespace oc
{
namespace
{

using TrackPtr = ReferenceCountedObjectPtr<Track>;

// The ID stays 0 unless a test needs one; only the database test passes IDs, since the column
// texts depend on the name alone.
ReferenceCountedObjectPtr<Artist> artistNamed(const std::string& name, int64_t id = 0)
{
    ReferenceCountedObjectPtr<Artist> artist = new Artist();
    artist->Name(name);
    artist->ArtistID(id);
    return artist;
}

ReferenceCountedObjectPtr<Album> albumNamed(const std::string& name, int64_t id = 0)
{
    ReferenceCountedObjectPtr<Album> album = new Album();
    album->setName(name);
    album->setAlbumID(id);
    return album;
}

TEST(Track, ANewTrackHasNoGenreArtistOrAlbumAndIsShownByItsTitle)
{
    TrackPtr track = new Track();
    EXPECT_EQ(track->getTrackID(), 0);
    // No genre is -1 because 0 is a real genre, Blues.
    EXPECT_EQ(track->getGenre(), -1);
    EXPECT_EQ(track->getArtist(), nullptr);
    EXPECT_EQ(track->getAlbum(), nullptr);
    EXPECT_EQ(track->getRating() + track->getTrackNumber(), 0);
    EXPECT_FALSE(track->getAlreadyExported());
    EXPECT_FALSE(track->getMetadataSearchPerformed());
    EXPECT_EQ(track->getTrackMediaCount(), 0u);
    EXPECT_EQ(track->getTrackMediaByID(1), nullptr);

    track->setTitle("Sinnerman");
    EXPECT_EQ(track->getColumnString(TrackColumn::album), "");
    EXPECT_EQ(track->getColumnString(TrackColumn::artist), "");
    // Without an artist the combined column is the title alone, with no " - " after it.
    EXPECT_EQ(track->getColumnString(TrackColumn::titleAndArtist), "Sinnerman");
}

TEST(Track, ColumnsShowAlbumArtistTitleAndTitleWithArtist)
{
    struct Case
    {
        std::string title, artist, album;
        // The loop below uses the column number as index into this list, so the texts must follow
        // the numeric order of TrackColumn, starting with album at 0.
        std::vector<std::string> columns; // album, artist, title, title and artist, one number past them
    };
    const std::vector<Case> cases = {
        { "Sinnerman", "", "", { "", "", "Sinnerman", "Sinnerman", "" } },
        { "", "Nina Simone", "", { "", "Nina Simone", "", "Nina Simone", "" } },
        { "Sinnerman",
          "Nina Simone",
          "Pastel Blues",
          { "Pastel Blues", "Nina Simone", "Sinnerman", "Sinnerman - Nina Simone", "" } },
        { "", "", "Pastel Blues", { "Pastel Blues", "", "", "", "" } },
    };
    for (const Case& c : cases)
    {
        TrackPtr track = new Track();
        track->setTitle(c.title);
        // An empty name in a case means that no artist is set at all, not an artist with an empty
        // name. The same holds for the album.
        if (!c.artist.empty())
            track->setArtist(artistNamed(c.artist));
        if (!c.album.empty())
            track->setAlbum(albumNamed(c.album));
        // The loop runs one step past the last column, so an unknown number is tried too and has
        // to give an empty text.
        for (int column = TrackColumn::album; column <= TrackColumn::titleAndArtist + 1; ++column)
        {
            EXPECT_EQ(track->getColumnString(TrackColumn::Id(column)), c.columns[column])
                << c.title << "/" << c.artist << " " << column;
            // The text starts as "x" to show that appendColumnString adds to what is there: for
            // the title "Sinnerman" the result is "xSinnerman". An empty column leaves "x" as it
            // was.
            std::string gathered = "x";
            track->appendColumnString(TrackColumn::Id(column), gathered);
            EXPECT_EQ(gathered, "x" + c.columns[column]) << c.title << "/" << c.artist << " " << column;
        }
        EXPECT_EQ(track->getColumnString(TrackColumn::Id(-1)), "");
    }
}

TEST(Track, TheMediaListKeepsTheOrderOfAddingAndRemovesEveryEntryOfAMedia)
{
    TrackPtr track = new Track();
    const Track::TrackMediaPtr first = new test::FakeTrackMedia(11);
    const Track::TrackMediaPtr second = new test::FakeTrackMedia(12);
    // A different object with the same ID as second, which tells lookup by ID apart from
    // comparison by object.
    const Track::TrackMediaPtr sameID = new test::FakeTrackMedia(12);
    track->addTrackMedia(first);
    track->addTrackMedia(second);
    // The list accepts the same media twice, and each adding makes its own entry.
    track->addTrackMedia(first);
    track->addTrackMedia(sameID);

    ASSERT_EQ(track->getTrackMediaCount(), 4u);
    EXPECT_EQ(track->getTrackMediaByIndex(0), first);
    EXPECT_EQ(track->getTrackMediaByIndex(1), second);
    EXPECT_EQ(track->getTrackMediaByIndex(2), first);
    EXPECT_EQ(track->getTrackMediaByIndex(3), sameID);
    // Two entries have the ID 12; the one added first is returned.
    EXPECT_EQ(track->getTrackMediaByID(12), second);
    EXPECT_EQ(track->getTrackMediaByID(13), nullptr);

    // Both entries of first go in one call, at index 0 and index 2, and the rest close up in
    // order.
    track->removeTrackMedia(first);
    ASSERT_EQ(track->getTrackMediaCount(), 2u);
    EXPECT_EQ(track->getTrackMediaByIndex(0), second);
    EXPECT_EQ(track->getTrackMediaByID(11), nullptr);
    // Removal compares the object and not the ID, so sameID stays and is now what the ID 12 finds.
    track->removeTrackMedia(second);
    EXPECT_EQ(track->getTrackMediaByID(12), sameID);
    // Only the local pointer still counts the object, so removal gave back the counts of both
    // entries.
    EXPECT_EQ(first->getReferenceCount(), 1);
}

class TrackDatabaseTest : public test::LibraryTest
{
protected:
    // Inserts the track with the binding of toDB, then reads the row back past the database layer.
    std::string storeAndRead(const Track& track)
    {
        sqlite3_stmt* statement = nullptr;
        database->Prepare("INSERT INTO Track (Title, TrackNumber, MBID, ArtistID, AlbumID, Genre, Rating, ShopUrl, "
                          "AlreadyExported, MetadataSearchPerformed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          &statement);
        int index = 1;
        // toDB takes the next free parameter number and moves it on. Ten columns starting at 1
        // leave it at 11, ready for a caller that binds more.
        track.toDB(*database, &statement, index);
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a string.
        EXPECT_EQ(index, 11);
        const int64_t id = database->ExecInsert(&statement);
        database->Finalize(&statement);
        return probe->row(
            "SELECT Title, TrackNumber, MBID, ArtistID, AlbumID, Genre, Rating, ShopUrl, AlreadyExported, "
            "MetadataSearchPerformed FROM Track WHERE TrackID = " +
            std::to_string(id));
    }
};

TEST_F(TrackDatabaseTest, ToDBBindsTheTenColumnsInTableOrder)
{
    TrackPtr track = new Track();
    track->setTitle("Sinnerman");
    // The row arrives as its columns joined by "|". A track without artist and album stores 0 for
    // both IDs, a missing genre stores -1, and the two unset texts appear as nothing between the
    // bars.
    EXPECT_EQ(storeAndRead(*track), "Sinnerman|0||0|0|-1|0||0|0");

    track->setTrackNumber(7);
    track->setMBID("mbid-4");
    track->setArtist(artistNamed("Nina Simone", 12));
    track->setAlbum(albumNamed("Pastel Blues", 34));
    track->setGenre(8);
    track->setRating(5);
    track->setShopUrl("https://127.0.0.1/shop");
    track->setAlreadyExported(true);
    track->setMetadataSearchPerformed(true);
    EXPECT_EQ(storeAndRead(*track), "Sinnerman|7|mbid-4|12|34|8|5|https://127.0.0.1/shop|1|1");
}

TEST(Track, TheGenreListIsTheId3v1ListWithWinampsExtensionsUnderOurNames)
{
    const Track track;
    const ITrack::GenreList& genres = track.getGenreList();
    ASSERT_EQ(genres.size(), 126u);

    std::set<int32_t> numbers;
    for (const auto& [name, number] : genres)
        numbers.insert(number);
    // 126 different numbers with 0 as the smallest and 125 as the largest leave no gap, so each
    // number from 0 to 125 has exactly one name. The set is ordered, which makes begin and rbegin
    // the two ends.
    EXPECT_EQ(numbers.size(), 126u);
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 125);

    // The names are lookup keys and must match character for character, including the spaces
    // around hyphens and signs.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        { "Blues", 0 },        { "Hip - Hop", 7 },      { "R & B", 14 },       { "Euro - Techno", 25 },
        { "Trip - Hop", 27 },  { "Jazz + Funk", 29 },   { "AlternRock", 40 },  { "Techno - Industrial", 51 },
        { "Pop - Folk", 53 },  { "Pop / Funk", 62 },    { "Psychadelic", 67 }, { "Lo - Fi", 71 },
        { "Rock & Roll", 78 }, { "Hard Rock", 79 },     { "Folk", 80 },        { "Folk - Rock", 81 },
        { "Bebob", 85 },       { "Avantgarde", 90 },    { "Humour", 100 },     { "Drum Solo", 122 },
        { "A cappella", 123 }, { "Euro - House", 124 }, { "Dance Hall", 125 },
    };
    for (const auto& [name, number] : expected)
    {
        const auto found = genres.find(name);
        // ASSERT is needed because the next line reads through the iterator.
        ASSERT_NE(found, genres.end()) << name;
        EXPECT_EQ(found->second, number) << name;
    }
    for (const char* standardForm : { "Hip-Hop", "R&B", "Jazz+Funk", "Pop/Funk", "A capella", "Euro-House" })
        EXPECT_EQ(genres.count(standardForm), 0u) << standardForm;
}

TEST(Track, EveryTrackAndThreadSharesTheOneGenreList)
{
    // The temporary track is gone after this statement, but the pointer stays usable because the
    // list does not belong to the track.
    const ITrack::GenreList* list = &Track().getGenreList();
    std::vector<std::future<const ITrack::GenreList*>> others;
    // The launch policy async makes each call run on a thread of its own; with the default policy
    // it could run later on this one.
    for (int i = 0; i < 4; ++i)
        others.push_back(std::async(std::launch::async, [] { return &Track().getGenreList(); }));
    for (auto& other : others)
        EXPECT_EQ(other.get(), list);
}

} // namespace
} // namespace oc
