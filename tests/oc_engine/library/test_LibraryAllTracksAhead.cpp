#include "oc_LibraryFixture.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

// A library that starts with two finished recordings, one of whose files is gone; the start makes their
// all-tracks list without looking at the files.
class LibraryAllTracksAheadTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        createLoadedLibrary();
        releaseLibrary();
        const fs::path medias = fs::path(SystemInfo::getStorageDirectory().getFullPathName()) / "medias";
        fs::create_directories(medias);
        std::ofstream(medias / "kept.mp3") << "audio";
        execute(databasePath(),
                "DELETE FROM TrackList WHERE TrackSourceKind = 62;"
                "INSERT INTO Track (TrackID, Title, ArtistID, AlbumID) VALUES (1, 'Kept', 0, 0), (2, 'Gone', 0, 0);"
                "INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, InOffset, InSample, OutOffset, "
                "OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, SourceFeedID, SourceFeedKind, "
                "Created) VALUES "
                "(1, 1, 'medias/kept.mp3', 'audio/mpeg', 0, 0, 5, 7938000, 2, 44100, 7938000, 5, 0, 0, 1700000000),"
                "(2, 2, 'medias/gone.mp3', 'audio/mpeg', 0, 0, 5, 7938000, 2, 44100, 7938000, 5, 0, 0, 1700000001)");
        createLoadedLibrary();
    }

    // The all-tracks references stored for the media.
    int storedRefsOf(int trackMediaID) const
    {
        int count = 0;
        query(databasePath(),
              "SELECT COUNT(*) FROM TrackRef TR INNER JOIN TrackList TL ON TR.TrackListID = TL.TrackListID "
              "WHERE TL.TrackSourceKind = 62 AND TR.TrackMediaID = " + std::to_string(trackMediaID),
              "", [&](sqlite3_stmt* statement) { count = sqlite3_column_int(statement, 0); });
        return count;
    }

    // The all-tracks page asked for as the screen asks: the list it hands to the lookup.
    ReferenceCountedObjectPtr<TrackList> requestAllTracksList()
    {
        const auto lookup = AllTracksLookup::New("Tracks", "", "", "");
        const auto node = OVNode::New(OVBrowseNodeData::New(NodeKind::browseAllTracks, lookup, "Tracks", "", "", ""));
        const size_t before = events.count("onLibraryNodePrepared");
        library->getBrowseAllTracks(nullptr, ReferenceCountedObjectPtr<IOVNode>(node.get()));
        if (!events.waitForCount("onLibraryNodePrepared", before + 1))
            return nullptr;
        return dynamic_cast<TrackList*>(lookup->getTrackList().get());
    }
};

// Loaded ahead, the list has been checked as its first request would check it: the reference of the
// missing file is gone from the database before anything asked for the list, and the request finds the list
// as it would have loaded it.
TEST_F(LibraryAllTracksAheadTest, AListAskedForAheadIsLoadedWithoutARequestAndHandedOutAsLoaded)
{
    ASSERT_TRUE(fence());
    ASSERT_EQ(storedRefsOf(1), 1);
    ASSERT_EQ(storedRefsOf(2), 1);

    library->prepareAllTracksTrackList();
    EXPECT_TRUE(eventually([&] { return storedRefsOf(2) == 0; }));
    EXPECT_EQ(storedRefsOf(1), 1);

    const auto list = requestAllTracksList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 1);
    {
        TrackList::SharedState::ReadAccess state(list->getState());
        EXPECT_EQ(state->trackRefs.front()->getTrack()->getTitle(), "Kept");
    }
    EXPECT_EQ(requestAllTracksList().get(), list.get()) << "loaded once and kept";
    list->clear();
}

// Not asked for, nothing is loaded before the first request; asked for and requested at once, the request
// does not wait for a quiet moment: it loads the list itself.
TEST_F(LibraryAllTracksAheadTest, WithoutTheAskNothingLoadsAndARequestMeanwhileLoadsItItself)
{
    ASSERT_TRUE(fence());
    EXPECT_EQ(storedRefsOf(2), 1) << "no load without a request";

    library->prepareAllTracksTrackList();
    const auto list = requestAllTracksList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 1);
    EXPECT_EQ(storedRefsOf(2), 0);
    list->clear();
}

// A list longer than the head the screen is answered with: the answer holds the first references by title,
// and the rest follows in steps behind it, announced once the list is whole.
TEST_F(LibraryAllTracksAheadTest, ALongListIsAnsweredWithItsHeadAndMadeWholeBehindIt)
{
    ASSERT_TRUE(fence());
    execute(databasePath(),
            "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 1002) "
            "INSERT INTO Track (TrackID, Title, ArtistID, AlbumID) SELECT i, printf('Song %04d', 1005 - i), 0, 0 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 1002) "
            "INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, InOffset, InSample, OutOffset, "
            "OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, SourceFeedID, SourceFeedKind, Created) "
            "SELECT i, i, 'medias/kept.mp3', 'audio/mpeg', 0, 0, 5, 7938000, 2, 44100, 7938000, 5, 0, 0, 1700000000 "
            "FROM n;"
            "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) SELECT TL.TrackListID, TM.TrackID, "
            "TM.TrackMediaID, 0 FROM TrackMedia TM, TrackList TL WHERE TL.TrackSourceKind = 62 AND TM.TrackMediaID > 2");
    const size_t announced = events.count("onLibraryAddTrackRef");
    const auto list = requestAllTracksList();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->getCount(), 1);
    {
        std::vector<std::string> titles;
        TrackList::SharedState::ReadAccess state(list->getState());
        for (const TrackRef& ref : state->trackRefs)
            titles.push_back(ref.getTrack()->getTitle());
        EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end())) << "in title order from the start";
    }
    EXPECT_TRUE(eventually([&] { return list->getCount() == 1001; })) << "Gone's file is missing";
    EXPECT_TRUE(events.waitForCount("onLibraryAddTrackRef", announced + 1));
    EXPECT_EQ(storedRefsOf(2), 0);
    EXPECT_EQ(requestAllTracksList().get(), list.get());
    list->clear();
}

} // namespace
} // namespace oc::test
