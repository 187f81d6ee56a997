/*
 * Plays the main panel's export, favourites and trim dialogs through with scripted answers in
 * place of a user. The fixture installs the scripted screens, a test sets their answers, starts a
 * flow on the panel and pumps the message loop until the log or the panel shows that the flow has
 * ended. Results are read from two places: the shared event log, which tells what dialogs were
 * made and deleted, and the export folder, where files filled with a known text beforehand show
 * whether they were overwritten. Answers have to be set before the loop is pumped.
 */
#include "oc_ShellFixture.h"

#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "support/oc_FakeDialogScreens.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TestTrackMedia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace oc
{
namespace
{

using test::logCount;
using test::logHas;
using test::pumpUntil;

// A reference of no list, with the column texts the export names its files by.
class ExportRef : public ITrackRef
{
public:
    // Inside the parentheses media is the parameter, outside the member. Moving from it is
    // harmless here, as the columns are built from title alone.
    ExportRef(ReferenceCountedObjectPtr<ITrackMedia> media, const std::string& title)
        : media(std::move(media)), columns { { TrackRefColumn::title, title },
                                             { TrackRefColumn::artist, "Tester" },
                                             { TrackRefColumn::titleAndArtist, title + " - Tester" } }
    {
    }
    int64_t getTrackRefID() const override { return 1; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    // No track and no list stand behind the reference, so an export has only the media and the
    // column texts to work with.
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return nullptr; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return nullptr; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id column) const override
    {
        // A column outside the three set up gives an empty text; find is used because operator[]
        // would insert and is not allowed in a const method.
        const auto found = columns.find(column);
        return found == columns.end() ? std::string() : found->second;
    }

private:
    ReferenceCountedObjectPtr<ITrackMedia> media;
    std::map<TrackRefColumn::Id, std::string> columns;
};

// Shell fixture with a visible main panel, scripted dialogs, and one folder each for sources and
// exports. The constructor's order matters: screens and options are set before the panel exists.
class MainPanelDialogFlowTest : public test::ShellFixture
{
protected:
    MainPanelDialogFlowTest()
    {
        // Replaces the base fixture's screens. The destructor has to put those back, as dialogs
        // dies with this object and the installed pointer would dangle.
        ShellScreens::install(&dialogs);
        // exportedFiles() counts whatever lies in this folder, so the exports get one of their
        // own, apart from the source tracks.
        Options::ExportDirectory(File((home.home() / "export").string()));
        std::filesystem::create_directories(home.home() / "export");
        std::filesystem::create_directories(home.home() / "tracks");
        panel = std::make_unique<MainPanel>(*coreView);
        panel->setSize(1000, 700);
        // The panels the flows make modal take the focus, which needs a panel on the screen.
        panel->addToDesktop(0);
        panel->setVisible(true);
        engine->loadLibrary();
        // Waits for the navigation that loading sets off, so that it does not fall into the middle
        // of a test.
        pumpUntil([this] { return logHas(log, "navigateToHome"); });
    }
    ~MainPanelDialogFlowTest() override
    {
        // Taken down from user to used: open dialogs first, then the panel, then the view it was
        // built on, and the scripted screens last. The panel is dereferenced here, so a test that
        // destroys it must make another.
        test::closeModals();
        panel->aboutToClose();
        panel.reset();
        coreView->flush();
        ShellScreens::install(&screens);
    }

    // A finished recording of one second; without sound it is a file that is not there.
    ReferenceCountedObjectPtr<ITrackRef> track(const std::string& title, bool withSound = true)
    {
        const auto path = home.home() / "tracks" / (title + ".mp3");
        if (withSound)
            makeSound(path);
        auto media = ReferenceCountedObjectPtr<test::TestTrackMedia>(new test::TestTrackMedia(File(path.string())));
        media->setContentType("audio/mpeg");
        // Without a file there is nothing to measure, so a made-up size of 4096 is reported. The
        // media still counts as finished, and the failure comes only when the export needs the
        // file.
        media->finishWriting(withSound ? static_cast<int64_t>(std::filesystem::file_size(path)) : 4096);
        return new ExportRef(media.get(), title);
    }

    // One second of a 440 Hz sine as MP3 at 128 kbit/s, about 16000 bytes. Needs an ffmpeg with
    // the libmp3lame encoder.
    static void makeSound(const std::filesystem::path& path)
    {
        test::ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame", "-b:a", "128k",
                       path.string() });
    }

    // Asks the export's own naming function, so the expected names follow the current template.
    // The index is the track's place in the exported list, counted from 0.
    static std::filesystem::path target(const ReferenceCountedObjectPtr<ITrackRef>& ref, int index)
    {
        return TrackExport::getExportFilename(Options::ExportDirectory(), Options::ExportFilenameTemplate(), ref, index)
            .getFullPathName();
    }

    // No exported MP3 consists of just this text, so a file that still reads back as it was left
    // alone.
    static void mark(const std::filesystem::path& path) { test::writeFileBytes(path, "existing"); }
    // A missing file counts as not marked, just like one that was overwritten.
    static bool marked(const std::filesystem::path& path)
    {
        return std::filesystem::exists(path) && test::readFileBytes(path) == "existing";
    }

    // Folders are walked but not counted, so a template that sorts files into subfolders does not
    // change the result.
    size_t exportedFiles() const
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.home() / "export"))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // Returns before the export is done; the tests pump the message loop afterwards to let the
    // dialogs run.
    void exportTracks(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs)
    {
        panel->onCoreShowTrackExportDialog(refs, "Mix");
    }

    // Both conditions are needed: the progress pointer may be null before the dialog is made, and
    // the log entry alone does not show that the panel has let go of it.
    bool exportEnded()
    {
        return pumpUntil([this] { return logHas(log, "progress deleted") && panel->getExportProgress() == nullptr; }, 60000);
    }

    // Declared before panel and so destroyed after it; the log it writes to belongs to the base
    // class and outlives both.
    test::FakeDialogScreens dialogs { log };
    std::unique_ptr<MainPanel> panel;
};

TEST_F(MainPanelDialogFlowTest, OverwriteAllAnsweredOnceOverwritesEveryLaterExistingTarget)
{
    const std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { track("One"), track("Two"), track("Three") };
    for (int i = 0; i < 3; ++i)
        mark(target(refs[static_cast<size_t>(i)], i));
    // Answer 2 overwrites and holds for the rest: three targets are taken, yet one answer is
    // enough.
    dialogs.overwriteAnswers = { 2 };

    exportTracks(refs);
    ASSERT_TRUE(exportEnded());

    EXPECT_EQ(dialogs.settingsName, "Mix");
    EXPECT_TRUE(logHas(log, "export settings deleted"));
    size_t questions = 0;
    // rfind with position 0 matches only at the start of an entry, which makes it a starts-with
    // test.
    for (const auto& event : log.snapshot())
        questions += event.rfind("overwrite question", 0) == 0 ? 1 : 0;
    EXPECT_EQ(questions, 2u); // made and deleted: asked once
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(marked(target(refs[static_cast<size_t>(i)], i))) << i;
    EXPECT_EQ(exportedFiles(), 3u);
    EXPECT_TRUE(logHas(log, "progress ends 0"));
}

TEST_F(MainPanelDialogFlowTest, KeepBothWritesASecondFileBesideTheExistingOne)
{
    const auto ref = track("Both");
    mark(target(ref, 0));
    // Answer 5 leaves the marked file alone and exports under another name, which gives 1 + 1 = 2
    // files.
    dialogs.overwriteAnswers = { 5 };

    exportTracks({ ref });
    ASSERT_TRUE(exportEnded());

    EXPECT_TRUE(marked(target(ref, 0)));
    EXPECT_EQ(exportedFiles(), 2u);
}

TEST_F(MainPanelDialogFlowTest, SkipAllSkipsEveryLaterFailureWithoutAsking)
{
    // The one track with sound stands between failures. It shows that skipping does not end the
    // export, and that the answer still holds for a failure after a success.
    const std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { track("Gone1", false), track("Gone2", false),
                                                                   track("Here"), track("Gone3", false) };
    dialogs.errorAnswers = { 3 };

    exportTracks(refs);
    ASSERT_TRUE(exportEnded());

    EXPECT_EQ(logCount(log, "error question " + std::filesystem::path(target(refs[0], 0)).filename().string() + " made"), 1u);
    size_t questions = 0;
    // Making and deleting a dialog are both logged, so only the entries with " made" count as
    // questions.
    for (const auto& event : log.snapshot())
        questions += event.rfind("error question", 0) == 0 && event.find(" made") != std::string::npos ? 1 : 0;
    EXPECT_EQ(questions, 1u);
    EXPECT_EQ(exportedFiles(), 1u);
    EXPECT_TRUE(std::filesystem::exists(target(refs[2], 2)));
}

// A retry carries no overwrite answer: a target that appeared meanwhile brings the question back.
TEST_F(MainPanelDialogFlowTest, RetryNeverOverwritesAnExistingTarget)
{
    const auto ref = track("Late", false);
    const auto source = home.home() / "tracks" / "Late.mp3";
    dialogs.errorAnswers = { 1 };
    dialogs.overwriteAnswers = { 0 };
    // The first try fails for want of a source. The hook then creates both source and target, so
    // the retry can read the track but finds its target taken.
    dialogs.beforeErrorAnswer = [&]
    {
        makeSound(source);
        mark(target(ref, 0));
    };

    exportTracks({ ref });
    ASSERT_TRUE(exportEnded());

    EXPECT_EQ(logCount(log, "overwrite question " + target(ref, 0).filename().string() + " made"), 1u);
    EXPECT_TRUE(marked(target(ref, 0)));
}

TEST_F(MainPanelDialogFlowTest, RetryKeepsAnOverwriteAnswerGivenForAll)
{
    // First meets a taken target and gets the answer for all; Later fails, is retried, and finds
    // its target taken as well. Unlike in the test above, no second question comes, because the
    // earlier answer outlives the retry.
    const std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { track("First"), track("Later", false) };
    mark(target(refs[0], 0));
    dialogs.overwriteAnswers = { 2 };
    dialogs.errorAnswers = { 1 };
    dialogs.beforeErrorAnswer = [&]
    {
        makeSound(home.home() / "tracks" / "Later.mp3");
        mark(target(refs[1], 1));
    };

    exportTracks(refs);
    ASSERT_TRUE(exportEnded());

    EXPECT_FALSE(marked(target(refs[1], 1)));
    size_t questions = 0;
    for (const auto& event : log.snapshot())
        questions += event.rfind("overwrite question", 0) == 0 && event.find(" made") != std::string::npos ? 1 : 0;
    EXPECT_EQ(questions, 1u);
}

TEST_F(MainPanelDialogFlowTest, CancellingTheSettingsStartsNothing)
{
    dialogs.settingsAnswer = 0;
    exportTracks({ track("Never") });
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "export settings deleted"); }));
    // Gives a progress dialog started by mistake the time to show up before its absence is
    // checked.
    test::pumpBriefly();

    EXPECT_FALSE(logHas(log, "progress made"));
    EXPECT_EQ(panel->getExportSettings(), nullptr);
    EXPECT_EQ(exportedFiles(), 0u);
}

TEST_F(MainPanelDialogFlowTest, TheCallbacksDoNothingOnceThePanelIsGone)
{
    // JUCE hands a modal callback a null component once that component has been deleted, so each
    // callback has to cope with null whatever the answer.
    MainPanel::trackExportDialogCallback(1, nullptr);
    MainPanel::trackExportProgressDialogCallback(1, nullptr);
    MainPanel::trackExportDialogOverwriteConflictCallback(2, nullptr);
    MainPanel::trackExportDialogErrorConflictCallback(1, nullptr);
    MainPanel::trimDialogCallback(1, nullptr);
    MainPanel::favoritesManagerCallback(0, nullptr);

    // A settings dialog still open when the panel goes, goes with it, and its end reaches nothing.
    dialogs.settingsAnswer = -1;
    exportTracks({ track("Orphan") });
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "export settings made"); }));
    auto* modal = juce::ModalComponentManager::getInstance();
    ASSERT_EQ(modal->getNumModalComponents(), 1);
    panel->aboutToClose();
    panel.reset();
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    ASSERT_TRUE(pumpUntil([modal] { return modal->getNumModalComponents() == 0; }));
    test::pumpBriefly();
    EXPECT_FALSE(logHas(log, "progress made"));
    // The fixture's destructor calls aboutToClose() on the panel and would otherwise go through a
    // null pointer.
    panel = std::make_unique<MainPanel>(*coreView);
}

TEST_F(MainPanelDialogFlowTest, AfterTheFavouritesManagerClosesOnlyAnOpenFavouritesPageIsRefreshed)
{
    panel->onCoreShowFavoritesManagerDialog();
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "favorites manager deleted"); }));
    EXPECT_TRUE(logHas(log, "favorites manager aboutToClose"));
    // Another page is showing in this first round, so closing the manager must not refresh
    // anything.
    EXPECT_FALSE(logHas(log, "favorites refresh"));

    auto favourites = engine->navigation->itemOfKind(NodeKind::browseFavorites);
    engine->navigation->reportPageChanged(favourites, favourites);
    ASSERT_TRUE(pumpUntil([this] { return panel->getContentComponent() != nullptr
                                          && panel->getContentComponent()->getName() == "favorites"; }));
    panel->onCoreShowFavoritesManagerDialog();
    ASSERT_TRUE(pumpUntil([this] { return logCount(log, "favorites manager deleted") == 2; }));
    // Two closings but one refresh in total: the log still holds the first round, so the single
    // entry belongs to the second.
    EXPECT_EQ(logCount(log, "favorites refresh"), 1u);
}

// The first editor is deleted, which ends its modal run too; that end must not close the second.
TEST_F(MainPanelDialogFlowTest, ASecondTrimRequestReplacesTheFirstEditorAndKeepsItsOwnOpen)
{
    dialogs.trimResult = -1;
    panel->onCoreShowTrimDialog(nullptr);
    ASSERT_NE(panel->getTrimPanel(), nullptr);
    auto* first = panel->getTrimPanel();
    // The editor takes the panel's full width and is centred in its height: (700 - 400) / 2 = 150
    // from the top.
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, (700 - 400) / 2, 1000, 400));
    panel->onCoreShowTrimDialog(nullptr);
    auto* second = panel->getTrimPanel();
    ASSERT_NE(second, nullptr);
    // Checked before the loop is pumped: the first editor is deleted within the call itself.
    EXPECT_EQ(logCount(log, "trim deleted"), 1u);
    // Lets the end of the first editor's modal run arrive, which is the moment the second could be
    // closed by mistake.
    test::pumpBriefly();
    EXPECT_EQ(panel->getTrimPanel(), second);
    EXPECT_TRUE(second->isCurrentlyModal(false));

    second->exitModalState(0);
    ASSERT_TRUE(pumpUntil([this] { return panel->getTrimPanel() == nullptr; }));
    EXPECT_EQ(logCount(log, "trim deleted"), 2u);
}

} // namespace
} // namespace oc
