/*
 * Checks the preferences pages against the stored options: what each control writes, which writes
 * tell the views, and what reaches the database when the window closes. Some tests build a page
 * alone; others open the real window through the top bar's settings command and switch pages with
 * its buttons. Options are shared by the whole program, and change notices arrive late through
 * coreView, so the tests call settle before they compare counts. Several compare with a count
 * taken just before the action, which keeps notices from the setup out of the result. The last
 * tests cover moving the storage folder, the layout and the painting.
 */
#include "../general/oc_ShellFixture.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/dialogs/oc_OVPreferencesPanel.h"
#include "oc_juceui/dialogs/oc_SettingsChoice.h"
#include "oc_juceui/dialogs/oc_SettingsControlsPanel.h"
#include "oc_juceui/dialogs/oc_SettingsGeneralPanel.h"
#include "oc_juceui/dialogs/oc_SettingsRecordingAndStoragePanel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/general/oc_TopPanel.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ModalAnswerer.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <functional>

namespace oc
{
namespace
{

using test::logHas;
using test::pumpUntil;

// The recording screens, but with the real preferences window.
class PreferencesScreens : public test::RecordingShellScreens
{
public:
    using RecordingShellScreens::RecordingShellScreens;
    // Calls the base class by name to get past the recording version, so the settings command
    // opens a real panel here.
    std::unique_ptr<juce::Component> createPreferencesPanel() override { return ShellScreens::createPreferencesPanel(); }
};

// Counts the options-changed notices. Options written without a notice leave the number alone,
// which is how the tests tell the two kinds apart.
class PreferencesOptionsCounter : public Options::Listener
{
public:
    void onOptionsChanged() override { ++changes; }
    int changes = 0;
};

// Searches depth first: a child is tested before its own children, and a whole branch before the
// next sibling. Without a condition the first component of the type wins; null means that there is
// none. With several matches the order in which the children were added decides.
template <typename Type>
Type* preferencesChild(juce::Component& parent, const std::function<bool(Type&)>& wanted = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*>(child); found != nullptr && (!wanted || wanted(*found)))
            return found;
        if (auto* deeper = preferencesChild<Type>(*child, wanted))
            return deeper;
    }
    return nullptr;
}

// Compares the text on the button, so callers have to pass the translated text and not its key.
juce::Button* preferencesButton(juce::Component& parent, const juce::String& text)
{
    return preferencesChild<juce::Button>(parent, [&](juce::Button& b) { return b.getButtonText() == text; });
}

// The stored value of a Property row, as the next start reads it.
std::string preferencesPropertyRow(const std::string& key)
{
    // Reads with its own connection, so a value that is only held in memory does not show up.
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(Options::DatabaseFile().getFullPathName().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        // A row keeps its value in one of three typed columns; COALESCE takes the first that is
        // not null. Read as text, an integer such as 77 comes back as "77".
        if (sqlite3_prepare_v2(db, "SELECT COALESCE(IntValue, StringValue, DoubleValue) FROM Property WHERE KeyName = ?", -1,
                               &statement, nullptr) == SQLITE_OK)
        {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // A missing row and a row without a value both leave the result empty.
            if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Adds the real preferences window and a notice counter to the shell fixture. The window belongs
// to the top bar's command, so tests find it again through window() and keep no handle that could
// outlive it.
class PreferencesTest : public test::ShellFixture
{
protected:
    PreferencesTest() { Options::addListener(&counter, coreView.get()); }
    // Tears down from the outside in: open modal windows first, then the bar they were opened
    // from, and the listener last, before the counter it points to is destroyed.
    ~PreferencesTest() override
    {
        test::closeModals();
        if (bar != nullptr)
        {
            bar->aboutToClose();
            bar.reset();
        }
        Options::removeListener(&counter);
    }

    // Opens the window through the top bar's settings command, as Ctrl+, does.
    OVPreferencesPanel* openWindow()
    {
        // The close stores the settings through the loaded library.
        engine->loaded = true;
        bar = std::make_unique<TopPanel>(*coreView);
        bar->setSize(1600, 64);
        bar->perform(juce::ApplicationCommandTarget::InvocationInfo(ShellCommands::settings));
        // The window is opened asynchronously, so the call waits for it. Callers must check for
        // null, which is also the answer when the content is of another type.
        pumpUntil([this] { return window() != nullptr; });
        return window() != nullptr ? dynamic_cast<OVPreferencesPanel*>(window()->getContentComponent()) : nullptr;
    }
    // Index 0 is the frontmost modal component. An alert on top that is no DialogWindow gives
    // null, just like no window at all.
    juce::DialogWindow* window() const
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::DialogWindow*>(manager->getModalComponent(0))
                                                     : nullptr;
    }
    // Clicks the page's button and waits until the panel names that page as current. The old page
    // is then gone, so pointers to its controls are no longer valid.
    void show(OVPreferencesPanel& panel, const char* page)
    {
        auto* button = preferencesChild<juce::DrawableButton>(
            panel, [&](juce::DrawableButton& b) { return b.getName() == Resources::JuceTranslate(page); });
        button->triggerClick();
        pumpUntil([&] { return panel.getCurrentPageName() == Resources::JuceTranslate(page); });
    }
    // Lets asynchronous notices run, then the queued options-changed notices.
    void settle()
    {
        // The first pump lets posted messages run, which may queue notices; flush delivers these,
        // and the second pump runs what the listeners posted in turn.
        test::pumpBriefly();
        coreView->flush();
        test::pumpBriefly();
    }

    PreferencesScreens preferencesScreens { log };
    // Declared after the screens it installs, so it is destroyed first and the installed screens
    // never dangle.
    test::ScopedShellScreens installedPreferences { preferencesScreens };
    PreferencesOptionsCounter counter;
    std::unique_ptr<TopPanel> bar;
};

TEST_F(PreferencesTest, PageButtonsSwitchPagesAndOnlyOnePageExists)
{
    OVPreferencesPanel* panel = openWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window()->getName(), Resources::JuceTranslate("Settings"));
    EXPECT_NE(dynamic_cast<SettingsGeneralPanel*>(panel->getCurrentPage()), nullptr);

    const juce::Component* general = panel->getCurrentPage();
    show(*panel, "General");
    // Compares addresses: a click on the current page's button must not build the page again,
    // which would drop unfinished input.
    EXPECT_EQ(panel->getCurrentPage(), general) << "the page on show stays";

    // Ends with General, which was on show at the start, so the way back to the first page is
    // covered as well.
    const std::pair<const char*, std::function<bool(juce::Component*)>> pages[] = {
        { "Recording", [](juce::Component* c) { return dynamic_cast<SettingsRecordingAndStoragePanel*>(c) != nullptr; } },
        { "Export", [](juce::Component* c) { return c != nullptr && c->getNumChildComponents() > 10; } },
        { "Controls", [](juce::Component* c) { return dynamic_cast<SettingsControlsPanel*>(c) != nullptr; } },
        { "General", [](juce::Component* c) { return dynamic_cast<SettingsGeneralPanel*>(c) != nullptr; } },
    };
    for (const auto& [name, isPage] : pages)
    {
        SCOPED_TRACE(name);
        show(*panel, name);
        EXPECT_TRUE(isPage(panel->getCurrentPage()));
        // Counts the children of the window that are not buttons. The page buttons and the OK
        // button drop out, so exactly one page may remain; a page left behind after a switch would
        // make it two.
        int pagesShown = 0;
        for (auto* child : panel->getChildren())
            pagesShown += dynamic_cast<juce::DrawableButton*>(child) == nullptr && dynamic_cast<juce::Button*>(child) == nullptr;
        EXPECT_EQ(pagesShown, 1);
    }
}

TEST_F(PreferencesTest, EachGeneralControlWritesItsKey)
{
    // One toggle on the page: its text key, how to read its option, and whether a change must tell
    // the views.
    struct Case
    {
        const char* toggle;
        std::function<bool()> read;
        bool notice;
    };
    const Case cases[] = {
        { "Show album art", [] { return Options::ShowAlbumArtInNowPlaying(); }, true },
        { "Display classic list views instead of grid views", [] { return Options::ShowListViewsInsteadOfGridViews(); }, false },
        { "Don't show logos in list views", [] { return Options::DontShowLogoInListViews(); }, false },
        { "Resume Playback On Startup", [] { return Options::ResumePlaybackOnStartup(); }, false },
        { "Dynamic volume adjustment", [] { return Options::DynamicReplayGainAdjustment(); }, false },
        { "Dont add duplicate tracks to playlists", [] { return Options::NoDuplicatesInPlaylists(); }, false },
        { "Show notifications when running in background", [] { return Options::ShowNotifications(); }, false },
        { "Show Orvane icon in menubar", [] { return Options::ShowTrayIcon(); }, true },
    };
    SettingsGeneralPanel page;
    page.setSize(600, 584);
    // Delivers notices left from the setup before the first count is taken.
    settle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.toggle);
        juce::Button* toggle = preferencesButton(page, Resources::JuceTranslate(c.toggle));
        ASSERT_NE(toggle, nullptr);
        const bool before = c.read();
        const int changes = counter.changes;
        toggle->triggerClick();
        settle();
        // Checks for the opposite of the earlier value, so the table needs no defaults and works
        // whichever way an option starts.
        EXPECT_EQ(c.read(), !before);
        // Exactly one notice where one is due: a second would make the views reload twice.
        EXPECT_EQ(counter.changes - changes, c.notice ? 1 : 0);
    }
}

TEST_F(PreferencesTest, ComboChoicesWriteTheirValuesAndTheSameChoiceWritesNothing)
{
    SettingsGeneralPanel page;
    page.setSize(600, 584);
    settle();
    // The boxes come in the order in which the page adds its children, which is not their order
    // from top to bottom: the layout test finds the third above the second.
    std::vector<juce::ComboBox*> boxes;
    for (auto* child : page.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 3u); // start screen, playlist size, appearance
    juce::ComboBox& startScreen = *boxes[0];
    juce::ComboBox& playlistSize = *boxes[1];
    juce::ComboBox& appearance = *boxes[2];

    int changes = counter.changes;
    // Item ids start at 1 because JUCE keeps 0 for "nothing selected". Id 5 therefore stores start
    // screen 4.
    startScreen.setSelectedId(5, juce::sendNotificationSync);
    playlistSize.setSelectedId(8, juce::sendNotificationSync);
    settle();
    EXPECT_EQ(Options::HomeScreen(), 4);
    EXPECT_EQ(Options::MaximumNowPlayingCount(), 2000);
    // The playlist size choice writes three options together: with a maximum of 2000 go a minimum
    // of 500 and a history of 10. They still cause one notice between them, as the count below
    // shows.
    EXPECT_EQ(Options::MinimumNowPlayingCount(), 500);
    EXPECT_EQ(Options::MinimumNowPlayingHistory(), 10);
    EXPECT_EQ(counter.changes - changes, 1) << "the list size tells the views, the start screen does not";

    changes = counter.changes;
    appearance.setSelectedId(3, juce::sendNotificationSync);
    settle();
    EXPECT_EQ(Options::Appearance(), Options::AppearanceDark);
    EXPECT_EQ(counter.changes - changes, 1);

    // The choice already stored: no write, no notice.
    Options::HomeScreen(4);
    // Takes the count afresh after the direct write above, so only the selection that follows is
    // measured.
    changes = counter.changes;
    startScreen.setSelectedId(5, juce::sendNotificationSync);
    settle();
    EXPECT_EQ(counter.changes, changes);
}

TEST_F(PreferencesTest, TheIconRuleKeepsOneIconOnAndTracingSwitchesTheTracer)
{
    SettingsGeneralPanel page;
    page.setSize(600, 584);
    juce::Button* tray = preferencesButton(page, Resources::JuceTranslate("Show Orvane icon in menubar"));
    juce::Button* dock = preferencesButton(page, Resources::JuceTranslate("Show Orvane icon in dock"));
    ASSERT_TRUE(tray != nullptr && dock != nullptr);
    // The rule can only be seen from this start: the tray icon is off, so switching the dock icon
    // off would leave no icon at all.
    ASSERT_FALSE(Options::ShowTrayIcon());
    dock->triggerClick();
    settle();
    EXPECT_FALSE(Options::ShowIconInDock());
    EXPECT_TRUE(Options::ShowTrayIcon());
    // The button has to follow the option that was switched on for it, not only the stored value.
    EXPECT_TRUE(tray->getToggleState());

    // Second round, from a state made by hand: dock on again, then tray off, which is allowed
    // while the dock icon is on. Switching the dock off must bring the tray icon back once more.
    dock->triggerClick();
    settle();
    tray->triggerClick();
    settle();
    ASSERT_TRUE(Options::ShowIconInDock());
    dock->triggerClick();
    settle();
    EXPECT_TRUE(Options::ShowTrayIcon());

    juce::Button* tracing = preferencesButton(page, Resources::JuceTranslate("Enable tracing"));
    ASSERT_NE(tracing, nullptr);
    EXPECT_FALSE(tracing->getToggleState());
    const auto traceFile = std::filesystem::path(Options::LogFile().getFullPathName());
    // A missing file counts as size 0, so the comparison below works for a new log as well as for
    // one that already has lines.
    const auto before = std::filesystem::exists(traceFile) ? std::filesystem::file_size(traceFile) : 0;
    tracing->triggerClick();
    settle();
    CTracer::Instance()->Write(CTracer::ERROR, "preferences tracing check");
    EXPECT_TRUE(std::filesystem::exists(traceFile));
    EXPECT_GT(std::filesystem::file_size(traceFile), before);
    // Switches tracing off again, because the tracer is one shared instance and would go on
    // writing in later tests.
    tracing->triggerClick();
    settle();
}

TEST_F(PreferencesTest, StoredValuesOutsideTheChoicesAtOpening)
{
    // Stores values that none of the choices offers. Opening the pages below then shows which of
    // them are replaced and which are only displayed as something else.
    Options::HomeScreen(12);
    Options::Appearance(static_cast<Options::AppearanceMode>(5));
    Options::MinimumRemainingStorage(300000000LL);
    Options::MaximumNowPlayingCount(600);
    Options::MinimumMediaLength(20);
    const int changes = counter.changes;

    SettingsGeneralPanel general;
    SettingsRecordingAndStoragePanel recording;
    settle();

    std::vector<juce::ComboBox*> boxes;
    // Collects the boxes of both pages in one list: 0 to 2 are start screen, playlist size and
    // appearance of the General page, 3 and 4 are free storage and minimum length of the Recording
    // page.
    for (juce::Component* page : { static_cast<juce::Component*>(&general), static_cast<juce::Component*>(&recording) })
        for (auto* child : page->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0]->getText(), "Popular Stations");
    // An unknown start screen is written back as 3, the value of the entry shown, and not as the
    // nearest or last one.
    EXPECT_EQ(Options::HomeScreen(), 3);
    EXPECT_EQ(boxes[2]->getText(), "System");
    EXPECT_EQ(static_cast<int>(Options::Appearance()), 0);
    EXPECT_EQ(boxes[3]->getText(), "750 MB");
    // 750 MB is 750 * 1024 * 1024 = 786432000. The stored 300000000 lies closer to 250 MB, so this
    // is a fixed fallback and not a search for the nearest choice.
    EXPECT_EQ(Options::MinimumRemainingStorage(), 786432000LL);
    EXPECT_EQ(counter.changes - changes, 2) << "appearance and free storage tell the views";
    // These two stay until the user picks: a rewrite would trim the lists or drop recordings.
    EXPECT_EQ(boxes[1]->getText(), "500");
    EXPECT_EQ(Options::MaximumNowPlayingCount(), 600);
    EXPECT_EQ(boxes[4]->getText(), "15 Seconds");
    // The box shows the nearest choice, 15 for the stored 20, while the option keeps 20. The
    // playlist size does the same with 500 for 600.
    EXPECT_EQ(Options::MinimumMediaLength(), 20);
}

// The expected numbers are positions in the list. 75 lies 15 from both 60 and 90 and takes
// position 3, which is 60; 105 lies between 90 and 120 and takes 4, which is 90. Values beyond
// either end take the first or last position.
TEST_F(PreferencesTest, NearestChoiceTakesTheLowerOneOnATie)
{
    const std::vector<int> lengths { 15, 30, 45, 60, 90, 120, 150, 180 };
    const std::pair<int, size_t> cases[] = { { 20, 0 }, { 0, 0 }, { 75, 3 }, { 100, 4 }, { 105, 4 }, { 10000, 7 }, { -5, 0 } };
    for (const auto& [value, position] : cases)
        EXPECT_EQ(SettingsChoice::nearestPosition(lengths, value), position) << value;
}

TEST_F(PreferencesTest, EachFreeStorageChoiceIsStoredAsItsExactByteCount)
{
    OVPreferencesPanel* panel = openWindow();
    ASSERT_NE(panel, nullptr);
    show(*panel, "Recording");
    juce::ComboBox* box = preferencesChild<juce::ComboBox>(*panel->getCurrentPage());
    ASSERT_NE(box, nullptr);
    // The choices are 25, 250, 500 and 750 MB, 1 GB and 5 GB, counted in steps of 1024. The last
    // exceeds 32 bits, so a narrower type anywhere between box and database would change it.
    const long long bytes[] = { 26214400LL, 262144000LL, 524288000LL, 786432000LL, 1073741824LL, 5368709120LL };
    for (int id = 1; id <= 6; ++id)
    {
        SCOPED_TRACE(id);
        box->setSelectedId(id, juce::sendNotificationSync);
        EXPECT_EQ(Options::MinimumRemainingStorage(), bytes[id - 1]);
        // Saves in each round, so the row in the database is compared with the choice just made
        // and not only with the last one.
        Options::Save();
        EXPECT_EQ(preferencesPropertyRow("MinimumRemainingStorage"), std::to_string(bytes[id - 1]));
    }
}

TEST_F(PreferencesTest, ControlsTakeOnlyPositiveNumbersThatFitAndWriteAsTyped)
{
    SettingsControlsPanel page;
    page.setSize(600, 584);
    auto* editor = preferencesChild<juce::TextEditor>(page);
    ASSERT_NE(editor, nullptr);
    // Pairs of typed text and the length expected afterwards. 10 stands for "not taken over":
    // empty, no digits, zero, negative, or too large, where 2147483648 is one more than an int can
    // hold. Leading blanks and trailing letters are accepted, so " 45s" gives 45.
    const std::pair<const char*, int> cases[] = { { "", 10 }, { "abc", 10 }, { "0", 10 }, { "-3", 10 }, { "99999999999", 10 },
                                                  { "2147483648", 10 }, { "7x", 7 }, { " 45s", 45 } };
    for (const auto& [text, expectedLength] : cases)
    {
        SCOPED_TRACE(text);
        const int expected = expectedLength;
        // Sets the starting value again for each case, so an accepted number from one case cannot
        // pass for the result of the next.
        Options::ShortTrackJumpLength(10);
        editor->setText(text, true);
        // The field does not have to write at once, so the accepted cases poll until the new
        // length is there.
        pumpUntil([&] { return Options::ShortTrackJumpLength() == expected; }, 10000);
        EXPECT_EQ(Options::ShortTrackJumpLength(), expected);
    }
    // The largest int itself still counts as valid, which fixes the limit from the other side.
    EXPECT_EQ(SettingsChoice::positiveLeadingNumber("2147483647"), INT_MAX);
}

TEST_F(PreferencesTest, AJumpLengthTypedAndClosedWithOkIsInTheDatabaseAfterTheClose)
{
    OVPreferencesPanel* panel = openWindow();
    ASSERT_NE(panel, nullptr);
    show(*panel, "Controls");
    auto* editors = panel->getCurrentPage();
    std::vector<juce::TextEditor*> fields;
    for (auto* child : editors->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*>(child))
            fields.push_back(field);
    // The fields are the short, medium and big jump, in this order.
    ASSERT_EQ(fields.size(), 3u);
    fields[1]->setText("44", true);
    // Switching pages writes at once.
    show(*panel, "General");
    EXPECT_EQ(Options::MediumTrackJumpLength(), 44);

    show(*panel, "Controls");
    // The page was built anew by the switch, so the earlier pointers refer to destroyed fields and
    // have to be collected again.
    fields.clear();
    for (auto* child : panel->getCurrentPage()->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*>(child))
            fields.push_back(field);
    fields[2]->setText("77", true);
    test::pumpBriefly();
    // Clicks OK straight after typing: the close itself must take over a length that is still
    // waiting to be written.
    preferencesButton(*panel, Resources::JuceTranslate("OK"))->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "updateOptions"); }));
    // The shell's library only notes the call: the save it stands for runs here.
    EXPECT_EQ(Options::BigTrackJumpLength(), 77);
    Options::Save();
    EXPECT_EQ(preferencesPropertyRow("BigTrackJumpLength"), "77");
    settle();
    // Counted after settling, so a second save that arrives late would be noticed.
    EXPECT_EQ(test::logCount(log, "updateOptions"), 1u);
}

TEST_F(PreferencesTest, OpenShowsTheStorageFolderAndClosesTheWindow)
{
    const auto bin = home.home() / "bin";
    const auto opened = home.home() / "opened.txt";
    std::filesystem::create_directories(bin);
    test::writeFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + opened.string() + ".part'\nmv '" +
                                               opened.string() + ".part' '" + opened.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    test::ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    std::filesystem::create_directories(Options::StorageDirectory().getFullPathName());

    OVPreferencesPanel* panel = openWindow();
    ASSERT_NE(panel, nullptr);
    show(*panel, "Recording");
    const int changes = counter.changes;
    preferencesButton(*panel->getCurrentPage(), Resources::JuceTranslate("Open"))->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return window() == nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(opened); }));
    // "1|" proves that the folder arrived as a single argument, not split at a blank or followed
    // by extra options.
    EXPECT_EQ(test::readFileBytes(opened), "1|" + Options::StorageDirectory().getFullPathName());
    settle();
    EXPECT_EQ(test::logCount(log, "updateOptions"), 1u);
    // Opening the folder and closing the window together lead to one options notice.
    EXPECT_EQ(counter.changes - changes, 1);
}

// A minimal application object that counts quit requests instead of acting on them, so the test
// program goes on running.
class PreferencesApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Preferences Test"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise(const juce::String&) override {}
    void shutdown() override {}
    void systemRequestedQuit() override { ++quitRequests; }
    int quitRequests = 0;
};

// JUCE takes an application object only for the standalone program's own; for the test's one it is marked so.
struct StandaloneMark
{
    // JUCE regards a program as standalone while createInstance is set. The function returns null
    // because the test builds its application itself; only its being there matters.
    StandaloneMark() : previous(juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    // Puts the earlier pointer back, so later tests again run without a standalone program.
    ~StandaloneMark() { juce::JUCEApplicationBase::createInstance = previous; }
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};

TEST_F(PreferencesTest, MoveAsksAndOnlyYesStoresItAndAsksTheApplicationToQuit)
{
    // Must stand before the application: JUCE checks the mark when the object is built. Being
    // destroyed in reverse order, the mark also outlasts it.
    StandaloneMark standalone;
    PreferencesApplication application;
    test::ModalAnswerer answers;
    SettingsRecordingAndStoragePanel page;
    page.setSize(600, 584);
    juce::Button* move = preferencesButton(page, Resources::JuceTranslate("Move"));
    ASSERT_NE(move, nullptr);

    // The answer is chosen before the click, so it is ready when the question appears.
    answers.pressNext(Resources::JuceTranslate("No").toStdString());
    move->triggerClick();
    ASSERT_TRUE(answers.waitForCount(1));
    // Lets the callback of the answered question run; the checks that nothing was stored and no
    // quit was asked for would mean little before it.
    test::pumpBriefly();
    EXPECT_FALSE(Options::MoveStorage());
    EXPECT_EQ(application.quitRequests, 0);

    answers.pressNext(Resources::JuceTranslate("Yes").toStdString());
    move->triggerClick();
    // The count runs on from the first question, so 2 means that the second one has been answered,
    // and shown()[1] below is that second question.
    ASSERT_TRUE(answers.waitForCount(2));
    test::pumpBriefly();
    EXPECT_TRUE(Options::MoveStorage());
    EXPECT_EQ(application.quitRequests, 1);
    EXPECT_EQ(answers.shown()[1].title, Resources::JuceTranslate("Move Orvane Media Folder").toStdString());
}


// The rows of the General page at the y values its layout gives, in both themes.
TEST_F(PreferencesTest, TheGeneralPageRowsSitWhereTheLayoutPutsThem)
{
    // Lives outside the loop, so the theme outlasts the pages that use it.
    OVLookAndFeelLight light;
    for (juce::LookAndFeel* look : { static_cast<juce::LookAndFeel*>(&theme), static_cast<juce::LookAndFeel*>(&light) })
    {
        SettingsGeneralPanel page;
        // Set before the size, so the layout that setSize triggers already uses this theme.
        page.setLookAndFeel(look);
        page.setSize(600, 584);
        std::vector<juce::ComboBox*> boxes;
        for (auto* child : page.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                boxes.push_back(box);
        ASSERT_EQ(boxes.size(), 3u);
        // Listed from top to bottom, which is why the third box, appearance, stands before the
        // second, playlist size. The y values are relative to the page.
        const std::pair<juce::Component*, int> rows[] = {
            { boxes[0], 55 },
            { preferencesButton(page, Resources::JuceTranslate("Show album art")), 100 },
            { boxes[2], 203 },
            { preferencesButton(page, Resources::JuceTranslate("Resume Playback On Startup")), 263 },
            { preferencesButton(page, Resources::JuceTranslate("Dont add duplicate tracks to playlists")), 337 },
            { boxes[1], 396 },
            { preferencesButton(page, Resources::JuceTranslate("Show notifications when running in background")), 456 },
        };
        for (const auto& [component, y] : rows)
        {
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->getY(), y) << component->getName();
        }
        // Takes the theme off before the page is destroyed, so no component still refers to a look
        // and feel at that point.
        page.setLookAndFeel(nullptr);
    }
}

TEST_F(PreferencesTest, ScreenshotOfTheGeneralPageInTheDarkTheme)
{
    OVPreferencesPanel panel;
    panel.setSize(600, 662);
    // A software image is painted in memory, so its pixels can be read back without a window or a
    // native surface.
    juce::Image image(juce::Image::ARGB, 600, 662, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        // Fills with the theme's dialog colour first, so what differs from it later was painted by
        // the panel.
        g.fillAll(theme.getDialogBackgroundColour());
        panel.paintEntireComponent(g, true);
    }
    if (const char* keep = std::getenv("OC_PREFERENCES_SCREENSHOT"))
    {
        // FileOutputStream appends to an existing file, so an older picture has to be deleted
        // first.
        juce::File(keep).deleteFile();
        juce::FileOutputStream out { juce::File(keep) };
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    // Looks at every third pixel in both directions, 200 * 221 = 44200 samples. More than 500 of
    // them, a little over one in a hundred, must differ from the background, which an empty page
    // would not reach.
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            drawn += image.getPixelAt(x, y) != theme.getDialogBackgroundColour() ? 1 : 0;
    EXPECT_GT(drawn, 500);
}

} // namespace
} // namespace oc
