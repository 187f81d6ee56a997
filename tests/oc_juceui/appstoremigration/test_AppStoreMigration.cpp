/*
 * Tests how another edition's databases, recordings and settings are moved into this one, mostly
 * through the real modal dialog. The fixture gives each test a temporary home with its own
 * options, makeOtherEdition() fills a second data folder beside this edition's, and open()
 * launches the panel in a dialog whose exit code lands in result. The dialog works asynchronously,
 * so the tests run the message loop with pump() until a condition holds and check files and
 * options only then. The last test needs no dialog and checks the safety rule on bare paths.
 */
#include "oc_juceui/appstoremigration/oc_AppStoreMigrationHelper.h"
#include "oc_juceui/appstoremigration/oc_AppStoreMigrationPanel.h"

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

std::string migrationReadFile(const fs::path& file)
{
    // A file that can't be opened reads as an empty string, so a missing file fails a comparison
    // with expected bytes instead of stopping the test.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void migrationWriteFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The Property table must already exist, which is why makeOtherEdition() runs
// OrvaneDatabase::Init() first. A failed ASSERT here returns from this helper only; the calling
// test goes on.
void storeProperty(const fs::path& database, const std::string& key, const std::string& value)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO Property (KeyName, StringValue) VALUES ('" + key + "', '" + value + "')";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A size calculator that reports only what the test tells it; its stop arrives as the worker's would.
class ScriptedCalculator : public IFolderSizeCalculator
{
public:
    // Neither the listener nor the queue is owned. Until this call there is no queue, and report()
    // drops what it is given.
    void addListener(Listener* newListener, CallQueue& newQueue) override
    {
        listener = newListener;
        queue = &newQueue;
    }
    // Reports still waiting in the queue find a null listener when they run and do nothing.
    void removeListener(Listener*) override { listener = nullptr; }
    // Reports the start and no end, so a panel using this calculator stays in its calculating
    // state until the test itself reports Finished.
    void calculateAsync() override { report(Calculating, 0); }
    // The listener isn't called from inside stop(): Interrupted goes through the queue, so the
    // caller gets control back first and hears of the stop on a later turn of the loop.
    void stop() override
    {
        stopped = true;
        report(Interrupted, 0);
    }
    State getState() override { return Calculating; }
    std::string getMessage() override { return {}; }
    int64_t getCalculatedBytes() override { return 0; }

    void report(State state, int64_t bytes)
    {
        // The queued job copies this pointer and so keeps the calculator alive until it has run,
        // even if the panel and the test let go earlier. The object must already be held by such a
        // pointer when report() is called.
        ReferenceCountedObjectPtr<ScriptedCalculator> self(this);
        if (queue != nullptr)
            queue->queuef(
                [self, state, bytes]
                {
                    // Checked when the job runs, not when it is queued, because the listener may
                    // have been removed in between.
                    if (self->listener != nullptr)
                        self->listener->onFolderSizeCalculatorProgressChanged(state, "", bytes);
                });
    }

    bool stopped = false;

private:
    Listener* listener = nullptr;
    CallQueue* queue = nullptr;
};

class AppStoreMigrationTest : public ::testing::Test
{
protected:
    // The test home of the whole run, before a fixture points HOME at its own temporary one.
    static void SetUpTestSuite()
    {
        // Only the first call stores the value; if the suite is set up again in the same run, the
        // folder already remembered is kept.
        if (runHome().isEmpty())
            runHome() = juce::String(std::getenv("HOME"));
    }
    static juce::String& runHome()
    {
        static juce::String folder;
        return folder;
    }

    AppStoreMigrationTest()
    {
        // The home member is built before this body runs, so the options are created inside the
        // temporary home and not in the real one.
        initOptions();
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        storage = home.home() / "Music" / "Orvane storage";
        fs::create_directories(storage);
        // Saved at once, so that the storage folder is in the stored settings too. The tests later
        // tell this edition's folder from the other's by this value.
        Options::StorageDirectory(File(storage.string()));
        Options::Save();
        // The text marks whose file it is: after a move "store sync" must stand here, after a
        // refusal this text must still be there.
        migrationWriteFile(appData() / "Sync.db", "this edition's sync");
    }
    ~AppStoreMigrationTest() override
    {
        // The dialog goes first, since it draws with the theme and its callback writes into this
        // fixture. Only then are the look and feel, the options and the translations taken away.
        closeDialog();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Also called in the middle of a test, after Options::Close(), to read back what was really
    // stored.
    void initOptions() { Options::Init("Orvane for Mac", "1.0", "7", "Homepage", 25, "en", (home.home() / "Music").string()); }
    fs::path appData() const { return Options::AppDataDirectory().getFullPathName(); }
    fs::path otherData() const { return AppStoreMigrationHelper::AppStoreDataDirectory().getFullPathName(); }

    // The store edition's folder: its databases, and recordings in its storage folder (its data folder
    // when storageDirectory is empty).
    void makeOtherEdition(const fs::path& storageDirectory = {})
    {
        fs::create_directories(otherData());
        // Creates the database with its tables, which the storeProperty() calls below write to.
        OrvaneDatabase::Init((otherData() / "Orvane.db").string());
        storeProperty(otherData() / "Orvane.db", "ExportFolder", (home.home() / "Store exports").string());
        // With no folder given the property stays unset, and the helper is expected to fall back
        // to the data folder.
        if (!storageDirectory.empty())
            storeProperty(otherData() / "Orvane.db", "StorageDirectory", storageDirectory.string());
        migrationWriteFile(otherData() / "Sync.db", "store sync");
        otherMedia = storageDirectory.empty() ? otherData() : storageDirectory;
        // The two recordings and the cover come to 4000 + 6000 + 4 = 10004 bytes, the basis for
        // the lower bound in the test of the shown sizes.
        migrationWriteFile(otherMedia / "medias" / "2026" / "one.mp3", std::string(4000, 'a'));
        migrationWriteFile(otherMedia / "medias" / "2026" / "two.mp3", std::string(6000, 'b'));
        migrationWriteFile(otherMedia / "albums" / "cover.jpg", "jpeg");
    }

    // The returned panel belongs to the dialog, so the pointer is valid only while the dialog is
    // open. Without a factory the panel gets an empty one and the size is really calculated; a
    // test passes one to supply a ScriptedCalculator.
    AppStoreMigrationPanel* open(AppStoreMigrationPanel::CalculatorFactory factory = {})
    {
        // Forgets the answer of an earlier dialog, so that a value in result can only come from
        // this one.
        result.reset();
        auto* panel = new AppStoreMigrationPanel(std::move(factory));
        panel->setSize(AppStoreMigrationPanel::width, AppStoreMigrationPanel::height);
        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned(panel);
        options.dialogTitle = Resources::JuceTranslate("Move recordings and settings");
        options.dialogBackgroundColour = theme.getDialogBackgroundColour();
        options.escapeKeyTriggersCloseButton = false;
        options.useNativeTitleBar = true;
        options.resizable = false;
        // The window deletes itself once its modal state ends. The safe pointer then turns null,
        // which is how the tests notice that the dialog has closed.
        dialog = options.launchAsync();
        juce::ModalComponentManager::getInstance()->attachCallback(
            dialog, juce::ModalCallbackFunction::create([this](int answer) { result = answer; }));
        // The condition is never true, so this simply runs the message loop for 50 ms and lets the
        // panel's first queued work happen; the false it returns is ignored.
        pump([] { return false; }, std::chrono::milliseconds(50));
        return panel;
    }

    // Runs the message loop in slices of about 5 ms until the condition holds, and returns false
    // on timeout. The condition is tested before the clock, so one that already holds returns at
    // once without dispatching anything, and one met during the last slice still counts.
    bool pump(const std::function<bool()>& holds, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!holds())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }

    void press(juce::Button& button)
    {
        // triggerClick() only posts the click, so the handler runs in the pump that follows and
        // not in this call.
        button.triggerClick();
        pump([] { return false; }, std::chrono::milliseconds(50));
    }

    // The alerts shown while the click runs are answered with 0 and written down.
    std::vector<juce::String> pressAnsweringAlerts(juce::Button& button)
    {
        std::vector<juce::String> shown;
        // The click's handler may wait for an alert to be answered, which would hold up the code
        // after press(). A timer still fires while that alert is shown, so it can answer from
        // within.
        struct Answerer : juce::Timer
        {
            std::vector<juce::String>& shown;
            explicit Answerer(std::vector<juce::String>& list) : shown(list) { startTimer(20); }
            void timerCallback() override
            {
                auto* modal = juce::ModalComponentManager::getInstance();
                // Alerts without buttons, such as a progress window, have nothing to answer and
                // are left open. For the others the name is the alert's title, and that is what
                // gets written down.
                for (int i = 0; i < modal->getNumModalComponents(); ++i)
                    if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(i)))
                        if (alert->getNumButtons() > 0)
                        {
                            shown.push_back(alert->getName());
                            alert->exitModalState(0);
                        }
            }
        } answerer(shown);
        press(button);
        // Gives alerts that come late another 200 ms, about ten ticks of the 20 ms timer, before
        // the answerer goes out of scope and stops.
        pump([] { return false; }, std::chrono::milliseconds(200));
        return shown;
    }

    // Can be called when the dialog has already closed: the pointer is null then and the pump
    // returns at once. Otherwise the window is deleted later by the message loop, so the wait is
    // needed before the next step.
    void closeDialog()
    {
        if (dialog != nullptr)
            dialog->exitModalState(0);
        pump([&] { return dialog == nullptr; });
    }

    // Declared first and so destroyed last, after the members below it and after the destructor
    // body has closed the options kept in this folder.
    TempHome home;
    OVLookAndFeel theme;
    fs::path storage;
    fs::path otherMedia;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    // Empty until the dialog ends, which tells "still open" from an answer of 0.
    std::optional<int> result;
};

TEST_F(AppStoreMigrationTest, TheQuestionComesWhileTheStoreEditionsDatabaseIsThereUntilDontAskAgain)
{
    EXPECT_EQ(otherData(), appData().parent_path() / AppStoreMigrationHelper::storeEditionIdentifier);
    EXPECT_FALSE(AppStoreMigrationHelper::AskForAppStoreMigration());
    makeOtherEdition();
    EXPECT_TRUE(AppStoreMigrationHelper::AskForAppStoreMigration());
    // From here the database is still in place, so the last check shows that the stored choice
    // outweighs its presence.
    Options::DontShowAppStoreDataMigrationDialogAgain(true);
    EXPECT_FALSE(AppStoreMigrationHelper::AskForAppStoreMigration());
}

TEST_F(AppStoreMigrationTest, TheStorageFolderIsTheStoredOneOrTheDataFolder)
{
    makeOtherEdition();
    EXPECT_EQ(fs::path(AppStoreMigrationHelper::AppStoreStorageDirectory().getFullPathName()), otherData());
    const fs::path elsewhere = home.home() / "Store recordings";
    // The second call adds the property to the same database, so the helper has to read the stored
    // value again and can't go by its first answer.
    makeOtherEdition(elsewhere);
    EXPECT_EQ(fs::path(AppStoreMigrationHelper::AppStoreStorageDirectory().getFullPathName()), elsewhere);
}

TEST_F(AppStoreMigrationTest, TheDialogShowsThePathsTheUsedAndTheFreeSpace)
{
    const fs::path elsewhere = home.home() / "Store recordings";
    makeOtherEdition(elsewhere);
    auto* panel = open();
    // The size is counted in the background; until it is done, the labels and the button don't
    // show their final state.
    ASSERT_TRUE(pump([&] { return !panel->isCalculating(); }));

    EXPECT_EQ(panel->getInstallPath().getText(), juce::String(otherData().string()));
    EXPECT_EQ(panel->getMediaPath().getText(), juce::String(elsewhere.string()));
    EXPECT_EQ(panel->getTargetPath().getText(), juce::String(storage.string()));
    // Only a lower bound is asked for. The label checks take the exact number from the panel, so
    // they test the text and not the count.
    EXPECT_GE(panel->getUsedBytes(), 10000);
    EXPECT_EQ(panel->getSizeLabel().getText(),
              "Harddrive space used: " + juce::String(File::descriptionOfSizeInBytes(panel->getUsedBytes())));
    EXPECT_EQ(panel->getSpaceLabel().getText(),
              "Harddrive space available: " + juce::String(File::descriptionOfSizeInBytes(panel->getFreeBytes())));
    EXPECT_TRUE(panel->getMigrateButton().isEnabled());
    EXPECT_EQ(panel->getSizeLabel().findColour(juce::Label::textColourId), theme.getDialogPrimaryTextColour());

    // Moves the pointer into the corner, so that a button under it isn't drawn highlighted in the
    // picture.
    juce::Desktop::setMousePosition({ 1, 1 });
    const juce::Image image = dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f);
    // Stored beside the home of the whole run, since HOME now points at the fixture's temporary
    // folder.
    const juce::File folder = juce::File(runHome()).getSiblingFile("ui-snapshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("app-store-migration.png");
    // A FileOutputStream opened on an existing file appends to it, so a picture from an earlier
    // run has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

TEST_F(AppStoreMigrationTest, MoreDataThanFreeSpaceTurnsBothTextsRedAndKeepsTheMoveDisabled)
{
    makeOtherEdition();
    ReferenceCountedObjectPtr<ScriptedCalculator> calculator(new ScriptedCalculator());
    // Hands the panel the test's own calculator, so the test can go on reporting through it. The
    // folder list is ignored because no real counting takes place.
    auto* panel = open([&](std::vector<File>) { return ReferenceCountedObjectPtr<IFolderSizeCalculator>(calculator.get()); });
    EXPECT_TRUE(panel->isCalculating());
    EXPECT_FALSE(panel->getMigrateButton().isEnabled());

    // Half the largest 64-bit value, about 4.6 * 10^18 bytes, is more than a disk has free, yet
    // leaves room to add to it without overflow.
    calculator->report(IFolderSizeCalculator::Finished, std::numeric_limits<int64_t>::max() / 2);
    ASSERT_TRUE(pump([&] { return !panel->isCalculating(); }));
    const juce::Colour red(238, 93, 107);
    EXPECT_EQ(panel->getSizeLabel().findColour(juce::Label::textColourId), red);
    EXPECT_EQ(panel->getSpaceLabel().findColour(juce::Label::textColourId), red);
    // The calculation has ended by now, so it is the lack of space that keeps the button disabled.
    EXPECT_FALSE(panel->getMigrateButton().isEnabled());
}

TEST_F(AppStoreMigrationTest, CancelDuringTheSizeCalculationEndsOnlyOnceTheCalculatorStopped)
{
    makeOtherEdition();
    ReferenceCountedObjectPtr<ScriptedCalculator> calculator(new ScriptedCalculator());
    auto* panel = open([&](std::vector<File>) { return ReferenceCountedObjectPtr<IFolderSizeCalculator>(calculator.get()); });
    // The click, the stop it leads to and the queued Interrupted report are all handled in the
    // pump below.
    panel->getCancelButton().triggerClick();
    ASSERT_TRUE(pump([&] { return dialog == nullptr; }));
    // The test still holds a reference, so the calculator can be asked after the panel is gone.
    EXPECT_TRUE(calculator->stopped);
    EXPECT_EQ(result, std::optional<int>(0));
}

TEST_F(AppStoreMigrationTest, MovingBringsTheRecordingsAndSettingsAndStoresTheTarget)
{
    const fs::path elsewhere = home.home() / "Store recordings";
    makeOtherEdition(elsewhere);
    auto* panel = open();
    ASSERT_TRUE(pump([&] { return !panel->isCalculating(); }));
    ASSERT_TRUE(panel->getMigrateButton().isEnabled());

    const auto alerts = pressAnsweringAlerts(panel->getMigrateButton());
    // A successful move asks nothing and reports nothing; an alert here would be an error message.
    EXPECT_TRUE(alerts.empty());
    ASSERT_TRUE(pump([&] { return dialog == nullptr; }));
    EXPECT_EQ(result, std::optional<int>(AppStoreMigrationPanel::dataMoved));

    EXPECT_EQ(migrationReadFile(appData() / "Sync.db"), "store sync");
    EXPECT_EQ(migrationReadFile(storage / "medias" / "2026" / "one.mp3"), std::string(4000, 'a'));
    EXPECT_EQ(migrationReadFile(storage / "albums" / "cover.jpg"), "jpeg");
    // The databases are moved, not copied, so they must be gone from the other edition's folder.
    for (const char* moved : { "Orvane.db", "Sync.db" })
        EXPECT_FALSE(fs::exists(otherData() / moved)) << moved;
    EXPECT_FALSE(fs::exists(elsewhere / "medias"));
    EXPECT_FALSE(fs::exists(elsewhere / "albums"));
    // The settings come from the moved database; the target is stored in it.
    EXPECT_EQ(fs::path(Options::ExportDirectory().getFullPathName()), home.home() / "Store exports");
    // Closing and opening again drops the values held in memory, so the checks below see what the
    // database holds.
    Options::Close();
    initOptions();
    // The moved database came with "Store recordings" as its storage folder. Reading this
    // edition's folder here proves that the target was written over it.
    EXPECT_EQ(fs::path(Options::StorageDirectory().getFullPathName()), storage);
    EXPECT_EQ(fs::path(Options::ExportDirectory().getFullPathName()), home.home() / "Store exports");
}

TEST_F(AppStoreMigrationTest, AStorageFolderThatIsThisEditionsOwnIsRefusedAndNothingIsDeleted)
{
    // One round for each folder this edition keeps data in: first its storage folder, then its
    // data folder.
    for (const bool appDataFolder : { false, true })
    {
        const fs::path own = appDataFolder ? appData() : storage;
        migrationWriteFile(own / "medias" / "mine.mp3", "this edition's recording");
        // The other edition's database now names this edition's folder as its storage, so source
        // and target of the recordings would be the same place.
        makeOtherEdition(own);
        auto* panel = open();
        ASSERT_TRUE(pump([&] { return !panel->isCalculating(); }));
        // Read only once the dialog is open, so that the comparison covers the click and nothing
        // before it.
        const std::string databaseBefore = migrationReadFile(appData() / "Orvane.db");

        const auto alerts = pressAnsweringAlerts(panel->getMigrateButton());
        ASSERT_EQ(alerts.size(), 1u) << appDataFolder;
        EXPECT_EQ(alerts[0], Resources::JuceTranslate("File copying failed"));
        // A refusal leaves the dialog open and without an answer, so the user can still cancel.
        EXPECT_NE(dialog, nullptr);
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(migrationReadFile(own / "medias" / "mine.mp3"), "this edition's recording");
        EXPECT_EQ(migrationReadFile(appData() / "Sync.db"), "this edition's sync");
        EXPECT_EQ(migrationReadFile(appData() / "Orvane.db"), databaseBefore);
        EXPECT_TRUE(fs::exists(otherData() / "Orvane.db"));
        EXPECT_EQ(fs::path(Options::StorageDirectory().getFullPathName()), storage);
        closeDialog();
        // Removes the recordings this round put into the folder, both its own and those from
        // makeOtherEdition().
        fs::remove_all(own / "medias");
        fs::remove_all(own / "albums");
    }
}

// A database this edition could not open (a newer one, a damaged one) would replace this edition's and then
// refuse every start: the move is refused before anything is closed, moved or deleted, and says why.
TEST_F(AppStoreMigrationTest, ANewerOrDamagedStoreDatabaseIsRefusedWithItsMessageAndNothingChanges)
{
    // One way to make the database unusable: spoil changes the file in place, and message is the
    // translation key of the text the user must then see.
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        { "newer",
          [](const fs::path& db)
          {
              sqlite3* handle = nullptr;
              ASSERT_EQ(sqlite3_open(db.string().c_str(), &handle), SQLITE_OK);
              // An UPDATE that matches no row also returns SQLITE_OK, so this case relies on the
              // DBVersion row being there already.
              EXPECT_EQ(sqlite3_exec(handle, "UPDATE Property SET IntValue = 99 WHERE KeyName = 'DBVersion'", nullptr,
                                     nullptr, nullptr),
                        SQLITE_OK);
              sqlite3_close(handle);
          },
          "Library From Newer Version Desc" },
        { "a damaged page",
          [](const fs::path& db)
          {
              std::string bytes = migrationReadFile(db);
              // Bytes 4196 to 8191 are overwritten, so the file has to be longer than that.
              // SQLite's file header, the first 100 bytes, stays intact: the file still looks like
              // a database and the damage shows only further in.
              ASSERT_GT(bytes.size(), 8192u);
              for (size_t i = 4096 + 100; i < 8192; ++i)
                  bytes[i] = static_cast<char>(i * 7);
              migrationWriteFile(db, bytes);
          },
          "Library Damaged Desc" },
        { "not a database", [](const fs::path& db) { migrationWriteFile(db, std::string(20000, 'x')); },
          "Library Damaged Desc" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path elsewhere = home.home() / "Store recordings";
        makeOtherEdition(elsewhere);
        // Spoiled last, because makeOtherEdition() needs a working database to store its
        // properties.
        c.spoil(otherData() / "Orvane.db");
        auto* panel = open();
        ASSERT_TRUE(pump([&] { return !panel->isCalculating(); }));
        // The button is enabled in spite of the spoiled database, so the refusal must come from
        // the click itself.
        ASSERT_TRUE(panel->getMigrateButton().isEnabled());
        const std::string ownDatabase = migrationReadFile(appData() / "Orvane.db");
        const std::string otherDatabase = migrationReadFile(otherData() / "Orvane.db");

        std::vector<juce::String> texts;
        // Collects the message texts, which the answerer doesn't keep. It ticks every 10 ms
        // against the answerer's 20, to read an alert before it is dismissed. The same alert may
        // be listed more than once, so only the first entry is compared.
        struct Reader : juce::Timer
        {
            std::vector<juce::String>& texts;
            explicit Reader(std::vector<juce::String>& list) : texts(list) { startTimer(10); }
            void timerCallback() override
            {
                auto* modal = juce::ModalComponentManager::getInstance();
                for (int i = 0; i < modal->getNumModalComponents(); ++i)
                    if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(i)))
                        texts.push_back(alert->getDescription());
            }
        } reader(texts);
        const auto alerts = pressAnsweringAlerts(panel->getMigrateButton());
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], Resources::JuceTranslate("File copying failed"));
        ASSERT_FALSE(texts.empty());
        juce::String expected = Resources::JuceTranslate(c.message);
        expected = expected.replace("{file}", juce::String((otherData() / "Orvane.db").string()));
        // The alert describes itself as "<title>. <message>".
        EXPECT_TRUE(texts.front().endsWith(". " + expected)) << texts.front();
        EXPECT_NE(dialog, nullptr);
        EXPECT_FALSE(result.has_value());

        // Neither edition's files changed, and this edition's settings are still its own.
        EXPECT_EQ(migrationReadFile(appData() / "Orvane.db"), ownDatabase);
        EXPECT_EQ(migrationReadFile(appData() / "Sync.db"), "this edition's sync");
        EXPECT_EQ(migrationReadFile(otherData() / "Orvane.db"), otherDatabase);
        EXPECT_EQ(migrationReadFile(otherData() / "Sync.db"), "store sync");
        EXPECT_EQ(migrationReadFile(elsewhere / "medias" / "2026" / "one.mp3"), std::string(4000, 'a'));
        EXPECT_EQ(migrationReadFile(elsewhere / "albums" / "cover.jpg"), "jpeg");
        EXPECT_FALSE(fs::exists(storage / "medias"));
        EXPECT_EQ(fs::path(Options::StorageDirectory().getFullPathName()), storage);
        closeDialog();
        // Without this the next round would start from the spoiled database instead of a new one.
        fs::remove_all(otherData());
        fs::remove_all(elsewhere);
    }
}

TEST(AppStoreMigrationSafetyTest, TheMoveIsRefusedWhereItWouldDeleteThisEditionsData)
{
    // The paths are only compared; the test creates none of them, and needs neither a home folder
    // nor a dialog.
    const File appData("/home/u/.local/share/Orvane"), storage("/home/u/Music/Orvane");
    const File install("/home/u/.local/share/Orvane App Store");
    struct Case
    {
        const char* what;
        File installDir, mediaDir;
        bool safe;
    };
    // Two rows hinge on "..": "Orvane/medias/.." leads back to the storage folder itself and is
    // refused, while "Orvane/.." is /home/u/Music, which merely contains it. The medias folder
    // there would be /home/u/Music/medias, not this edition's, so that move is allowed. An empty
    // media path is refused as well.
    const Case cases[] = {
        { "its own folders", install, install, true },
        { "another storage folder", install, File("/home/u/Store recordings"), true },
        { "this edition's storage folder", install, storage, false },
        { "this edition's data folder", install, appData, false },
        { "the parent of this edition's storage", install, File("/home/u/Music/Orvane/medias/.."), false },
        { "a folder holding this edition's storage as medias", install, File("/home/u/Music/Orvane/.."), true },
        { "the data folder is this edition's own", appData, File("/home/u/Store recordings"), false },
        { "no media folder known", install, File(), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppStoreMigrationHelper::MigrationIsSafe(c.installDir, c.mediaDir, appData, storage), c.safe) << c.what;
}

} // namespace
} // namespace oc::test
