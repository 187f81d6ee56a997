// The main road: a station started through the real library records with the real stream manager from the
// loopback ICY server, and its titles end up in the library's rows and events.
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"

#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_StreamManagerImpl.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeTransport.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ManualClock.h"

#include "systemconfiguration/oc_Reachability.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryMainRoadTest : public LibraryFixture
{
protected:
    LibraryMainRoadTest()
    {
        Options::StorageDirectory(File((home.home() / "storage").string()));
        Options::MinimumRemainingStorage(0);
        Options::RecordingMode(0);
        Options::WifiRecordingOnly(false);
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
        OCHttpShoutcastRecorderScriptingBridge::Register();
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        reachability->Start();
        environment = new EnvironmentTracker();
        manager = new StreamManagerImpl(gui, mixer, *logProvider, *reachability, *environment, clock);
        manager->setTransport(transport.get());
        library = Library::New(databasePath(), *logProvider, *voteProvider, *manager,
                               std::make_unique<FakeMetadataWorker>(workerCalls),
                               std::make_unique<FakeAlbumArtWorker>(workerCalls));
        library->addListener(&events, listenerThread);
        manager->setLibrary(library.get());
        manager->start(false);
    }

    ~LibraryMainRoadTest() override
    {
        manager->stop();
        releaseLibrary();
        manager->setLibrary(nullptr);
        manager = nullptr;
        reachability->Close();
    }

    // Two songs of a few seconds, one tone each.
    std::string twoSongs()
    {
        const std::filesystem::path file = home.home() / "songs.mp3";
        ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*(440+440*mod(floor(t/3)\\,2))*t)*0.5:s=44100:d=30", "-c:a",
                 "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        return readFileBytes(file);
    }

    std::vector<std::string> mediaLabels() const
    {
        std::vector<std::string> labels;
        query(databasePath(),
              "SELECT A.Name || ' - ' || T.Title FROM TrackMedia M JOIN Track T ON M.TrackID = T.TrackID "
              "JOIN Artist A ON T.ArtistID = A.ArtistID ORDER BY M.TrackMediaID",
              "",
              [&](sqlite3_stmt* statement)
              {
                  const unsigned char* text = sqlite3_column_text(statement, 0);
                  labels.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
              });
        return labels;
    }
    bool labelled(const std::string& label) const
    {
        const auto labels = mediaLabels();
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }

    HttpTestEnvironment environmentVariables;
    LoopbackServer server;
    ManualClock clock;
    ManualCallQueue gui { "GUI" };
    FakeAudioMixer mixer;
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<EnvironmentTracker> environment;
    ReferenceCountedObjectPtr<FakeTransport> transport = new FakeTransport();
    ReferenceCountedObjectPtr<StreamManagerImpl> manager;
};

TEST_F(LibraryMainRoadTest, AStationStartedThroughTheLibraryGetsRowsWithTheStreamsTitles)
{
    IcyStream stream;
    stream.audio = twoSongs();
    stream.titles = { "Artist One - Song One", "Artist Two - Song Two" };
    stream.metaInt = 8000;
    stream.blocksPerTitle = 6;
    server.icyStream("/radio", stream);
    ReferenceCountedObjectPtr<Radio> station;
    {
        StoredSources stored(databasePath());
        station = stored.station("Main Road", 41, true);
    }
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/radio"));
    station->Streams(streams);
    ASSERT_TRUE(waitForLoaded());

    library->startRecordingTrackSources({ station }, false, true, false);
    EXPECT_TRUE(eventually([&] { return labelled("Artist One - Song One"); })) << mediaLabels().size();
    EXPECT_TRUE(eventually([&] { return labelled("Artist Two - Song Two"); })) << mediaLabels().size();
    EXPECT_TRUE(events.waitForCount("onLibraryAddTrackRef", 1));
}

} // namespace
} // namespace oc::test
