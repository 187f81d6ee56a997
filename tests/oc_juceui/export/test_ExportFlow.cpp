/*
 * Runs whole exports through the panel and checks which files appear, which questions are asked
 * and what the summary says. A test builds its track refs, starts the run with exportTracks, gives
 * the open questions their answers by number, and then waits for the summary or for the dialog to
 * go. A file put at a target beforehand is marked, and marked() tells afterwards whether it was
 * kept or replaced. The folder, the options and the recorded messages outlast a single run, so the
 * tests that loop over cases empty the folder first and finish each run before the next begins.
 */
#include "oc_ExportFixture.h"

#include <gtest/gtest.h>


namespace oc
{
namespace
{

using test::pumpUntil;

// Paths come from target(ref, index), where the index is the track's position in the list given to
// exportTracks. A target marked under another position would not be the one the tests expect to
// clash.
class ExportFlowTest : public test::ExportFixture
{
protected:
    ExportFlowTest() { makePanel(); }

    // The relative path is worked out from the text of both paths, so the file need not exist for
    // it.
    std::string files0(const ReferenceCountedObjectPtr<ITrackRef>& ref) const
    {
        return std::filesystem::path(target(ref, 0)).lexically_relative(exportFolder).string();
    }

    // Three tracks, the second one's target already there.
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> threeWithSecondExisting()
    {
        // The flag on "Two" gives it an m4a target while its neighbours become mp3, so the lists
        // below can tell the tracks apart by extension as well.
        std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { track("One"), track("Two", true), track("Three") };
        mark(target(refs[1], 1));
        return refs;
    }
};

TEST_F(ExportFlowTest, TheQuestionOfAnExistingTargetNamesItRelativeToTheFolder)
{
    const auto refs = threeWithSecondExisting();
    exportTracks(refs);
    // 3 is Keep Existing for this one clash. "One" and "Three" have free targets, which is why a
    // single message is expected below.
    ASSERT_TRUE(answer(3));
    ASSERT_TRUE(summaryShown());

    ASSERT_EQ(watcher.messages.size(), 1u);
    EXPECT_NE(watcher.messages[0].find("File: Tester - Two.m4a\n"), std::string::npos) << watcher.messages[0];
    EXPECT_NE(watcher.messages[0].find("Folder: " + exportFolder.string() + "\n"), std::string::npos);
    EXPECT_EQ(answers.shown().at(1).title, "Exporting Tracks");
}

// Each answer, given once for all, settles the later clashes too.
TEST_F(ExportFlowTest, EachAnswerForAllSettlesTheLaterClashesUnasked)
{
    struct Case
    {
        int answer;
        std::vector<std::string> files;
        bool existingKept;
    };
    // 6 keeps both, 2 overwrites and 4 keeps the existing file, each for the rest of the run. With
    // 6 the new sounds get names ending in "(1)" and the marked files stay, so five files remain;
    // with 2 and 4 there are three, and the marks alone tell the two apart. The names are listed
    // in byte order: a space comes before a dot, so "Three (1).mp3" precedes "Three.mp3".
    const Case cases[] = {
        { 6, { "Tester - One.mp3", "Tester - Three (1).mp3", "Tester - Three.mp3", "Tester - Two (1).m4a", "Tester - Two.m4a" }, true },
        { 2, { "Tester - One.mp3", "Tester - Three.mp3", "Tester - Two.m4a" }, false },
        { 4, { "Tester - One.mp3", "Tester - Three.mp3", "Tester - Two.m4a" }, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Without a fresh folder the previous case's "One" would clash too, and the question count
        // would be off.
        std::filesystem::remove_all(exportFolder);
        std::filesystem::create_directories(exportFolder);
        const auto refs = threeWithSecondExisting();
        // The second clash: without it the answer for all would have nothing left to settle.
        mark(target(refs[2], 2));
        // The watcher's list keeps growing from case to case, so questions are counted from here.
        const size_t before = watcher.messages.size();
        exportTracks(refs);
        ASSERT_TRUE(answer(c.answer));
        // A second question would stay open.
        ASSERT_TRUE(pumpUntil([&] {
            return watcher.messages.size() > before + 1 ||
                   (progress() != nullptr && progress()->getMessage().startsWith("Export finished"));
        }, 60000));

        EXPECT_EQ(watcher.messages.size(), before + 1);
        EXPECT_EQ(exported(), c.files);
        EXPECT_EQ(marked(target(refs[1], 1)), c.existingKept);
        EXPECT_EQ(marked(target(refs[2], 2)), c.existingKept);
        // The dialog has to be gone before the next case calls exportTracks and looks at
        // progress() again.
        press("OK");
        ASSERT_TRUE(exportGone());
    }
}

TEST_F(ExportFlowTest, KeepExistingLeavesTheFileByteForByteAndCountsIt)
{
    const auto refs = threeWithSecondExisting();
    exportTracks(refs);
    ASSERT_TRUE(answer(3));
    ASSERT_TRUE(summaryShown());

    EXPECT_TRUE(marked(target(refs[1], 1)));
    // The kept file counts as exported: two sounds are written, yet the summary says 3.
    EXPECT_EQ(progress()->getMessage(),
              "Export finished. Exported 3 tracks to " + juce::String(exportFolder.string()) + ".");
}

TEST_F(ExportFlowTest, RetryWithTheTargetPresentAsksBeforeReplacing)
{
    // The last flag leaves the track without its media file, so the conversion fails and the error
    // question comes up.
    const auto missing = track("Gone", false, false);
    exportTracks({ missing });
    // The target may be marked only once the error question is open. Marked earlier, it would
    // bring up the overwrite question first and the retry would not be tested.
    ASSERT_TRUE(pumpUntil([this] { return watcher.messages.size() == 1; }));
    // A file of that name turns up before the retry.
    mark(target(missing, 0));
    ASSERT_TRUE(answer(1)); // the error question: retry
    ASSERT_TRUE(answer(0)); // then the overwrite question: cancel
    ASSERT_TRUE(exportGone());

    ASSERT_EQ(watcher.messages.size(), 2u);
    EXPECT_NE(watcher.messages[0].find("could not be exported"), std::string::npos) << watcher.messages[0];
    EXPECT_NE(watcher.messages[1].find("File: Tester - Gone.mp3"), std::string::npos) << watcher.messages[1];
    // Cancelling the second question leaves the file that turned up as it was.
    EXPECT_TRUE(marked(target(missing, 0)));
}

TEST_F(ExportFlowTest, SkipOnTheLastTrackEndsWithTheSummaryOfTheOthers)
{
    const std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { track("One"), track("Two", true), track("Gone", false, false) };
    exportTracks(refs);
    // On the error question 2 means Skip; the same number on an overwrite question would mean
    // overwrite for all. The answer's sense depends on which question is open.
    ASSERT_TRUE(answer(2));
    ASSERT_TRUE(summaryShown());

    EXPECT_EQ(exported(), (std::vector<std::string> { "Tester - One.mp3", "Tester - Two.m4a" }));
    // A skipped track is not counted, unlike a kept file: three tracks go in and 2 are reported.
    EXPECT_EQ(progress()->getMessage(),
              "Export finished. Exported 2 tracks to " + juce::String(exportFolder.string()) + ".");
}

TEST_F(ExportFlowTest, SkipAllFailedTracksSkipsLaterFailuresUnasked)
{
    const std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs { track("Gone", false, false), track("One"),
                                                                   track("Lost", false, false) };
    exportTracks(refs);
    // 3 on the error question skips this failure and later ones. "One" in between is still
    // exported, and "Lost" fails without a second message.
    ASSERT_TRUE(answer(3));
    ASSERT_TRUE(summaryShown());

    EXPECT_EQ(watcher.messages.size(), 1u);
    EXPECT_EQ(exported(), std::vector<std::string> { "Tester - One.mp3" });
    EXPECT_EQ(progress()->getMessage(), "Export finished. Exported 1 track to " + juce::String(exportFolder.string()) + ".");
}

TEST_F(ExportFlowTest, EscapeOnAQuestionEndsTheRunAndWritesNothingMore)
{
    const auto refs = threeWithSecondExisting();
    exportTracks(refs);
    // Escape is meant for the question, so it has to be open before the modal window is looked up.
    ASSERT_TRUE(pumpUntil([this] { return watcher.messages.size() == 1; }));
    // Index 0 is the front-most modal component, here the question and not the progress dialog
    // behind it.
    auto* window = dynamic_cast<juce::DialogWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(window, nullptr);
    // The call goes through Component, where keyPressed is public; being virtual, it still reaches
    // the dialog window's own handling.
    static_cast<juce::Component*>(window)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(exportGone());
    // Gives a write that wrongly went on after the dialog's end a chance to show up in the list
    // below.
    test::pumpBriefly();

    // "One" was finished before the question and stays; "Three" comes after it and is never
    // written.
    EXPECT_EQ(exported(), (std::vector<std::string> { "Tester - One.mp3", "Tester - Two.m4a" }));
    EXPECT_TRUE(marked(target(refs[1], 1)));
}

TEST_F(ExportFlowTest, TheSummaryFollowsTheTargetsAndTheMusicAppThatIsNotThere)
{
    struct Case
    {
        bool musicApp;
        bool folder;
        int tracks;
        juce::String expected;
    };
    const juce::String folder(exportFolder.string());
    const Case cases[] = {
        { false, true, 1, "Export finished. Exported 1 track to " + folder + "." },
        { false, true, 2, "Export finished. Exported 2 tracks to " + folder + "." },
        // The Music app is on but missing: the files are in the folder.
        { true, false, 1, "Export finished. Exported 1 track to " + folder + "." },
        { true, true, 2, "Export finished. Exported 2 tracks to " + folder + "." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected.toStdString());
        // The cases reuse the names "Song 0" and "Song 1". Left over from the case before, they
        // would open an overwrite question and the summary would not come.
        std::filesystem::remove_all(exportFolder);
        std::filesystem::create_directories(exportFolder);
        Options::ExportToiTunes(c.musicApp);
        Options::ExportToFolder(c.folder);
        std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
        // The number in the title keeps two tracks of one run from claiming the same target.
        for (int i = 0; i < c.tracks; ++i)
            refs.push_back(track("Song " + std::to_string(i)));
        exportTracks(refs);
        ASSERT_TRUE(summaryShown());
        EXPECT_EQ(progress()->getMessage(), c.expected);
        press("OK");
        ASSERT_TRUE(exportGone());
    }
}

TEST_F(ExportFlowTest, BothTargetsOffEndWithAnEmptySummary)
{
    Options::ExportToiTunes(false);
    Options::ExportToFolder(false);
    exportTracks({ track("One") });
    // The empty message counts only once the run is over, so the end of the run is awaited first.
    ASSERT_TRUE(pumpUntil([this] { return progress() != nullptr && !progress()->isExportRunning(); }));
    ASSERT_TRUE(pumpUntil([this] { return progress()->getMessage().isEmpty(); }));
}

// The wording for the Music app is checked on the function itself, since a run in this fixture
// does not reach that app. The arguments are the count, whether the Music app and the folder took
// the tracks, the playlist and the folder. No tracks, or neither target, gives an empty text.
TEST_F(ExportFlowTest, SummaryTableOfTheMusicAppRows)
{
    EXPECT_EQ(TrackExportPanel::summaryText(1, true, true, "Mix", "/f"),
              "Export finished. Exported 1 track into the Music playlist Mix and to /f.");
    EXPECT_EQ(TrackExportPanel::summaryText(3, true, false, "Mix", "/f"),
              "Export finished. Exported 3 tracks into the Music playlist Mix.");
    EXPECT_EQ(TrackExportPanel::summaryText(0, true, true, "Mix", "/f"), "");
    EXPECT_EQ(TrackExportPanel::summaryText(2, false, false, "Mix", "/f"), "");
}

TEST_F(ExportFlowTest, WithoutTheSummaryTheDialogGoesByItself)
{
    Options::ShowExportConfirmationDialog(false);
    exportTracks({ track("One") });
    // Nothing is pressed here: with the option off the dialog has to close on its own.
    ASSERT_TRUE(exportGone());
    EXPECT_EQ(exported(), std::vector<std::string> { "Tester - One.mp3" });
}

TEST_F(ExportFlowTest, TheDontShowToggleFollowsItsStateBothWays)
{
    exportTracks({ track("One") });
    ASSERT_TRUE(summaryShown());
    // Only the direct children are searched, and if there were several toggles the last would be
    // taken.
    juce::ToggleButton* toggle = nullptr;
    for (auto* child : progress()->getChildren())
        if (auto* found = dynamic_cast<juce::ToggleButton*>(child))
            toggle = found;
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isVisible());

    toggle->triggerClick();
    // triggerClick posts the click to the message loop, so the option changes only after some
    // pumping.
    ASSERT_TRUE(pumpUntil([] { return !Options::ShowExportConfirmationDialog(); }));
    toggle->triggerClick();
    ASSERT_TRUE(pumpUntil([] { return Options::ShowExportConfirmationDialog(); }));
    press("OK");
    ASSERT_TRUE(exportGone());
    // Closing with OK must not write the option again: it keeps what the second click set.
    EXPECT_TRUE(Options::ShowExportConfirmationDialog());
}

TEST_F(ExportFlowTest, MetadataNamesStayInsideTheFolderAndShowRelativePaths)
{
    struct Case
    {
        int filenameTemplate;
        std::string title;
        std::string artist;
    };
    // Titles and artists that would climb out of the folder or start at the root if they were used
    // as paths unchanged, tried with several filename templates.
    const Case cases[] = {
        { 0, "../../x", "Tester" }, { 4, "../../x", ".." }, { 8, "x", "/etc" }, { 4, "..", "/etc" }, { 8, "../../x", ".." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filenameTemplate);
        std::filesystem::remove_all(exportFolder);
        std::filesystem::create_directories(exportFolder);
        Options::ExportFilenameTemplate(c.filenameTemplate);
        const auto ref = track(c.title, false, true, c.artist, "..");
        // The marked target forces the overwrite question, whose text is what shows the path.
        mark(target(ref, 0));
        const size_t before = watcher.messages.size();
        exportTracks({ ref });
        ASSERT_TRUE(pumpUntil([&] { return watcher.messages.size() == before + 1; }));
        test::pumpBriefly();
        // The progress line shows the file in progress the same way.
        EXPECT_EQ(progress()->getMessage().toStdString(), files0(ref));
        // 0 cancels, so the marked file is the only one in the folder and files[0] is the path
        // derived from the metadata.
        ASSERT_TRUE(answer(0));
        ASSERT_TRUE(exportGone());

        const auto files = exported();
        ASSERT_EQ(files.size(), 1u);
        // Going through the path part by part finds a ".." at any depth, as in "a/../b", but lets
        // through a name that merely contains dots.
        for (const auto& part : std::filesystem::path(files[0]))
            EXPECT_TRUE(part != ".." && part != ".") << files[0];
        ASSERT_FALSE(watcher.messages.empty());
        const std::string& question = watcher.messages.back();
        EXPECT_NE(question.find("File: " + files[0] + "\n"), std::string::npos) << question;
    }
    std::error_code error;
    // The overload with an error code returns false where the other one would throw, for instance
    // if a parent folder cannot be read.
    EXPECT_FALSE(std::filesystem::exists(home.home() / "Music" / "x.mp3", error));
}

} // namespace
} // namespace oc
