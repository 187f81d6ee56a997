/*
 * Adds recordings to a library and checks which songs, artists, track references, lookups and log
 * messages result. The tests mostly go through the scenario's add() and check right after it;
 * where addTrackMedia() is called directly, settle() follows before the checks. Storing a
 * recording and listing it are separate outcomes: a recording can get its id while the list
 * receives no reference to it.
 */
#include "oc_TrackMediaScenario.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryTrackMediaAddTest : public TrackMediaScenario
{
};

// An empty artist is replaced by "Unknown Artist" in the object, the database and the messages.
// Positions in a list start at 1, and no lookup is made for such a song.
TEST_F(LibraryTrackMediaAddTest, RecordingWithoutArtistBecomesUnknownArtistsSongAtPositionOne)
{
    const auto media = newMedia();
    add(media, "", "Song A");

    ASSERT_NE(media->getTrackMediaID(), 0);
    ASSERT_NE(media->getTrack(), nullptr);
    EXPECT_EQ(media->getTrack()->getTitle(), "Song A");
    EXPECT_EQ(media->getTrack()->getArtist()->Name(), "Unknown Artist");
    EXPECT_EQ(artistNames(), std::vector<std::string>({ "Unknown Artist" }));
    EXPECT_EQ(column("SELECT Pos FROM TrackRef WHERE TrackListID = " + std::to_string(list->getTrackListID())),
              std::vector<std::string>({ "1" }));
    EXPECT_EQ(lookups(), 0u);
    EXPECT_TRUE(logHolds("\"Song A - Unknown Artist\" added"));
    EXPECT_EQ(traceLines("INFO", "library.onTrackChanged: \"Feed\". \"Unknown Artist\" - \"Song A\", album art "
                                 "searched: false")
                  .size(),
              1u);
    ASSERT_EQ(events.count("onLibraryAddTrackRef"), 1u);
    // The event must carry the same reference object that the list holds, so the two are compared
    // by address.
    const auto refs = list->getTrackRefsByTrackMediaID(media->getTrackMediaID());
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(events.named("onLibraryAddTrackRef")[0].objects[0].get(), refs[0].get());
}

// A lookup needs a new song, a real artist, a title and the caller's consent. Each row after the
// first lacks one of these, so the lookups stay at 1.
TEST_F(LibraryTrackMediaAddTest, NewSongWithKnownArtistIsLookedUpUnknownArtistInAnyCaseIsNot)
{
    struct Case
    {
        const char* artist;
        const char* title;
        bool lookUp;
        size_t lookups;
    };
    // The fourth row shows that the unknown artist is recognised regardless of case and with more
    // text after the name.
    const Case cases[] = {
        { "Band", "Song", true, 1 },         { "Band", "Song", true, 0 },   // the second recording
        { "Band", "Other", false, 0 },       { "UNKNOWN artist and friends", "Song", true, 0 },
        { "Band", "", true, 0 },
    };
    // lookups() keeps counting across the rows, so the expectation is a running total: 1, 1, 1, 1,
    // 1. Each row uses a new file name.
    size_t expected = 0;
    int file = 0;
    for (const auto& c : cases)
    {
        add(newMedia("medias/" + std::to_string(++file) + ".mp3"), c.artist, c.title, true, c.lookUp);
        expected += c.lookups;
        EXPECT_EQ(lookups(), expected) << c.artist << " - " << c.title;
    }
    // The second recording of "Band - Song" joined the first one's song.
    EXPECT_EQ(column("SELECT COUNT(*) FROM Track WHERE Title = 'Song'"), std::vector<std::string>({ "2" }));
    // All five recordings are stored, including the one without a title and the one that joined an
    // existing song.
    EXPECT_EQ(column("SELECT COUNT(*) FROM TrackMedia"), std::vector<std::string>({ "5" }));
}

// The fourth argument of add() decides what happens when the song is already listed: true adds a
// second reference flagged as a duplicate, false adds none. The refused recording is still stored.
TEST_F(LibraryTrackMediaAddTest, ListedSongGetsFlaggedDuplicateOrNoReferenceAtAll)
{
    add(newMedia("medias/1.mp3"), "Band", "Song");
    add(newMedia("medias/2.mp3"), "Band", "Song", true);
    const auto refused = newMedia("medias/3.mp3");
    add(refused, "Band", "Song", false);

    ASSERT_EQ(list->getCount(), 2);
    {
        TrackList::SharedState::ReadAccess state(list->getState());
        std::vector<bool> duplicates;
        for (const auto& ref : state->trackRefs)
            duplicates.push_back(ref.getIsDuplicateInTrackList());
        EXPECT_EQ(duplicates, std::vector<bool>({ false, true }));
    }
    EXPECT_NE(refused->getTrackMediaID(), 0);
    EXPECT_TRUE(list->getTrackRefsByTrackMediaID(refused->getTrackMediaID()).empty());
    EXPECT_EQ(events.count("onLibraryAddTrackRef"), 2u);
    // Waits for the two expected messages, then settles, so that a wrong third message would have
    // time to show up before the exact count.
    ASSERT_TRUE(eventually([&] { return logMessages().size() >= 2; }));
    settle();
    const auto messages = logMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "\"Song - Band\" added"), 2);
}

// While the all-tracks list is not loaded, an add causes one event. Once it is loaded, an add
// causes two, first for the recording's own list and then for all tracks, which makes 1 + 2 = 3.
TEST_F(LibraryTrackMediaAddTest, LoadedAllTracksListGetsItsOwnReferenceAndEvent)
{
    add(newMedia("medias/1.mp3"), "Band", "Before");
    EXPECT_EQ(events.count("onLibraryAddTrackRef"), 1u);

    loadAllTracks();
    add(newMedia("medias/2.mp3"), "Band", "After");
    const auto added = events.named("onLibraryAddTrackRef");
    ASSERT_EQ(added.size(), 3u);
    auto* ownRef = dynamic_cast<ITrackRef*>(added[1].objects[0].get());
    auto* allRef = dynamic_cast<ITrackRef*>(added[2].objects[0].get());
    ASSERT_NE(ownRef, nullptr);
    ASSERT_NE(allRef, nullptr);
    EXPECT_EQ(ownRef->getITrackList().get(), list.get());
    EXPECT_EQ(allRef->getITrackList().get(), allTracks.get());
    // Both songs have a row in the all-tracks list, including the one added before that list was
    // loaded.
    EXPECT_EQ(column("SELECT COUNT(*) FROM TrackRef WHERE TrackListID = " + std::to_string(allTracks->getTrackListID())),
              std::vector<std::string>({ "2" }));
}

// A null list is a valid way to store a recording without listing it: the media gets an id, no
// reference event is sent and no failure is logged.
TEST_F(LibraryTrackMediaAddTest, NullMediaIsIgnoredAndMissingListStillStoresTheMedia)
{
    library->addTrackMedia(nullptr, list, "Band", "Song", true, true);
    const auto media = newMedia();
    library->addTrackMedia(media, nullptr, "Band", "Song", true, true);
    settle();
    EXPECT_NE(media->getTrackMediaID(), 0);
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(events.count("onLibraryAddTrackRef"), 0u);
    EXPECT_TRUE(traceLines("ERROR", "failed").empty());
}

class GermanLibraryTrackMediaAddTest : public TrackMediaScenario
{
protected:
    GermanLibraryTrackMediaAddTest() : TrackMediaScenario("de") {}
};

// With "de" the stored artist name is still the English "Unknown Artist", and the second recording
// reuses the first one's artist row instead of adding another.
TEST_F(GermanLibraryTrackMediaAddTest, RecordingsWithoutArtistShareOneArtistRow)
{
    add(newMedia("medias/1.mp3"), "", "Lied A");
    add(newMedia("medias/2.mp3"), "", "Lied B");
    EXPECT_EQ(artistNames(), std::vector<std::string>({ "Unknown Artist" }));
    EXPECT_EQ(lookups(), 0u);
}

} // namespace
} // namespace oc::test
