/*
 * Drives the app updater through its public interface against a loopback https server, a temporary
 * home folder and a notice queue that the test drains itself. A typical test serves a feed, calls
 * check() and often download(), and compares the numeric state, the message, the files on disk and
 * the server's request counts. Notices reach the Recorder only while the queue is drained, so a
 * test can start an operation first and wait for its result afterwards without losing one. Feed
 * and installer addresses, the digest and the running version are set up once per test in the
 * fixture, and a few plain tests cover the schedule rule and the feed address without it.
 */
#include "oc_engine/core/oc_AppUpdaterImpl.h"

#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_NoticeQueue.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ProgramOutput.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace oc
{
namespace
{

namespace fs = std::filesystem;

// One recorded callback of any of the three kinds. Fields that do not belong to the kind keep
// neutral values: a progress notice has state -1 and empty strings, so it cannot pass for a real
// state.
struct Notice
{
    enum Kind
    {
        status,
        install,
        progress
    } kind;
    int state = -1;
    std::string version;
    std::string file;
    std::string message;
    int64_t downloaded = 0;
    int64_t total = 0;
};

// Records what the checker reports; called on the test thread while it drains its notice queue.
class Recorder : public IAppUpdater::Listener
{
public:
    std::vector<Notice> notices;

    void onAppUpdaterStatusChanged(IAppUpdater::State state, std::string version, File file,
                                   std::string message) override
    {
        notices.push_back({ Notice::status, state, version, file.getFullPathName(), message });
    }
    void onAppUpdaterInstallUpdate(IAppUpdater::State state, std::string version, File file,
                                   std::string message) override
    {
        notices.push_back({ Notice::install, state, version, file.getFullPathName(), message });
    }
    // Progress carries no state or text, so only the two byte counts are filled in; states() and
    // lastStatus() pass over such notices.
    void onAppUpdaterDownloadProgressChanged(int64_t downloaded, int64_t total) override
    {
        notices.push_back({ Notice::progress, -1, "", "", "", downloaded, total });
    }

    // Keeps the order of arrival and leaves out install and progress notices, so a test can
    // compare the whole sequence of states, such as 0, 1, 2 for a successful check.
    std::vector<int> states() const
    {
        std::vector<int> result;
        for (const Notice& n : notices)
            if (n.kind == Notice::status)
                result.push_back(n.state);
        return result;
    }
    // Searches backwards from the newest notice. The pointer leads into the vector, so it is good
    // only until the next notice is recorded; null means that no status has arrived yet.
    const Notice* lastStatus() const
    {
        for (auto it = notices.rbegin(); it != notices.rend(); ++it)
            if (it->kind == Notice::status)
                return &*it;
        return nullptr;
    }
    size_t count(Notice::Kind kind) const
    {
        return static_cast<size_t>(
            std::count_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.kind == kind; }));
    }
};

// Fills the buffer from a xorshift generator with a fixed start value, so the content looks random
// but is the same in each run. The start value must not be zero, because xorshift would then yield
// zeros for ever.
std::string installerBytes(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Puts the arguments into the JSON text unescaped, so they must not contain quotes or backslashes.
// For version "3.3" the English notes become "Notes 3.3", which is the message the tests expect,
// since the fixture sets the language to "en".
std::string feedJson(const std::string& version, const std::string& address, const std::string& digest)
{
    return R"({"d":")" + address + R"(","s":")" + digest + R"(","v":")" + version + R"(","r_en":"Notes )" + version +
           R"(","r_de":"Hinweise"})";
}

// Returns 0 for a folder that does not exist as well as for an empty one: the error code makes the
// iterator start at its end instead of throwing. Checks for 0 therefore accept either outcome.
int entriesIn(const fs::path& folder)
{
    std::error_code error;
    int count = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// Each test gets its own home, server, queue and updater. The recorder and the queue are declared
// before the updater, so they are still alive while it is being released.
class AppUpdaterTest : public ::testing::Test
{
protected:
    test::TempHome home;
    test::HttpTestEnvironment environment;
    // The feed and the installer come over https, as a deployment serves them.
    test::LoopbackServer server { { .tls = true } };
    test::NoticeQueue queue;
    Recorder recorder;
    ReferenceCountedObjectPtr<IAppUpdater> updater;
    // 300,017 bytes, a size that the progress and size-limit tests use through installer.size()
    // instead of repeating the number.
    const std::string installer = installerBytes(300 * 1000 + 17);
    std::string installerDigest;

    void SetUp() override
    {
        // The environment is set before the updater exists, so its requests go to the loopback
        // server and that server's test certificate is accepted.
        environment.set("ORVANE_SERVICE_ORIGIN", server.origin());
        environment.set("SSL_CERT_FILE", test::LoopbackServer::testCaFile());
        // Makes the running program version 3.2, build 0, with English texts. The version
        // comparisons and the expected messages depend on these values.
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        fs::path reference = home.home() / "installer.reference";
        test::writeFileBytes(reference, installer);
        // The digest comes from the md5sum program, so the expected value does not rest on the
        // updater's own hashing. Its output starts with 32 hex digits followed by the file name,
        // which substr cuts off.
        installerDigest = test::programOutput({ "md5sum", reference.string() }).substr(0, 32);
        server.reply("/files/Orvane-3.3.deb", 200, "application/octet-stream", installer);
        updater = AppUpdater::New();
        // Registering queues a notice of the current state, so the list of recorded states starts
        // with 0 in these tests.
        updater->addListener(&recorder, queue);
    }

    void TearDown() override
    {
        // Stopping comes first, so that no operation is still using the options when they are
        // closed below.
        updater->stop();
        updater = nullptr;
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // The last part of this address is also the name under which the updater stores the file,
    // which is why installerPath() ends the same way.
    std::string installerUrl() const { return server.url("/files/Orvane-3.3.deb"); }
    fs::path updatesFolder() const { return home.dataHome() / "Orvane" / "updates"; }
    fs::path installerPath() const { return updatesFolder() / "Orvane-3.3.deb"; }

    // Serving again replaces the earlier feed, so one test can offer several versions in turn.
    void serveFeed(const std::string& body) { server.reply("/updates/orvane_mac.txt", 200, "text/plain", body); }
    void serveFeed(const std::string& version, const std::string& address)
    {
        serveFeed(feedJson(version, address, installerDigest));
    }

    // Waits for a status notice with one of the final states of an operation.
    const Notice& waitForFinalState(std::initializer_list<int> finals = { 2, 3, 4, 6, 7, 8, 9, 10 })
    {
        size_t before = recorder.notices.size();
        bool done = queue.waitUntil(
            [&]
            {
                for (size_t i = before; i < recorder.notices.size(); ++i)
                    if (recorder.notices[i].kind == Notice::status &&
                        std::find(finals.begin(), finals.end(), recorder.notices[i].state) != finals.end())
                        return true;
                return false;
            });
        EXPECT_TRUE(done) << "no final state arrived";
        // Static, because a reference to it is returned after a timeout. Its state of -1 matches
        // none of the expected states, so the caller's own check fails too.
        static Notice none;
        return done ? *recorder.lastStatus() : none;
    }

    const Notice& check()
    {
        updater->checkForUpdate();
        return waitForFinalState();
    }

    const Notice& download()
    {
        updater->downloadAndValidateUpdate();
        return waitForFinalState();
    }

    // Makes the folder first, because it may not exist yet or a check that ended in state 4 may
    // have removed it.
    void placeInstaller(const std::string& bytes)
    {
        fs::create_directories(updatesFolder());
        test::writeFileBytes(installerPath(), bytes);
    }
};

TEST_F(AppUpdaterTest, NewListenerGetsStateZeroAtOnce)
{
    ASSERT_TRUE(queue.waitUntil([&] { return !recorder.notices.empty(); }));
    ASSERT_EQ(recorder.states(), std::vector<int>({ 0 }));
    EXPECT_EQ(recorder.notices[0].version, "");
    EXPECT_EQ(recorder.notices[0].message, "");
}

TEST_F(AppUpdaterTest, OfferedVersionAgainstRunningThreeTwoBuildZero)
{
    struct Case
    {
        const char* offered;
        int state;
    };
    // Parts are compared as numbers, so 3.10 is newer than 3.2, and a part too large for 64 bits
    // still counts as newer. 3.2.0 equals the running 3.2 build 0, and neither the trailing letter
    // in 3.2.0b nor the older 3.1.9 makes an update.
    for (const Case& c : { Case { "3.2.1", 2 }, Case { "3.10", 2 }, Case { "3.99999999999999999999", 2 },
                           Case { "3.2.0", 4 }, Case { "3.2.0b", 4 }, Case { "3.1.9", 4 } })
    {
        placeInstaller("old installer");
        // A second file shows that state 4 removes the whole folder and not just the offered
        // installer.
        test::writeFileBytes(updatesFolder() / "other.deb", "other");
        serveFeed(c.offered, installerUrl());
        const Notice& result = check();
        EXPECT_EQ(result.state, c.state) << c.offered;
        EXPECT_EQ(result.version, c.offered);
        EXPECT_EQ(result.message, std::string("Notes ") + c.offered);
        EXPECT_EQ(result.file, installerPath().string());
        // Only a version that is not newer clears the downloads.
        EXPECT_EQ(fs::exists(updatesFolder()), c.state != 4) << c.offered;
    }
    // Clearing the downloads must stop at the updates folder; the settings database beside it
    // stays.
    EXPECT_EQ(fs::exists(home.dataHome() / "Orvane" / "Orvane.db"), true);
}

TEST_F(AppUpdaterTest, CheckGoesThroughCheckingToTheResult)
{
    serveFeed("3.3", installerUrl());
    check();
    // 0 comes from registering the listener, 1 from the start of the check and 2 from its result.
    // The request counts below show that a check fetches the feed once and leaves the installer
    // alone.
    EXPECT_EQ(recorder.states(), std::vector<int>({ 0, 1, 2 }));
    EXPECT_EQ(server.requestCount("/updates/orvane_mac.txt"), 1u);
    EXPECT_EQ(server.requestCount("/files/Orvane-3.3.deb"), 0u);
}

TEST_F(AppUpdaterTest, SkippedVersionGivesThreeOrSevenWithAValidInstaller)
{
    Options::SkipThisVersion("3.3");
    serveFeed("3.3", installerUrl());
    EXPECT_EQ(check().state, 3);

    // With a file that matches the digest already in place, the same skipped version gives 7
    // instead of 3.
    placeInstaller(installer);
    EXPECT_EQ(check().state, 7);

    // The skip setting must not match 3.3.0 with the offered 3.3. The version is then no longer
    // skipped, and the valid installer on disk leads straight to state 6.
    Options::SkipThisVersion("3.3.0");
    EXPECT_EQ(check().state, 6);
}

TEST_F(AppUpdaterTest, UnreadableFeedFailsWithOneErrorLine)
{
    struct Case
    {
        const char* name;
        std::function<void()> serve;
    };
    // The 404 answer has a body that is valid JSON, so the body alone must not decide. The nested
    // feed is 132,726 bytes, well below 1 MiB, so it tests the depth and not the size. The last
    // feed is complete JSON of 1,048,597 bytes, just over 1,048,576.
    for (const Case& c :
         {
             Case { "not JSON", [&] { serveFeed("<html>not a feed</html>"); } },
             Case { "404", [&] { server.reply("/updates/orvane_mac.txt", 404, "text/plain", "{}"); } },
             Case { "nested 66,363 levels deep",
                    [&] { serveFeed(std::string(66363, '[') + std::string(66363, ']')); } },
             Case { "over 1 MiB",
                    [&] { serveFeed(R"({"v":"3.3","r_en":")" + std::string(1024 * 1024, 'x') + "\"}"); } },
         })
    {
        c.serve();
        // A new capture for each case, so the count below covers the error lines of this check
        // alone.
        test::TraceCapture trace(CTracer::ERROR);
        const Notice& result = check();
        EXPECT_EQ(result.state, 10) << c.name;
        EXPECT_EQ(result.message, "Checking for update failed") << c.name;
        std::string text = trace.text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.name << ": " << text;
        EXPECT_NE(text.find("] ERROR "), std::string::npos) << text;
        EXPECT_NE(text.find("AppUpdater JSON parse error: "), std::string::npos) << c.name << ": " << text;
    }
}

TEST_F(AppUpdaterTest, DownloadReportsProgressUpToTheSizeThenSix)
{
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    const Notice& result = download();
    ASSERT_EQ(result.state, 6);
    EXPECT_EQ(result.file, installerPath().string());
    EXPECT_EQ(result.message, "Notes 3.3");
    EXPECT_EQ(test::readFileBytes(installerPath()), installer);

    std::vector<int> states = recorder.states();
    // Only the last two states are compared, because those of the check come before them.
    EXPECT_EQ(std::vector<int>(states.end() - 2, states.end()), std::vector<int>({ 5, 6 }));
    // Progress notices come between state 5 and state 6 and end at the whole size.
    const Notice* lastProgress = nullptr;
    for (const Notice& n : recorder.notices)
    {
        if (n.kind == Notice::progress)
        {
            lastProgress = &n;
            EXPECT_LE(n.downloaded, static_cast<int64_t>(installer.size()));
        }
    }
    ASSERT_NE(lastProgress, nullptr);
    EXPECT_EQ(lastProgress->downloaded, static_cast<int64_t>(installer.size()));
    EXPECT_EQ(lastProgress->total, static_cast<int64_t>(installer.size()));
    // The closing status must come after the last progress notice, or a listener would show a
    // running download after its end.
    EXPECT_EQ(recorder.notices.back().kind, Notice::status);

    // Kept, never made runnable; and nothing else was left in the folder.
    struct stat facts
    {
    };
    ASSERT_EQ(stat(installerPath().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0111, 0u);
    // One entry means that the installer is there and no temporary file is left beside it.
    EXPECT_EQ(entriesIn(updatesFolder()), 1);
}

TEST_F(AppUpdaterTest, ValidInstallerAlreadyPresentGivesSixWithoutRequest)
{
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    // Placed after the check, so the check gives 2 and it is the download call that has to find
    // the valid file.
    placeInstaller(installer);
    size_t before = recorder.notices.size();
    EXPECT_EQ(download().state, 6);
    // Exactly one more notice: state 6 comes directly, without state 5 or any progress.
    EXPECT_EQ(recorder.notices.size(), before + 1);
    EXPECT_EQ(server.requestCount("/files/Orvane-3.3.deb"), 0u);
}

TEST_F(AppUpdaterTest, InvalidInstallerPresentIsReplacedByTheDownload)
{
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    placeInstaller("damaged");
    EXPECT_EQ(download().state, 6);
    EXPECT_EQ(test::readFileBytes(installerPath()), installer);
    EXPECT_EQ(server.requestCount("/files/Orvane-3.3.deb"), 1u);
}

TEST_F(AppUpdaterTest, WrongDigestGivesEightAndMissingInstallerTen)
{
    // The digest has the proper length but belongs to no served file, so the transfer itself
    // succeeds and only the validation fails. That gives 8, whereas a failed transfer gives 10.
    serveFeed(feedJson("3.3", installerUrl(), std::string(32, '0')));
    ASSERT_EQ(check().state, 2);
    const Notice& invalid = download();
    EXPECT_EQ(invalid.state, 8);
    EXPECT_EQ(invalid.message, "The downloaded update is invalid");

    // No reply is set up for this address, so here the transfer fails. The check still gives 2,
    // because it does not ask for the installer.
    serveFeed("3.3", server.url("/files/missing.deb"));
    ASSERT_EQ(check().state, 2);
    const Notice& failed = download();
    EXPECT_EQ(failed.state, 10);
    EXPECT_EQ(failed.message, "Downloading the update failed");
    EXPECT_FALSE(fs::exists(updatesFolder() / "missing.deb"));
}

TEST_F(AppUpdaterTest, StopDuringAStalledDownloadGivesNineAndNoPartialFile)
{
    server.route("/files/stalled.deb",
                 [](const test::ServerRequest&, test::ServerReply& out)
                 {
                     out.sendStatusLine("HTTP/1.1 200 OK");
                     // Announces 1,000,000 bytes but sends 1,000, so the client keeps waiting for
                     // the rest until it gives up the transfer.
                     out.sendHeader("Content-Length", "1000000");
                     out.endHeaders();
                     out.write(std::string(1000, 'x'));
                     while (out.pause(20))
                     {
                     }
                 });
    serveFeed("3.3", server.url("/files/stalled.deb"));
    ASSERT_EQ(check().state, 2);
    updater->downloadAndValidateUpdate();
    // Stalled after the first bytes, which sit in a temporary file meanwhile.
    ASSERT_TRUE(queue.waitUntil(
        [&]
        {
            return !recorder.notices.empty() && recorder.notices.back().kind == Notice::progress &&
                   recorder.notices.back().downloaded == 1000;
        }));
    EXPECT_EQ(entriesIn(updatesFolder()), 1);
    // The abort notice stays in the queue until waitForFinalState() drains it, so stopping before
    // the wait loses nothing.
    updater->stop();
    const Notice& result = waitForFinalState();
    EXPECT_EQ(result.state, 9);
    EXPECT_EQ(result.message, "Downloading the update was aborted");
    EXPECT_EQ(entriesIn(updatesFolder()), 0);

    // A later operation makes a new worker.
    serveFeed("3.3", installerUrl());
    EXPECT_EQ(check().state, 2);
}

TEST_F(AppUpdaterTest, AnInstallerOverPlainHttpIsNeverRequested)
{
    // Offered directly, or by a redirect from the https address.
    test::LoopbackServer plain;
    plain.reply("/files/Orvane-3.3.deb", 200, "application/octet-stream", installer);
    // This address is https itself and passes the check; only following the redirect during the
    // download leads to plain http.
    server.reply("/files/moved/Orvane-3.3.deb", 302, "text/plain", "",
                 { { "Location", plain.url("/files/Orvane-3.3.deb") } });

    test::TraceCapture trace(CTracer::ERROR);
    serveFeed("3.3", plain.url("/files/Orvane-3.3.deb"));
    const Notice& refused = check();
    EXPECT_EQ(refused.state, 10);
    EXPECT_EQ(refused.message, "Checking for update failed");
    EXPECT_NE(trace.text().find("is not https"), std::string::npos) << trace.text();
    // The refused feed leaves no offer behind, so the download fails as well.
    EXPECT_EQ(download().state, 10);

    serveFeed("3.3", server.url("/files/moved/Orvane-3.3.deb"));
    ASSERT_EQ(check().state, 2);
    const Notice& redirected = download();
    EXPECT_EQ(redirected.state, 10);
    EXPECT_EQ(redirected.message, "Downloading the update failed");
    // Covers both halves of the test: neither the direct offer nor the redirect may reach the
    // plain server.
    EXPECT_EQ(plain.requestCount("/files/Orvane-3.3.deb"), 0u);
    EXPECT_EQ(entriesIn(updatesFolder()), 0);
}

TEST_F(AppUpdaterTest, AnInstallerThatDripsIsEndedByTheDownloadTimeout)
{
    // 4 KB every 50 ms: far above the low-speed limit, and minutes to the end.
    server.route("/files/dripping.deb",
                 [](const test::ServerRequest&, test::ServerReply& out)
                 {
                     out.sendStatusLine("HTTP/1.1 200 OK");
                     // At 4,096 bytes every 50 ms, 100,000,000 bytes take about 24,400 writes, or
                     // some 20 minutes, so only a limit on the whole transfer can end it soon.
                     out.sendHeader("Content-Length", "100000000");
                     out.endHeaders();
                     while (out.write(std::string(4096, 'x')) && out.pause(50))
                     {
                     }
                 });
    // The limits can be set only on the implementation class, while New() returns the interface.
    auto* impl = dynamic_cast<AppUpdaterImpl*>(updater.get());
    ASSERT_NE(impl, nullptr);
    AppUpdaterImpl::TransferLimits limits;
    limits.installerTimeoutMs = 800;
    impl->setTransferLimits(limits);
    serveFeed("3.3", server.url("/files/dripping.deb"));
    ASSERT_EQ(check().state, 2);
    const auto started = std::chrono::steady_clock::now();
    const Notice& result = download();
    // Five seconds leave ample room above the 800 ms limit on slow machines, yet lie far below the
    // full transfer time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(result.state, 10);
    EXPECT_EQ(result.message, "Downloading the update failed");
    EXPECT_EQ(entriesIn(updatesFolder()), 0);
}

TEST_F(AppUpdaterTest, AnInstallerOverTheSizeLimitIsDropped)
{
    auto* impl = dynamic_cast<AppUpdaterImpl*>(updater.get());
    ASSERT_NE(impl, nullptr);
    AppUpdaterImpl::TransferLimits limits;
    // One byte less than the installer, 300,016 against 300,017, so the smallest possible excess
    // must be refused.
    limits.installerBytes = installer.size() - 1;
    impl->setTransferLimits(limits);
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    EXPECT_EQ(download().state, 10);
    EXPECT_EQ(entriesIn(updatesFolder()), 0);
}

TEST_F(AppUpdaterTest, FurtherCallAbortsARunningDownload)
{
    server.route("/files/stalled.deb",
                 [](const test::ServerRequest&, test::ServerReply& out)
                 {
                     out.sendStatusLine("HTTP/1.1 200 OK");
                     out.sendHeader("Content-Length", "1000000");
                     out.endHeaders();
                     out.write(std::string(1000, 'x'));
                     while (out.pause(20))
                     {
                     }
                 });
    serveFeed("3.3", server.url("/files/stalled.deb"));
    ASSERT_EQ(check().state, 2);
    updater->downloadAndValidateUpdate();
    ASSERT_TRUE(queue.waitUntil(
        [&]
        {
            return !recorder.notices.empty() && recorder.notices.back().kind == Notice::progress &&
                   recorder.notices.back().downloaded == 1000;
        }));
    serveFeed("3.3", installerUrl());
    // check() would not do here: its wait ends at the first final state, which is the 9 of the
    // aborted download. The last recorded state is 5 at this point, so waiting for 2 can only end
    // with the new check.
    updater->checkForUpdate();
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.states().back() == 2; }));
    std::vector<int> states = recorder.states();
    // The aborted download reports its 9 before the new check reports 1, so a listener sees the
    // two operations one after the other.
    EXPECT_EQ(std::vector<int>(states.end() - 4, states.end()), std::vector<int>({ 5, 9, 1, 2 }));
    EXPECT_EQ(entriesIn(updatesFolder()), 0);
}

TEST_F(AppUpdaterTest, StopDuringAStalledCheckGivesNineWithTheMessageUnchanged)
{
    // Atomic, because the server's handler sets it while the test thread polls it.
    std::atomic<bool> answering { false };
    server.route("/updates/orvane_mac.txt",
                 [&](const test::ServerRequest&, test::ServerReply& out)
                 {
                     answering = true;
                     out.sendStatusLine("HTTP/1.1 200 OK");
                     out.sendHeader("Content-Length", "100");
                     out.endHeaders();
                     while (out.pause(20))
                     {
                     }
                 });
    updater->checkForUpdate();
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.lastStatus()->state == 1; }));
    // State 1 alone does not show that the request has reached the server. Waiting for the handler
    // makes sure that stop() interrupts a running transfer.
    ASSERT_TRUE(queue.waitUntil([&] { return answering.load(); }));
    updater->stop();
    const Notice& result = waitForFinalState();
    EXPECT_EQ(result.state, 9);
    // An aborted check leaves the message as it was, here still empty, whereas an aborted download
    // sets a text of its own.
    EXPECT_EQ(result.message, "");
}

TEST_F(AppUpdaterTest, DownloadAddressThatNamesNoFileFailsAndDeletesNothing)
{
    // In turn: a last part that is a parent folder, an empty last part, an address without a
    // scheme, and a scheme other than https.
    for (const std::string& address : { server.url("/files/.."), server.url("/files/"), std::string("Orvane-3.3.deb"),
                                        std::string("file:///etc/hostname") })
    {
        // "kept" does not match the digest, so the good offer below gives 2 and not 6, and any
        // later replacement or deletion would show.
        placeInstaller("kept");
        test::writeFileBytes(home.dataHome() / "Orvane" / "keep.txt", "kept");
        // An earlier good offer is replaced by the unusable one.
        serveFeed("3.3", installerUrl());
        ASSERT_EQ(check().state, 2);
        test::TraceCapture trace(CTracer::ERROR);
        serveFeed("3.3", address);
        const Notice& result = check();
        EXPECT_EQ(result.state, 10) << address;
        EXPECT_EQ(result.message, "Checking for update failed");
        EXPECT_NE(trace.text().find("] ERROR "), std::string::npos) << address;

        // Nothing may name a folder for deletion: a later download fails without touching the disk.
        EXPECT_EQ(download().state, 10) << address;
        EXPECT_TRUE(fs::exists(home.dataHome() / "Orvane" / "Orvane.db")) << address;
        EXPECT_TRUE(fs::exists(home.dataHome() / "Orvane" / "keep.txt")) << address;
        EXPECT_EQ(test::readFileBytes(installerPath()), "kept") << address;
    }
}

TEST_F(AppUpdaterTest, PerformUpdateAnnouncesOnlyTheCheckedFile)
{
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    ASSERT_EQ(download().state, 6);

    updater->performUpdate();
    ASSERT_TRUE(queue.waitUntil([&] { return recorder.count(Notice::install) == 1; }));
    const Notice& install = recorder.notices.back();
    // The install notice repeats state, version, file and message of the finished download, so a
    // listener needs no earlier notice to act on it.
    EXPECT_EQ(install.state, 6);
    EXPECT_EQ(install.version, "3.3");
    EXPECT_EQ(install.file, installerPath().string());
    EXPECT_EQ(install.message, "Notes 3.3");
    EXPECT_EQ(test::readFileBytes(installerPath()), installer);

    // Changed after the check: invalid, and not announced.
    test::writeFileBytes(installerPath(), installer + "tampered");
    updater->performUpdate();
    const Notice& result = waitForFinalState();
    EXPECT_EQ(result.state, 8);
    EXPECT_EQ(result.message, "The downloaded update is invalid");
    // In state 8 a further call must announce nothing, which is why the count below is still 1.
    updater->performUpdate();
    updater->stop(); // waits for the queued hand-over
    // Delivers whatever is still queued, so that an unwanted announcement would be recorded before
    // the count is read.
    queue.synchronize();
    EXPECT_EQ(recorder.count(Notice::install), 1u);
}

TEST_F(AppUpdaterTest, PerformUpdateWithoutADownloadAnnouncesNothing)
{
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    updater->performUpdate();
    updater->stop();
    queue.synchronize();
    EXPECT_EQ(recorder.count(Notice::install), 0u);
    // Stopping without a running operation reports no 9, so the last state is still that of the
    // check.
    EXPECT_EQ(recorder.lastStatus()->state, 2);
}

TEST_F(AppUpdaterTest, ListenerAddedInStateSixAloneGetsTheState)
{
    serveFeed("3.3", installerUrl());
    ASSERT_EQ(check().state, 2);
    ASSERT_EQ(download().state, 6);
    size_t before = recorder.notices.size();

    Recorder late;
    updater->addListener(&late, queue);
    ASSERT_TRUE(queue.waitUntil([&] { return !late.notices.empty(); }));
    // Stopping and draining make the counts below final: one notice for the new listener, none for
    // the old one.
    updater->stop();
    queue.synchronize();
    ASSERT_EQ(late.notices.size(), 1u);
    EXPECT_EQ(late.notices[0].state, 6);
    EXPECT_EQ(late.notices[0].version, "3.3");
    EXPECT_EQ(late.notices[0].file, installerPath().string());
    EXPECT_EQ(late.notices[0].message, "Notes 3.3");
    EXPECT_EQ(recorder.notices.size(), before);
    // The late recorder is a local object and the updater outlives it, so it has to be removed
    // before the test returns.
    updater->removeListener(&late);
}

TEST(AppUpdaterScheduleTest, AskingIsPermittedMoreThanADayAfterTheLastPrompt)
{
    const Time last(1'700'000'000'000LL);
    // A last time of 0 stands for no earlier prompt and always permits asking.
    EXPECT_TRUE(AppUpdaterImpl::isAskUserPermittedAt(Time(0), last));
    EXPECT_FALSE(AppUpdaterImpl::isAskUserPermittedAt(last, last));
    // Exactly 86,400 seconds, one full day, is still too soon; one second more is enough.
    EXPECT_FALSE(AppUpdaterImpl::isAskUserPermittedAt(last, last + RelativeTime::seconds(86400)));
    EXPECT_TRUE(AppUpdaterImpl::isAskUserPermittedAt(last, last + RelativeTime::seconds(86401)));
}

TEST_F(AppUpdaterTest, AskingFollowsTheLastUpdateCheckTimeSetting)
{
    // Nothing has stored a check time in this new home yet, so asking is permitted. The later
    // calls show that the setting is read anew each time.
    EXPECT_TRUE(updater->isAskUserPermitted());
    Options::LastUpdateCheckTime(Time::getCurrentTime());
    EXPECT_FALSE(updater->isAskUserPermitted());
    Options::LastUpdateCheckTime(Time::getCurrentTime() - RelativeTime::seconds(86401));
    EXPECT_TRUE(updater->isAskUserPermitted());
}

TEST(AppUpdaterFeedTest, FeedLiesBelowTheServiceOrigin)
{
    // Replaces the origin for this test only; the feed path is appended to it directly.
    test::ScopedEnvironment origin("ORVANE_SERVICE_ORIGIN", "https://updates.example");
    EXPECT_EQ(AppUpdaterImpl::feedUrl(), "https://updates.example/updates/orvane_mac.txt");
}

} // namespace
} // namespace oc
