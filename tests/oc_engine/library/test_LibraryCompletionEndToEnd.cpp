/*
 * Sends one recording through the whole completion chain: the library registers the media, the
 * metadata search finds its song and album, and the album named there leads to the album-art
 * search. The fake services get their replies before the library is created. The outcome is read
 * from the events, the Track row, the recorded requests and the trace.
 */
#include "oc_LibraryFixture.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzQuery.h"
#include "support/oc_FakeAppleMusic.h"
#include "support/oc_FakeMusicBrainz.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// The real metadata and album-art workers against the loopback stand-ins of both services.
class LibraryCompletionEndToEndTest : public LibraryFixture
{
protected:
    // Registers three replies linked by their IDs: the artist reply yields "a1", which the
    // recording query carries as arid, and the release "b1" found there is then looked up as reid.
    void serve(const std::string& artist, const std::string& title)
    {
        musicBrainz.reply("artist", MusicBrainzQuery::Term(artist), FakeMusicBrainz::artistList({ { "a1", artist, 100 } }));
        std::string cleaned = title;
        // The query is built from the cleaned title, while the reply names the title as it was
        // given.
        StringUtils::CleanString(cleaned, false, true, true);
        musicBrainz.reply(
            "recording",
            "arid:a1 AND primarytype:album AND status:official recording:\"" + MusicBrainzQuery::Phrase(cleaned) + "\"",
            FakeMusicBrainz::document(
                "<recording-list><recording id=\"r1\" ns2:score=\"100\"><title>" + title +
                "</title><artist-credit><name-credit><artist id=\"a1\"><name>" + artist +
                "</name></artist></name-credit></artist-credit><release-list><release id=\"b1\"><title>First Album"
                "</title><date>2001</date><country>GB</country><release-group type=\"Album\"/><medium-list><medium>"
                "<track-list count=\"10\" offset=\"2\"/></medium></medium-list></release>"
                "</release-list></recording></recording-list>"));
        musicBrainz.reply("release", "reid:b1",
                          FakeMusicBrainz::document("<release-list><release id=\"b1\"><date>2001-05-04</date>"
                                                    "</release></release-list>"));
    }

    // Reads without a WHERE clause, so it suits a table with one track; with several, the last row
    // read would win. IFNULL keeps a NULL column from reaching std::string as a null pointer, and
    // "<no row>" tells an empty table from an empty value.
    std::string trackColumn(const std::string& name) const
    {
        std::string value = "<no row>";
        query(databasePath(), "SELECT IFNULL(" + name + ", '') FROM Track", "",
              [&](sqlite3_stmt* statement) { value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)); });
        return value;
    }

    FakeMusicBrainz musicBrainz;
    FakeAppleMusic catalogue;
};

TEST_F(LibraryCompletionEndToEndTest, ARecordingIsCompletedByTheMetadataAndAlbumArtServices)
{
    serve("Artist X", "Song Y");
    catalogue.cover("image/png", FakeAppleMusic::makeCover(400, 400, "png"));
    library = Library::New(databasePath(), *logProvider, *voteProvider, streamManager);
    library->addListener(&events, listenerThread);
    ASSERT_TRUE(waitForLoaded());

    const auto media = TrackMedia::New(0, nullptr, "Feed", "http://127.0.0.1/7", "medias/1.mp3", "audio/mpeg");
    library->addTrackMedia(media, nullptr, "Artist X", "Song Y", true, true);

    ASSERT_TRUE(events.waitForCount("onLibraryTrackUpdated", 1));
    ASSERT_TRUE(fence());
    EXPECT_EQ(events.named("onLibraryTrackUpdated")[0].objects[0].get(), media->getTrack());
    EXPECT_EQ(trackColumn("MBID"), "r1");
    EXPECT_EQ(trackColumn("MetadataSearchPerformed"), "1");
    // One request for each reply set up in serve: artist, recording, release. The release lookup
    // is therefore at index 2.
    ASSERT_EQ(musicBrainz.requests().size(), 3u);
    EXPECT_EQ(musicBrainz.requests()[2].resource, "release");
    // The match named an album: its album-art search follows and ends with the album's announcement.
    ASSERT_TRUE(events.waitForCount("onLibraryAlbumUpdated", 1));
    EXPECT_EQ(events.named("onLibraryAlbumUpdated")[0].text, "onLibraryAlbumUpdated(artist \"Artist X\", album \"First Album\")");
    ASSERT_TRUE(fence());
    // None of the metadata replies holds a shop link, so this value shows that the album-art
    // result reached the track's row.
    EXPECT_EQ(trackColumn("ShopUrl"), "https://music.example/song/7");
    // Released before the trace is read, so that errors logged while the library shuts down are
    // counted too.
    releaseLibrary();
    EXPECT_TRUE(traceLines("ERROR", "").empty()) << trace.text();
}

} // namespace
} // namespace oc::test
