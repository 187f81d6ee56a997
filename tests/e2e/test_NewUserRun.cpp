#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/settings/oc_Options.h"
#include "support/oc_Fixtures.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

// A new user's run of the built program, step by step as the user works it: each step saves a screenshot
// ("e2e-<step>.png" in the build folder's "ui-snapshots") and checks the library files and the window.

namespace oc::test
{
namespace
{

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The radio-stations screen at the main window's size of 1280 x 800 shows its station cards in one row from
// the left; the picture of card n is centred at x 375 + 379 n, y 212.
juce::Rectangle<int> stationCardPicture(int index)
{
    return { 375 + 379 * index - 45, 185, 90, 55 };
}

// Looks at the window until the picture shows the cards asked for (true) and none of the others.
bool cardsShown(OrvaneSession& session, unsigned long window, const std::vector<bool>& shown, const std::string& step)
{
    return waitUntil(
        [&]
        {
            const juce::Image picture = session.screenshot(window, step);
            if (!picture.isValid())
                return false;
            // The page itself is painted: its background beside the first card is light.
            if (picture.getPixelAt(250, 400).getBrightness() < 0.8f)
                return false;
            for (size_t i = 0; i < shown.size(); ++i)
                if (areaHasInk(picture, stationCardPicture(static_cast<int>(i))) != shown[i])
                    return false;
            return true;
        },
        OrvaneSession::stepTimeoutMs);
}

// The add-station dialog's message row, under the check box: empty until a validation has something to say.
juce::Rectangle<int> addStationMessageRow(unsigned long dialog)
{
    const auto size = XWindows::size(dialog);
    return { 20, 385, size ? size->first - 40 : 0, 25 };
}

const std::vector<DirectoryStation> threeStations { { 901, "Evening Jazz Icecast", "" },
                                                    { 902, "Morning Talk", "" },
                                                    { 903, "Classic Rock Hour", "" } };

class NewUserRun : public ::testing::Test
{
protected:
    // Ctrl+Q as the user presses it, in the window the user clicked last; the process must end by itself.
    void quitWithCtrlQ(ChildProcess& program, unsigned long window, const std::string& step)
    {
        // From the click on the page title, which gives the window the keyboard focus and starts nothing.
        const auto pressed = Clock::now();
        ASSERT_TRUE(OrvaneSession::quitWithCtrlQ(program, window)) << program.log();
        const long long ms = millisecondsSince(pressed);
        RecordProperty(step + "_ms", static_cast<int>(ms));
        std::printf("[ %s ] the program ended %lld ms after the click and Ctrl+Q\n", step.c_str(), ms);
        EXPECT_EQ(program.exitStatus(), std::optional<int>(0)) << program.log();
    }

    OrvaneSession session;
};

TEST_F(NewUserRun, FirstStartBrowseSearchThenQuitWithCtrlQAndComeBack)
{
    session.serveDirectory(threeStations);

    // First start on an empty home: the welcome dialog, then the home screen the settings choose (popular
    // radio stations, the default).
    const auto started = Clock::now();
    auto program = session.launch("first");
    const auto welcome = session.waitForWindow(OrvaneSession::welcomeTitle);
    ASSERT_TRUE(welcome.has_value()) << program->log();
    const long long firstWindowMs = millisecondsSince(started);
    RecordProperty("first_window_ms", static_cast<int>(firstWindowMs));
    std::printf("[ first start ] first window %lld ms after the process start\n", firstWindowMs);
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();

    // Browse: the directory's stations, then the search row narrows them to the one whose name holds the text.
    EXPECT_TRUE(cardsShown(session, *window, { true, true, true }, "browse")) << program->log();
    EXPECT_TRUE(waitUntil([&] { return !session.directorySearches().empty(); }, OrvaneSession::stepTimeoutMs));
    EXPECT_EQ(session.directorySearches().front(), "");
    ASSERT_TRUE(OrvaneSession::click(*window, 115, 161));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(OrvaneSession::type("jazz"));
    ASSERT_TRUE(OrvaneSession::pressKeys("Return"));
    EXPECT_TRUE(waitUntil(
        [&]
        {
            const auto searches = session.directorySearches();
            return std::find(searches.begin(), searches.end(), "jazz") != searches.end();
        },
        OrvaneSession::stepTimeoutMs));
    EXPECT_TRUE(cardsShown(session, *window, { true, false, false }, "browse-search")) << program->log();
    EXPECT_TRUE(waitUntil([&] { return session.eventLogHolds(OrvaneSession::startedMessage()); },
                          OrvaneSession::stepTimeoutMs));

    // Quit with Ctrl+Q: the process ends by itself with status 0 and the window's place is stored.
    const auto firstSize = XWindows::size(*window);
    const auto firstPosition = XWindows::position(*window);
    ASSERT_TRUE(firstSize && firstPosition);
    quitWithCtrlQ(*program, *window, "quit");
    EXPECT_FALSE(session.storedSetting("WindowState").empty());

    // Restart: no welcome any more, the same window size and place, the home screen again.
    const size_t searchesBefore = session.directorySearches().size();
    auto again = session.launch("restart");
    const auto restarted = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(restarted.has_value()) << again->log();
    EXPECT_FALSE(XWindows::find(OrvaneSession::welcomeTitle).has_value());
    EXPECT_EQ(XWindows::size(*restarted), firstSize);
    EXPECT_EQ(XWindows::position(*restarted), firstPosition);
    EXPECT_TRUE(cardsShown(session, *restarted, { true, true, true }, "restart")) << again->log();
    EXPECT_GT(session.directorySearches().size(), searchesBefore);
    quitWithCtrlQ(*again, *restarted, "quit-again");
}

// A station of the user's own is added, then the program is killed; everything it stored before is there after
// the restart and the library file is sound.
TEST_F(NewUserRun, AKillAfterAddingAStationLosesNothingStoredBefore)
{
    const std::filesystem::path tone = session.home().home() / "tone.mp3";
    ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-c:a", "libmp3lame", "-b:a",
             "128k", "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcecastServer icecast;
    icecast.startSource("/jazz", tone, { "Icecast Jazz", "Jazz Blues", "https://jazz.example.org" });

    // Not a first start: settings are stored when the program ends, so a first run killed would greet again.
    session.presetSettings([] { Options::DidRunOnce(true); });
    auto program = session.launch("before-kill");
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*window, "before-add"));
    const auto dialog = session.openAddStationDialog(*window);
    ASSERT_TRUE(dialog.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*dialog, "add-station"));
    ASSERT_TRUE(OrvaneSession::enterStreamAndValidate(*dialog, icecast.url("/jazz")));
    // The validation fills in the name the stream announces.
    const auto size = XWindows::size(*dialog);
    ASSERT_TRUE(size.has_value());
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*dialog, "add-station-validated"), { 165, 124, 200, 18 }); },
                          OrvaneSession::stepTimeoutMs));
    // "Add station" ends 15 pixels from the right and 30 above the bottom.
    ASSERT_TRUE(OrvaneSession::click(*dialog, size->first - 50, size->second - 44));
    ASSERT_TRUE(session.windowGone(OrvaneSession::addStationTitle)) << program->log();
    const std::string stationCount = "SELECT COUNT(*) FROM Radio WHERE Name = 'Icecast Jazz'";
    ASSERT_TRUE(waitUntil([&] { return queryFirstText(session.database(), stationCount) == "1"; },
                          OrvaneSession::stepTimeoutMs))
        << program->log();
    session.screenshot(*window, "before-kill");

    ASSERT_EQ(::kill(program->pid(), SIGKILL), 0);
    ASSERT_TRUE(program->waitUntilEnded(OrvaneSession::stepTimeoutMs));
    EXPECT_EQ(program->exitStatus(), std::nullopt);

    auto again = session.launch("after-kill");
    const auto restarted = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(restarted.has_value()) << again->log();
    EXPECT_TRUE(session.waitUntilPainted(*restarted, "after-kill"));
    EXPECT_EQ(queryFirstText(session.database(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryFirstText(session.eventLog(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryFirstText(session.database(), stationCount), "1");
    EXPECT_EQ(queryFirstText(session.database(), "SELECT P.Url FROM RadioPlaylist P JOIN Radio R ON R.RadioID = P.RadioID "
                                                 "WHERE R.Name = 'Icecast Jazz'"),
              icecast.url("/jazz"));
    // No row of the library names a media file that is not there.
    const std::string mediaFiles = queryFirstText(session.database(), "SELECT group_concat(Filename, char(10)) FROM TrackMedia");
    for (const auto& line : juce::StringArray::fromLines(juce::String(mediaFiles)))
        if (line.isNotEmpty())
            EXPECT_TRUE(std::filesystem::exists(session.storageFolder() / "medias" / line.toStdString())
                        || std::filesystem::exists(line.toStdString()))
                << line;
    EXPECT_TRUE(again->running());
    ASSERT_TRUE(OrvaneSession::click(*restarted, 60, 117));
    quitWithCtrlQ(*again, *restarted, "quit-after-kill");
}

// The centre of the window lies inside the other window, on the screen.
bool centredOver(unsigned long window, unsigned long under)
{
    const auto at = XWindows::position(window), size = XWindows::size(window);
    const auto underAt = XWindows::position(under), underSize = XWindows::size(under);
    if (!at || !size || !underAt || !underSize)
        return false;
    const juce::Rectangle<int> area(underAt->first, underAt->second, underSize->first, underSize->second);
    return area.contains(at->first + size->first / 2, at->second + size->second / 2);
}

// Addresses that are no stream: the add-station dialog says why (a port nothing listens on, a site's page,
// HTTP errors) and nothing is added.
TEST_F(NewUserRun, AnAddressThatIsNoStreamGivesTheDialogsMessageAndAddsNothing)
{
    session.api().reply("/page.html", 200, "text/html",
                        "<!DOCTYPE html><html><head><title>Not a stream</title></head><body>Hello</body></html>");
    const struct
    {
        const char* step;
        std::string address;
    } cases[] = {
        { "closed-port", "http://127.0.0.1:9/" },
        { "html-page", session.api().loopback().url("/page.html") },
        { "not-found", session.api().loopback().url("/status/404") },
        { "server-error", session.api().loopback().url("/status/500") },
    };

    auto program = session.launch("bad-input");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.step);
        const auto dialog = session.openAddStationDialog(*window);
        ASSERT_TRUE(dialog.has_value()) << program->log();
        ASSERT_TRUE(session.waitUntilPainted(*dialog, std::string("bad-stream-") + entry.step + "-dialog"));
        EXPECT_FALSE(areaHasInk(session.screenshot(*dialog, std::string("bad-stream-") + entry.step + "-typed"),
                                addStationMessageRow(*dialog)));
        ASSERT_TRUE(OrvaneSession::enterStreamAndValidate(*dialog, entry.address));
        EXPECT_TRUE(waitUntil(
            [&]
            {
                return areaHasInk(session.screenshot(*dialog, std::string("bad-stream-") + entry.step),
                                  addStationMessageRow(*dialog));
            },
            OrvaneSession::stepTimeoutMs))
            << program->log();
        ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
        ASSERT_TRUE(session.windowGone(OrvaneSession::addStationTitle)) << program->log();
    }

    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM Radio WHERE Name <> ''"), "0");
    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM RadioPlaylist"), "0");
    EXPECT_EQ(session.api().callCount("/api/users/suggeststation3.0"), 0u);
    quitWithCtrlQ(*program, *window, "quit-bad-input");
}

// Under a window manager, a stream without a name gives the required-fields alert over the add-station dialog,
// not somewhere else on the screen.
TEST_F(NewUserRun, UnderOpenboxTheRequiredFieldsAlertStandsOverTheAddStationDialog)
{
    Openbox openbox(session.home().home() / "openbox.log");
    ASSERT_TRUE(openbox.isRunning());
    IcyStream nameless;
    nameless.headers = { { "icy-br", "128" } };
    session.api().loopback().icyStream("/nameless", nameless);
    auto program = session.launch("alert-over-dialog");
    // The main window with the window manager's title bar reaches past the screen: it is not screenshot whole.
    const auto welcome = session.waitForWindow(OrvaneSession::welcomeTitle);
    ASSERT_TRUE(welcome && session.waitUntilPainted(*welcome, "openbox-welcome")) << program->log();
    const auto welcomeSize = XWindows::size(*welcome);
    ASSERT_TRUE(welcomeSize.has_value());
    ASSERT_TRUE(OrvaneSession::click(*welcome, welcomeSize->first / 2, welcomeSize->second - 36));
    ASSERT_TRUE(session.windowGone(OrvaneSession::welcomeTitle)) << program->log();
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << program->log();

    const auto dialog = session.openAddStationDialog(*window);
    ASSERT_TRUE(dialog.has_value()) << program->log();
    ASSERT_TRUE(OrvaneSession::enterStreamAndValidate(*dialog, session.api().loopback().url("/nameless")));
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*dialog, "nameless-stream"),
                                                  addStationMessageRow(*dialog)); },
                          OrvaneSession::stepTimeoutMs));
    // "Add station", the dialog's main button, 15 pixels from its right edge.
    const auto size = XWindows::size(*dialog);
    ASSERT_TRUE(size.has_value());
    const auto alert =
        session.clickForWindow(*dialog, size->first - 60, size->second - 46, "Please fill out the required fields");
    ASSERT_TRUE(alert.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*alert, "required-fields-alert"));
    EXPECT_TRUE(waitUntil([&] { return centredOver(*alert, *dialog); }, OrvaneSession::stepTimeoutMs))
        << "the alert stands away from the dialog it answers";
    EXPECT_TRUE(session.screenshotOfScreen("required-fields-alert-over-the-dialog"));
    ASSERT_TRUE(session.dismissWithReturn(*alert, "Please fill out the required fields"));
    ASSERT_TRUE(OrvaneSession::click(*dialog, size->first / 2, 40));
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone(OrvaneSession::addStationTitle)) << program->log();

    // The suggestion of an address that is no stream, refused by the directory: its alert stands over the form.
    session.api().reply("/api/users/suggeststation3.0", 500, "text/plain", "down");
    const auto again = session.openAddStationDialog(*window);
    ASSERT_TRUE(again.has_value()) << program->log();
    ASSERT_TRUE(OrvaneSession::enterStreamAndValidate(*again, "http://127.0.0.1:9/"));
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*again, "suggest-closed-port"),
                                                  addStationMessageRow(*again)); },
                          OrvaneSession::stepTimeoutMs));
    ASSERT_TRUE(OrvaneSession::click(*again, size->first - 60, size->second - 46));
    const auto form = session.waitForWindow("Suggest Radio Station", OrvaneSession::stepTimeoutMs);
    ASSERT_TRUE(form.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*form, "suggest-form"));
    const auto formSize = XWindows::size(*form);
    ASSERT_TRUE(formSize.has_value());
    // "Submit", its main button, 15 pixels from its right edge.
    ASSERT_TRUE(OrvaneSession::click(*form, formSize->first - 45, formSize->second - 46));
    const auto failed = session.waitForWindow("Submitting failed", OrvaneSession::stepTimeoutMs);
    ASSERT_TRUE(failed.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*failed, "submitting-failed-alert"));
    EXPECT_TRUE(waitUntil([&] { return centredOver(*failed, *form); }, OrvaneSession::stepTimeoutMs))
        << "the alert stands away from the form it answers";
    EXPECT_TRUE(session.screenshotOfScreen("submitting-failed-alert-over-the-form"));
    ASSERT_TRUE(session.dismissWithReturn(*failed, "Submitting failed"));
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone("Suggest Radio Station")) << program->log();

    EXPECT_EQ(queryFirstText(session.database(), "SELECT COUNT(*) FROM Radio WHERE Name <> ''"), "0");
    // The window manager may leave the keyboard focus nowhere once the form closes: the page title takes it.
    EXPECT_TRUE(OrvaneSession::quitWithCtrlQ(*program, *window)) << program->log();
}

// The program as it comes, with no web service: an address that is no stream gets its reason and nothing
// offers to suggest the station.
TEST(NewUserRunWithoutServices, AnAddressThatIsNoStreamGetsItsReasonAndNoSuggestion)
{
    OrvaneSession session(OrvaneSession::Deployment::builtInOnly);
    auto program = session.launch("no-services");
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    ASSERT_TRUE(window.has_value()) << program->log();
    const auto dialog = session.openAddStationDialog(*window);
    ASSERT_TRUE(dialog.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*dialog, "no-services-dialog"));
    ASSERT_TRUE(OrvaneSession::enterStreamAndValidate(*dialog, "http://127.0.0.1:9/"));
    ASSERT_TRUE(waitUntil([&] { return areaHasInk(session.screenshot(*dialog, "no-services-closed-port"),
                                                  addStationMessageRow(*dialog)); },
                          OrvaneSession::stepTimeoutMs))
        << program->log();
    // The main button stays "Add station", disabled: a click there opens no suggestion form.
    const auto size = XWindows::size(*dialog);
    ASSERT_TRUE(size.has_value());
    ASSERT_TRUE(OrvaneSession::click(*dialog, size->first - 60, size->second - 46));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(XWindows::findShown("Suggest Radio Station").has_value());
    EXPECT_TRUE(XWindows::findShown(OrvaneSession::addStationTitle).has_value());
    ASSERT_TRUE(OrvaneSession::pressKeys("Escape"));
    ASSERT_TRUE(session.windowGone(OrvaneSession::addStationTitle)) << program->log();
    EXPECT_TRUE(OrvaneSession::quitWithCtrlQ(*program, *window)) << program->log();
}

// A storage folder that cannot be made (its parent is a file, which even root cannot write into) ends the start
// with the start-up message; every setting stays as it was.
TEST_F(NewUserRun, AnUnusableStorageFolderGivesTheStartUpMessageAndLosesNoSettings)
{
    const std::filesystem::path blocker = session.home().home() / "not-a-folder";
    writeFileBytes(blocker, "a file where the storage folder's parent should be");
    const std::filesystem::path unusable = blocker / "Orvane";
    session.presetSettings(
        [&]
        {
            Options::StorageDirectory(File(unusable.string()));
            Options::HomeScreen(5);
            Options::DidRunOnce(true);
        });
    // The visit counters of the analytics change with every start; everything else must stay.
    auto kept = [this]
    {
        auto rows = session.storedSettings();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("Track", 0) == 0; }),
                   rows.end());
        return rows;
    };
    const auto before = kept();
    ASSERT_FALSE(before.empty());

    auto program = session.launch("unusable-storage");
    const auto question = session.waitForWindow("Error");
    ASSERT_TRUE(question.has_value()) << program->log();
    const auto questionSize = XWindows::size(*question);
    ASSERT_TRUE(questionSize.has_value());
    ASSERT_TRUE(session.waitUntilPainted(*question, "storage-question"));
    // "Select folder", the first of the two buttons, then Cancel in the folder chooser.
    ASSERT_TRUE(OrvaneSession::click(*question, questionSize->first / 2 - 71, questionSize->second - 21));
    const auto chooser = session.waitForWindow("Select folder", OrvaneSession::stepTimeoutMs);
    ASSERT_TRUE(chooser.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*chooser, "storage-chooser"));
    const auto chooserSize = XWindows::size(*chooser);
    ASSERT_TRUE(chooserSize.has_value());
    ASSERT_TRUE(OrvaneSession::click(*chooser, chooserSize->first - 143, chooserSize->second - 24));
    const auto message = session.waitForWindow("Can't open media folder", OrvaneSession::stepTimeoutMs);
    ASSERT_TRUE(message.has_value()) << program->log();
    ASSERT_TRUE(session.waitUntilPainted(*message, "storage-message"));
    ASSERT_TRUE(session.dismissWithReturn(*message, "Can't open media folder"));
    ASSERT_TRUE(program->waitUntilEnded(OrvaneSession::stepTimeoutMs)) << program->log();
    EXPECT_FALSE(XWindows::find(OrvaneSession::mainWindowTitle).has_value());

    EXPECT_EQ(kept(), before);
    EXPECT_EQ(session.storedSetting("StorageDirectory"), unusable.string());
    EXPECT_FALSE(std::filesystem::exists(unusable));
}

// Without XDG_RUNTIME_DIR there is no instance socket: the instance lock lies beside the library, so a second
// program of the same user (one HOME) ends at once with a message and never opens the library the first uses.
TEST_F(NewUserRun, ASecondProgramWithoutARuntimeFolderLeavesTheLibraryToTheFirst)
{
    session.presetSettings([] { Options::DidRunOnce(true); });
    ScopedEnvironment noRuntimeFolder("XDG_RUNTIME_DIR", std::nullopt);
    auto first = session.launch("no-runtime-first");
    const auto window = session.waitForWindow(OrvaneSession::mainWindowTitle);
    ASSERT_TRUE(window.has_value()) << first->log();
    ASSERT_TRUE(waitUntil([&] { return session.eventLogHolds(OrvaneSession::startedMessage()); },
                          OrvaneSession::stepTimeoutMs));
    const auto starts = [&]
    {
        return queryFirstText(session.eventLog(),
                              "SELECT COUNT(*) FROM Log WHERE Message = '" + OrvaneSession::startedMessage() + "'");
    };
    ASSERT_EQ(starts(), "1");

    auto second = session.launch("no-runtime-second");
    ASSERT_TRUE(second->waitUntilEnded(OrvaneSession::stepTimeoutMs)) << "the second program runs as well";
    EXPECT_EQ(second->exitStatus(), std::optional<int>(1)) << second->log();
    EXPECT_NE(second->log().find("already running"), std::string::npos) << second->log();
    EXPECT_EQ(starts(), "1");
    EXPECT_TRUE(first->running());
    session.screenshot(*window, "no-runtime-first");
    quitWithCtrlQ(*first, *window, "no-runtime-quit");
}

} // namespace
} // namespace oc::test
