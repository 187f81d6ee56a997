/*
 * Checks a component that shows a picture from a cache file or downloads it over HTTP, with a
 * placeholder when neither works. A request creates a task that runs on a thread pool, and its
 * result comes back to the component on the message thread through the GUI call queue. The tests
 * therefore keep the message loop running while they wait, and serve the pictures from a local
 * server that counts requests. Pictures of different colours tell which source was used, and the
 * task's own flags tell how far it got. A last test draws the rounded image component into a
 * memory image and looks at single pixels.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_basics/threads/oc_WaitableEvent.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"

#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace oc
{
namespace
{

// Encodes a picture of one colour in memory. The software image type keeps the pixels in ordinary
// memory, independent of the platform's native image format.
std::string pngBytes(juce::Colour colour, int width = 8, int height = 8)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

std::string jpegBytes(juce::Colour colour, int width, int height)
{
    // JPEG has no alpha channel, so the source image is plain RGB.
    juce::Image image(juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

juce::File juceFile(const File& file)
{
    return juce::File(juce::String::fromUTF8(file.getFullPathName().c_str()));
}

void writeFile(const File& file, const std::string& bytes)
{
    // Creates the folder first, because the file cannot be written into a folder that does not
    // exist.
    juceFile(file).getParentDirectory().createDirectory();
    juceFile(file).replaceWithData(bytes.data(), bytes.size());
}

bool near(juce::Colour a, juce::Colour b)
{
    // Allows a difference of 2 per channel, for example 253 against 255, but not 252. Alpha is not
    // compared, so transparency needs a check of its own.
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2;
}

// A job that holds its pool thread until released, so that later jobs wait behind it.
class BlockingJob : public ThreadPoolJob
{
public:
    BlockingJob() : ThreadPoolJob("blocker") {}
    JobStatus runJob() override
    {
        // Waits without a time limit, so a test has to signal release or the pool thread never
        // becomes free.
        release.wait(-1);
        return jobHasFinished;
    }
    WaitableEvent release;
};

class HttpImageComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name joins suite and test name, so tests do not share cache files.
        folder = juce::File(juce::String(std::getenv("HOME")))
                     .getChildFile("image-cache")
                     .getChildFile(juce::String(info->test_suite_name()) + "-" + info->name());
        // Removes what an interrupted earlier run may have left; an old picture there would be
        // shown in place of a download.
        folder.deleteRecursively();
        folder.createDirectory();
        // Only names the path. The file itself exists once a test writes it or a download stores
        // it.
        cacheFile = File(folder.getChildFile("logo.png").getFullPathName().toStdString());
    }

    void TearDown() override
    {
        // The order matters. Destroying the component abandons its task, then the jobs run out
        // while messages are still handled, then calls already queued are delivered. The folder
        // goes last, because a running job could still use the cache file.
        component.reset();
        waitUntil([this] { return pool.getNumJobs() == 0; });
        gui.flush();
        folder.deleteRecursively();
    }

    static bool waitUntil(const std::function<bool()>& condition)
    {
        // Must run on the message thread, since results arrive only while its loop is running. It
        // gives up after about 2000 x 10 ms = 20 seconds, with one last look at the condition.
        for (int i = 0; i < 2000; ++i)
        {
            if (condition())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return condition();
    }

    std::function<juce::Drawable*()> placeholderFactory()
    {
        // The lambda refers to the fixture, so the fixture has to outlive the tasks that hold it;
        // TearDown() sees to that by emptying the pool. The drawable is handed over as a plain new
        // object and the fixture keeps no pointer to it.
        return [this]
        {
            ++placeholdersMade;
            // Drawables are components: made on the message thread only, never on the image pool.
            if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++placeholdersMadeOffTheMessageThread;
            auto* drawable = new juce::DrawableRectangle();
            drawable->setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 10.0f)));
            drawable->setFill(juce::Colours::grey);
            return drawable;
        };
    }

    void request(const std::string& url, bool force = false)
    {
        component->setImageWithUrl(url, cacheFile, placeholderFactory(), force);
    }

    bool waitForResult()
    {
        // Ends on success and on failure alike, so the caller still has to check which of the two
        // it got.
        return waitUntil([this] { return component->getImage().isValid() || component->getPlaceholder() != nullptr; });
    }

    juce::Colour shownColour() const { return component->getImage().getPixelAt(2, 2); }

    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    OCGuiCallQueue gui;
    ThreadPool pool { 3 };
    // Declared after gui and pool, which it is given to work with, so it is also destroyed before
    // them. Tests replace it when they need a component without an earlier address.
    std::unique_ptr<HttpImageComponent> component = std::make_unique<HttpImageComponent>("logo", false, gui, pool);
    juce::File folder;
    File cacheFile { std::string() };
    std::atomic<int> placeholdersMade { 0 };
    std::atomic<int> placeholdersMadeOffTheMessageThread { 0 };
};

TEST_F(HttpImageComponentTest, ACachedPictureShowsWithoutARequestOrTheWait)
{
    // The file is red and the server would send blue, so the colour shown tells where the picture
    // came from.
    writeFile(cacheFile, pngBytes(juce::Colours::red));
    server.reply("/logo.png", 200, "image/png", pngBytes(juce::Colours::blue));
    request(server.url("/logo.png"));
    // Taken before the message loop runs, because the component drops its task once the result has
    // been delivered.
    const auto task = component->getCurrentTask();
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(near(shownColour(), juce::Colours::red));
    EXPECT_EQ(component->getPlaceholder(), nullptr);
    EXPECT_EQ(server.requestCount("/logo.png"), 0u);
    EXPECT_FALSE(task->waitedBeforeDownload.load());
    EXPECT_EQ(component->getCurrentTask(), nullptr);
    EXPECT_EQ(component->getCornerSize(), 4.0f);
}

TEST_F(HttpImageComponentTest, DownloadsIntoTheCacheFileOnceForTheSameAddress)
{
    server.reply("/logo.png", 200, "image/png", pngBytes(juce::Colours::blue));
    request(server.url("/logo.png"));
    const auto task = component->getCurrentTask();
    // The same address while its task is still running keeps that task and starts no second
    // download.
    request(server.url("/logo.png"));
    EXPECT_EQ(component->getCurrentTask(), task);
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(near(shownColour(), juce::Colours::blue));
    EXPECT_TRUE(task->waitedBeforeDownload.load());
    EXPECT_EQ(server.requestCount("/logo.png"), 1u);
    EXPECT_TRUE(juce::ImageFileFormat::loadFrom(juceFile(cacheFile)).isValid());

    // After a success the same address starts nothing at all, so there is no current task and the
    // server count stays at one.
    request(server.url("/logo.png"));
    EXPECT_EQ(component->getCurrentTask(), nullptr);
    EXPECT_EQ(placeholdersMade.load(), 0);
}

TEST_F(HttpImageComponentTest, ForcingTheSameAddressRequestsAgainAndDropsTheFirstResult)
{
    // The first download hangs until its client goes away; it would show red if it ever finished.
    std::atomic<int> served { 0 };
    server.route("/logo.png",
                 [&](const test::ServerRequest&, test::ServerReply& reply)
                 {
                     // The counter is atomic because the handler does not run on the test's
                     // thread. The first request gets the hanging branch, later ones the blue
                     // picture.
                     if (served++ == 0)
                     {
                         while (reply.pause(10))
                         {
                         }
                         return;
                     }
                     reply.send(200, "image/png", pngBytes(juce::Colours::blue));
                 });
    request(server.url("/logo.png"));
    const auto first = component->getCurrentTask();
    // Waits until the first request has reached the server, so that the forced one interrupts a
    // download in progress and not a job still in the queue.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/logo.png") == 1; }));
    request(server.url("/logo.png"));
    EXPECT_EQ(component->getCurrentTask(), first);
    request(server.url("/logo.png"), true);
    const auto second = component->getCurrentTask();
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->shouldExit());

    ASSERT_TRUE(waitForResult());
    // Lets the first task end and delivers whatever it queued, so that a late result would already
    // show in the checks below.
    ASSERT_TRUE(waitUntil([this] { return pool.getNumJobs() == 0; }));
    gui.flush();
    EXPECT_EQ(server.requestCount("/logo.png"), 2u);
    EXPECT_TRUE(near(shownColour(), juce::Colours::blue));

    // A late result of the abandoned task changes nothing.
    const juce::Image shown = component->getImage();
    // Hands over an empty image on behalf of the first task. Since that is no longer the current
    // task, the picture must stay.
    component->onHttpRequestImageTaskFinished(first, juce::Image(), true);
    EXPECT_EQ(component->getImage(), shown);
}

TEST_F(HttpImageComponentTest, ANewAddressStopsTheOldTaskBeforeItDownloads)
{
    // With a single thread held by the blocker, the old task is certain to be still queued when
    // the address changes.
    ThreadPool single(1);
    component = std::make_unique<HttpImageComponent>("logo", false, gui, single);
    auto* blocker = new BlockingJob();
    single.addJob(blocker, true);
    server.reply("/old.png", 200, "image/png", pngBytes(juce::Colours::red));
    server.reply("/new.png", 200, "image/png", pngBytes(juce::Colours::green));
    request(server.url("/old.png"));
    const auto old = component->getCurrentTask();
    request(server.url("/new.png"));
    blocker->release.signal();
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(near(shownColour(), juce::Colours::green));
    EXPECT_EQ(server.requestCount("/old.png"), 0u);
    // The flag is still false, so the old task ended even before the wait that precedes a
    // download.
    EXPECT_FALSE(old->waitedBeforeDownload.load());
    EXPECT_EQ(placeholdersMade.load(), 0); // the stopped task made no placeholder either
    // The pool is local to this test and is destroyed before the fixture's members, so the
    // component has to go first and the jobs have to finish here.
    component.reset();
    ASSERT_TRUE(waitUntil([&] { return single.getNumJobs() == 0; }));
}

TEST_F(HttpImageComponentTest, AFailedDownloadShowsThePlaceholderAndLeavesNoCacheFile)
{
    request(server.url("/status/404"));
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(component->getImage().isValid());
    EXPECT_NE(component->getPlaceholder(), nullptr);
    EXPECT_EQ(placeholdersMade.load(), 1);
    EXPECT_EQ(placeholdersMadeOffTheMessageThread.load(), 0);
    // A failure must not leave a file behind, or a later request would take it for a cached
    // picture.
    EXPECT_FALSE(cacheFile.exists());
    EXPECT_EQ(server.requestCount("/status/404"), 1u);
}

TEST_F(HttpImageComponentTest, ACorruptCacheFileIsDeletedAndDownloadedAgain)
{
    // The file exists but cannot be decoded, so its mere presence must not count as a hit.
    // Afterwards the same path has to hold a picture that loads.
    writeFile(cacheFile, "not a picture at all");
    server.reply("/logo.png", 200, "image/png", pngBytes(juce::Colours::green));
    request(server.url("/logo.png"));
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(near(shownColour(), juce::Colours::green));
    EXPECT_EQ(server.requestCount("/logo.png"), 1u);
    EXPECT_TRUE(juce::ImageFileFormat::loadFrom(juceFile(cacheFile)).isValid());
}

TEST_F(HttpImageComponentTest, OnlyHttpAndHttpsAddressesAreRequested)
{
    // Covers other schemes, an empty address and a path without a scheme. The ftp address names
    // the test server's own port.
    const std::string addresses[] = { "file:///etc/passwd", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
                                      "", "gopher://127.0.0.1/x", "/logo.png" };
    for (const std::string& address : addresses)
    {
        SCOPED_TRACE(address);
        component = std::make_unique<HttpImageComponent>("logo", false, gui, pool);
        request(address);
        // Unsuitable addresses still get a task, and the placeholder arrives by the usual route;
        // only the wait and the download are left out.
        const auto task = component->getCurrentTask();
        ASSERT_TRUE(waitForResult());
        EXPECT_FALSE(component->getImage().isValid());
        EXPECT_NE(component->getPlaceholder(), nullptr);
        EXPECT_FALSE(task->waitedBeforeDownload.load());
        EXPECT_FALSE(cacheFile.exists());
    }
    EXPECT_TRUE(server.requests().empty());

    // Without a usable address a cached picture still shows.
    writeFile(cacheFile, pngBytes(juce::Colours::red));
    component = std::make_unique<HttpImageComponent>("logo", false, gui, pool);
    // The address only matters for downloading, so the cache file is still read when the address
    // cannot be fetched.
    request("file:///etc/passwd");
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(near(shownColour(), juce::Colours::red));
    // The scheme is compared without regard to case. This looks at the text alone and sends no
    // request.
    EXPECT_TRUE(HttpRequestImageTask::isFetchable("HTTPS://example.invalid/a.png"));
}

TEST_F(HttpImageComponentTest, AnOversizedBodyOrPictureCountsAsAFailedDownload)
{
    std::string huge = pngBytes(juce::Colours::red);
    // A complete picture followed by zero bytes up to one byte over the limit. A decoder could
    // still read the picture at the front, so it is the length that must cause the refusal.
    huge.resize(HttpRequestImageTask::maximumBodyBytes + 1, '\0');
    server.reply("/huge.png", 200, "image/png", huge);
    // One pixel over the permitted side but only one pixel high, so the body stays small and the
    // side limit is what is tested. The JPEG below does the same for the height.
    const std::string tooWide = pngBytes(juce::Colours::red, HttpRequestImageTask::maximumSide + 1, 1);
    server.reply("/wide.png", 200, "image/png", tooWide);
    const std::string tooTall = jpegBytes(juce::Colours::red, 1, HttpRequestImageTask::maximumSide + 1);
    server.reply("/tall.jpg", 200, "image/jpeg", tooTall);

    for (const char* path : { "/huge.png", "/wide.png", "/tall.jpg" })
    {
        SCOPED_TRACE(path);
        component = std::make_unique<HttpImageComponent>("logo", false, gui, pool);
        request(server.url(path));
        ASSERT_TRUE(waitForResult());
        EXPECT_FALSE(component->getImage().isValid());
        EXPECT_NE(component->getPlaceholder(), nullptr);
        EXPECT_FALSE(cacheFile.exists());
        EXPECT_EQ(server.requestCount(path), 1u);
    }
}

TEST_F(HttpImageComponentTest, AComponentDestroyedDuringAStalledDownloadGetsNothing)
{
    request(server.url("/stall?head=1"));
    // Requests are counted by path without the query, so "/stall?head=1" counts as "/stall".
    ASSERT_TRUE(waitUntil([this] { return server.requestCount("/stall") == 1; }));
    // Held by the test so that the task can still be examined after the component is gone.
    const auto task = component->getCurrentTask();
    component.reset();
    EXPECT_TRUE(task->shouldExit());
    ASSERT_TRUE(waitUntil([this] { return pool.getNumJobs() == 0; }));
    gui.flush();
    // The connection has to close as well, which shows that the job gave up the stalled download
    // and did not wait for its end.
    EXPECT_TRUE(waitUntil([this] { return server.openConnections() == 0; }));
    EXPECT_FALSE(cacheFile.exists());
    EXPECT_EQ(placeholdersMade.load(), 0);
}

TEST_F(HttpImageComponentTest, AnEmptyPlaceholderFactoryPostsTheResultWithoutOne)
{
    component->setImageWithUrl(server.url("/status/500"), cacheFile, nullptr, false);
    const auto task = component->getCurrentTask();
    // Neither a picture nor a placeholder will appear, so waitForResult() would run into its time
    // limit. The end of the current task is the sign to wait for.
    ASSERT_TRUE(waitUntil([&] { return component->getCurrentTask() == nullptr; }));
    EXPECT_FALSE(component->getImage().isValid());
    EXPECT_EQ(component->getPlaceholder(), nullptr);
}

TEST(RoundImageComponent, DrawsTheImageFittedInsideTheRoundedClipElseThePlaceholder)
{
    for (bool topOnly : { false, true })
    {
        SCOPED_TRACE(topOnly);
        RoundImageComponent round("cover", topOnly);
        round.setSize(40, 40);
        // A 20 x 10 picture fitted into 40 x 40 is doubled to 40 x 20 and centred, so it covers
        // rows 10 to 29. Row 20 is red, while rows 5 and 34 stay transparent.
        juce::Image wide(juce::Image::ARGB, 20, 10, true, juce::SoftwareImageType());
        wide.clear(wide.getBounds(), juce::Colours::red);
        round.setImage(wide, nullptr, 6.0f);
        juce::Image shot(juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
        {
            juce::Graphics g(shot);
            round.paintEntireComponent(g, true);
        }
        EXPECT_TRUE(near(shot.getPixelAt(20, 20), juce::Colours::red));
        EXPECT_EQ(shot.getPixelAt(20, 5).getAlpha(), 0);  // above the fitted picture
        EXPECT_EQ(shot.getPixelAt(20, 34).getAlpha(), 0); // below it

        juce::Image square(juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
        square.clear(square.getBounds(), juce::Colours::blue);
        round.setImage(square, nullptr, 6.0f);
        // The same image is used for the second drawing, so the red pixels have to be cleared
        // before transparency is tested again.
        shot.clear(shot.getBounds());
        {
            juce::Graphics g(shot);
            round.paintEntireComponent(g, true);
        }
        EXPECT_EQ(shot.getPixelAt(0, 0).getAlpha(), 0);
        // The square picture fills the whole area, so only the rounding can clear a corner. The
        // top left is cut off in both modes, the bottom left only when topOnly is false.
        EXPECT_EQ(shot.getPixelAt(0, 39).getAlpha() == 0, !topOnly);
        EXPECT_TRUE(near(shot.getPixelAt(20, 20), juce::Colours::blue));
    }

    RoundImageComponent round("cover", false);
    round.setSize(40, 40);
    auto placeholder = std::make_shared<juce::DrawableRectangle>();
    placeholder->setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 10.0f)));
    placeholder->setFill(juce::Colours::green);
    // An invalid image makes the component draw the placeholder. Its rectangle covers only 0 to 10
    // at its own position, so green at (20, 20) shows that it was moved or scaled into the
    // component's area.
    round.setImage(juce::Image(), placeholder, 3.0f);
    EXPECT_EQ(round.getPlaceholder(), placeholder);
    juce::Image shot(juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g(shot);
        round.paintEntireComponent(g, true);
    }
    EXPECT_TRUE(near(shot.getPixelAt(20, 20), juce::Colours::green));
}

} // namespace
} // namespace oc
