#include "appkit/oc_ScreenScale.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_engine/core/oc_NoticeQueue.h"
#include "oc_services/providers/oc_AlbumArtProvider.h"
#include "support/oc_FakeAppleMusic.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <filesystem>
#include <set>

namespace oc
{

namespace
{
class ArtRecorder : public AlbumArtProvider::Listener
{
public:
    void onAlbumArtSearchFinished(AlbumArtProvider::WorkPtr work) override { results.push_back(work); }
    std::vector<AlbumArtProvider::WorkPtr> results;
};

// Keeps the pool's only thread busy until released, so that a job added after it stays queued.
class BlockingJob : public ThreadPoolJob
{
public:
    BlockingJob() : ThreadPoolJob("Blocking") {}
    JobStatus runJob() override
    {
        running = true;
        while (!released && !shouldExit())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return jobHasFinished;
    }
    std::atomic<bool> running { false };
    std::atomic<bool> released { false };
};

std::set<std::string> filesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}
} // namespace

class AlbumArtProviderTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    const File previousStorage = SystemInfo::getStorageDirectory();
    test::FakeAppleMusic catalogue;
    ThreadPool pool { 1 };
    test::NoticeQueue queue;
    ArtRecorder recorder;
    std::unique_ptr<AlbumArtProvider> provider;

    void SetUp() override
    {
        SystemInfo::setStorageDirectory(File((dir / "Storage").string()));
        ScreenScale::setOverride(1.0);
        provider = std::make_unique<AlbumArtProvider>(pool);
        provider->addListener(&recorder, &queue);
        provider->start();
    }
    void TearDown() override
    {
        provider->stop();
        ScreenScale::setOverride(0);
        SystemInfo::setStorageDirectory(previousStorage);
    }

    std::filesystem::path albums() const { return dir / "Storage" / "albums"; }

    AlbumArtProvider::WorkPtr request(int64_t albumID)
    {
        AlbumArtProvider::WorkPtr work = new AlbumArtProvider::Work();
        work->album = new Album();
        work->album->setAlbumID(albumID);
        work->album->setName("Album " + std::to_string(albumID));
        work->artistName = "Foo";
        work->title = "Song";
        return work;
    }

    AlbumArtProvider::WorkPtr run(int64_t albumID)
    {
        const size_t before = recorder.results.size();
        provider->appendWork(request(albumID));
        EXPECT_TRUE(queue.waitUntil([&] { return recorder.results.size() > before; }));
        return recorder.results.empty() ? nullptr : recorder.results.back();
    }
};

TEST_F(AlbumArtProviderTest, PngCoverEndsAsTheTwoJpegImages)
{
    catalogue.cover("image/png", test::FakeAppleMusic::makeCover(400, 400, "png"));
    AlbumArtProvider::WorkPtr done = run(5);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->searchFinished);
    EXPECT_EQ(done->trackShopUrl, "https://music.example/song/7");
    EXPECT_NE(done->artworkUrl.find("size=1024x1024"), std::string::npos);
    EXPECT_EQ(filesIn(albums()), (std::set<std::string> { "5_nowplaying.jpg", "5_playlist.jpg" }));
    juce::Image image = juce::ImageFileFormat::loadFrom(juce::File((albums() / "5_nowplaying.jpg").string()));
    EXPECT_EQ(image.getWidth(), 256);
}

TEST_F(AlbumArtProviderTest, GifCoverLeavesNothingAndFinishesWithoutArtwork)
{
    catalogue.cover("image/gif", test::FakeAppleMusic::makeCover(100, 100, "gif"));
    AlbumArtProvider::WorkPtr done = run(6);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->searchFinished);
    EXPECT_TRUE(done->artworkUrl.empty());
    EXPECT_TRUE(filesIn(albums()).empty());
}

TEST_F(AlbumArtProviderTest, APictureBombOrAnOversizedCoverLeavesNothing)
{
    // A 1 × 1 screen holding a 65,535 × 65,535 image, served as a JPEG; and a body over the download cap.
    std::string bomb = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    bomb += std::string(",\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x4C\x01\x00;", 17);
    std::string oversized = test::FakeAppleMusic::makeCover(300, 300, "png");
    oversized.resize(16 * 1024 * 1024 + 1, '\0');
    int64_t album = 20;
    for (const auto& [type, bytes] : { std::pair<std::string, std::string> { "image/jpeg", bomb },
                                       std::pair<std::string, std::string> { "image/png", oversized } })
    {
        SCOPED_TRACE(type);
        catalogue.cover(type, bytes);
        AlbumArtProvider::WorkPtr done = run(++album);
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(done->artworkUrl.empty());
        EXPECT_TRUE(filesIn(albums()).empty());
    }
    EXPECT_EQ(catalogue.coverDownloads(), 2u);
}

TEST_F(AlbumArtProviderTest, FailedCatalogueCallsComeBackUnfinished)
{
    struct Case
    {
        int status;
        const char* code;
    } cases[] = { { 503, "RequestThrottled" }, { 429, "RequestThrottled" }, { 401, "" }, { 500, "" } };
    int64_t id = 10;
    for (const Case& c : cases)
    {
        catalogue.searchStatus(c.status);
        AlbumArtProvider::WorkPtr done = run(++id);
        ASSERT_NE(done, nullptr);
        EXPECT_FALSE(done->searchFinished) << c.status;
        EXPECT_EQ(done->errorCode, c.code) << c.status;
        EXPECT_FALSE(done->errorMessage.empty()) << c.status;
    }
    EXPECT_TRUE(queue.waitUntil([&] { return !provider->hasWork(); }));
}

TEST_F(AlbumArtProviderTest, MissingCredentialsFailWithoutARequest)
{
    test::HttpTestEnvironment noKey;
    noKey.set("ORVANE_APPLE_MUSIC_PRIVATE_KEY", std::nullopt);
    AlbumArtProvider::WorkPtr done = run(20);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->searchFinished);
    EXPECT_FALSE(done->errorMessage.empty());
    EXPECT_TRUE(catalogue.searches().empty());
}

TEST_F(AlbumArtProviderTest, StopDuringScalingWaitsForTheJobToLeaveThePool)
{
    catalogue.cover("image/png", test::FakeAppleMusic::makeCover(400, 400, "png"));
    BlockingJob blocker;
    pool.addJob(&blocker, false);
    ASSERT_TRUE(queue.waitUntil([&] { return blocker.running.load(); }));
    provider->appendWork(request(30));
    ASSERT_TRUE(queue.waitUntil([&] { return pool.getNumJobs() == 2; }));
    provider->stop();
    EXPECT_EQ(pool.getNumJobs(), 1);
    blocker.released = true;
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.results.size() == 1; }));
    EXPECT_FALSE(recorder.results[0]->searchFinished);
    EXPECT_TRUE(provider->hasWork());
    EXPECT_TRUE(filesIn(albums()).empty());
    pool.removeJob(&blocker, true, 10000);
}

TEST_F(AlbumArtProviderTest, RequestsRunOneAfterTheOther)
{
    catalogue.cover("image/jpeg", test::FakeAppleMusic::makeCover(300, 300, "jpg"));
    provider->appendWork(request(41));
    provider->appendWork(request(42));
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.results.size() == 2; }));
    EXPECT_EQ(recorder.results[0]->album->getAlbumID(), 41);
    EXPECT_EQ(recorder.results[1]->album->getAlbumID(), 42);
    // Each cover was downloaded only after the previous request had been answered.
    const auto requests = catalogue.loopback().requests();
    std::vector<std::string> order;
    for (const auto& r : requests)
        order.push_back(r.path.rfind("/art", 0) == 0 ? "art" : "search");
    EXPECT_EQ(order, (std::vector<std::string> { "search", "art", "search", "art" }));
    EXPECT_EQ(filesIn(albums()).size(), 4u);
}

} // namespace oc
