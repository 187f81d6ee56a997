/*
 * Tests the dialog that comes before an export and the settings page shown in it. The tests open
 * the dialog through the panel, find its controls by type or caption, work them, and then look at
 * the stored options, at the folder bookmark or at the run that follows. A playlist name passed on
 * opening belongs to that export alone, while an empty one makes the field edit the stored option.
 * The folder is checked a quarter of a second after opening, so tests that depend on it wait for
 * its effect. Pages can also be built without a dialog when only their controls matter.
 */
#include "oc_ExportFixture.h"

#include "oc_juceui/export/oc_ExportSettingsDialog.h"
#include "oc_juceui/export/oc_SettingsExportPanel.h"
#include "foundation/oc_UserDefaults.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oc
{
namespace
{

using test::pumpUntil;

// Searches depth first: a child is tested before its own children, and the first match wins.
// Without a condition the type alone decides. The recursion has to name Type, since it cannot be
// deduced from a plain Component.
template <typename Type>
Type* exportSettingsChild(juce::Component& parent, const std::function<bool(Type&)>& wanted = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*>(child); found != nullptr && (!wanted || wanted(*found)))
            return found;
        if (auto* deeper = exportSettingsChild<Type>(*child, wanted))
            return deeper;
    }
    return nullptr;
}

juce::Button* exportSettingsButton(juce::Component& parent, const juce::String& text)
{
    return exportSettingsChild<juce::Button>(parent, [&](juce::Button& b) { return b.getButtonText() == text; });
}

class ExportSettingsDialogTest : public test::ExportFixture
{
protected:
    ExportSettingsDialogTest() { makePanel(); }

    // Waits until the dialog is really showing, because typing into it needs a native window. If
    // it does not come, or is of another type, the result is null and the test's own assertion
    // reports it.
    ExportSettingsDialog* open(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, const std::string& name)
    {
        panel->onCoreShowTrackExportDialog(refs, name);
        pumpUntil([this] { return panel->getExportSettings() != nullptr && panel->getExportSettings()->isShowing(); });
        return dynamic_cast<ExportSettingsDialog*>(panel->getExportSettings());
    }

    // Takes the first text editor in the dialog, which is the playlist name; the dialog must
    // contain one.
    juce::TextEditor& editor(ExportSettingsDialog& dialog) { return *exportSettingsChild<juce::TextEditor>(dialog); }

    // An xdg-open first on PATH that writes down its arguments.
    std::filesystem::path fakeOpener()
    {
        const auto bin = home.home() / "bin";
        std::filesystem::create_directories(bin);
        // The script writes the number of arguments, a bar and the first argument to a ".part"
        // file and then renames it. The final name thus appears with its full content, and a test
        // that waits for the file cannot read half of it.
        test::writeFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + opened.string() + ".part'\n"
                                               "mv '" + opened.string() + ".part' '" + opened.string() + "'\n");
        // Without the execute permission the shell's search along PATH would pass the script over.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        return bin;
    }

    const std::filesystem::path opened = home.home() / "opened.txt";
};

TEST_F(ExportSettingsDialogTest, AStationsNameIsForThisExportOnly)
{
    // Has to exist before the dialog opens: without a Music app the playlist field is hidden.
    test::InstalledMusicApp music;
    ExportSettingsDialog* dialog = open({ track("One") }, "Radio Eins");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(editor(*dialog).getText(), "Radio Eins");

    editor(*dialog).setText("Edited", juce::sendNotification);
    test::pumpBriefly();
    // The edit reaches the dialog's own name, while the stored playlist keeps its value.
    EXPECT_EQ(Options::ExportToiTunesPlaylist(), "Orvane");
    EXPECT_EQ(dialog->getPlaylistName(), "Edited");

    // Return typed in the field (real X input) presses "Export".
    auto* peer = editor(*dialog).getPeer();
    ASSERT_NE(peer, nullptr);
    // On X11 the native handle is the window's id, which xdotool takes as a number.
    const auto window = reinterpret_cast<std::uintptr_t>(peer->getNativeHandle());
    // A loaded machine may map the window or hand it the focus only after the key went out: the key is
    // typed again while no export has started.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt)
    {
        if (panel->getExportSettings() != dialog) // a late key closed it after all
            break;
        editor(*dialog).grabKeyboardFocus();
        // The trailing "&" makes the shell return at once. The test's own thread has to pump
        // messages for the window to take the focus and the key, so waiting for xdotool here would
        // block both. The result 0 therefore says only that the shell started.
        const std::string typing = "xdotool windowfocus --sync " + std::to_string(window) + " sleep 0.2 key Return &";
        ASSERT_EQ(std::system(typing.c_str()), 0);
        started = pumpUntil([this] { return progress() != nullptr; });
    }
    // The last key may take effect just after its wait ran out, so one more wait is allowed.
    ASSERT_TRUE(started || pumpUntil([this] { return progress() != nullptr; }));
    EXPECT_EQ(progress()->getPlaylistName(), "Edited");
    ASSERT_TRUE(summaryShown());
    EXPECT_EQ(exported(), std::vector<std::string> { "Tester - One.mp3" });
    // Checked again after the run, since exporting must not store the name either.
    EXPECT_EQ(Options::ExportToiTunesPlaylist(), "Orvane");
}

TEST_F(ExportSettingsDialogTest, WithoutANameEachEditIsStored)
{
    Options::ExportToiTunesPlaylist("Stored");
    ExportSettingsDialog* dialog = open({ track("One") }, "");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(editor(*dialog).getText(), "Stored");
    // The empty text is among the cases: clearing the field is stored too and does not bring back
    // the old name.
    for (const char* text : { "A", "AB", "" })
    {
        editor(*dialog).setText(text, juce::sendNotification);
        // The editor reports its change through the message loop, so the option follows only after
        // pumping.
        EXPECT_TRUE(pumpUntil([&] { return Options::ExportToiTunesPlaylist() == text; }, 5000)) << text;
    }
}

TEST_F(ExportSettingsDialogTest, OpenShowsTheFolderThroughTheWorkspaceAndExportsNothing)
{
    // The system folders stay on the path behind the fake opener, because its script calls mv.
    test::ScopedEnvironment path("PATH", fakeOpener().string() + ":/usr/bin:/bin");
    ExportSettingsDialog* dialog = open({ track("One") }, "Mix");
    ASSERT_NE(dialog, nullptr);
    exportSettingsButton(*dialog, "Open")->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return panel->getExportSettings() == nullptr; }));
    ASSERT_TRUE(pumpUntil([this] { return std::filesystem::exists(opened); }));

    // The count of 1 shows that the folder was passed as a single argument.
    EXPECT_EQ(test::readFileBytes(opened), "1|" + exportFolder.string());
    EXPECT_EQ(panel->getExportProgress(), nullptr);
    EXPECT_TRUE(exported().empty());
}

TEST_F(ExportSettingsDialogTest, AFolderThatIsGoneOpensNothingAndStillCloses)
{
    test::ScopedEnvironment path("PATH", fakeOpener().string() + ":/usr/bin:/bin");
    ExportSettingsDialog* dialog = open({ track("One") }, "Mix");
    ASSERT_NE(dialog, nullptr);
    // Changed after the dialog has opened, so the button meets a folder that does not exist.
    Options::ExportDirectory(File((home.home() / "gone").string()));
    exportSettingsButton(*dialog, "Open")->triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return panel->getExportSettings() == nullptr; }));
    // An absence is checked next; the pumping gives an opener started by mistake time to leave its
    // file.
    test::pumpBriefly();
    EXPECT_FALSE(std::filesystem::exists(opened));
}

// A new account has no bookmark and no "~/Music/Orvane": the first export makes the suggested folder, asks
// nothing, and the recorded track lands in it.
TEST_F(ExportSettingsDialogTest, OnANewAccountTheSuggestedFolderIsMadeAndTheRecordedTrackGoesThere)
{
    const std::filesystem::path suggested = home.home() / "Music" / "Orvane";
    std::filesystem::remove_all(suggested);
    platform::UserDefaults defaults(Options::AppDataDirectory().getFullPathName());
    defaults.removeObjectForKey(BookmarkedFolder::bookmarkKey);
    // The removal has to be written out before the dialog opens, because the dialog reads the
    // stored defaults and not this object.
    ASSERT_TRUE(defaults.synchronize());
    Options::ExportDirectory(File(suggested.string()));
    Options::ExportToFolder(true);
    Options::ShowExportConfirmationDialog(true);

    const auto recorded = track("First Song");
    // The dialog's folder check runs a quarter second in; Export is pressed only after it.
    panel->onCoreShowTrackExportDialog({ recorded }, "Mix");
    ASSERT_TRUE(pumpUntil([this] { return panel->getExportSettings() != nullptr; }));
    // The folder's appearance is the sign that the check has run.
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::is_directory(suggested); }));
    EXPECT_EQ(chooserCalls, 0);
    // Reads the defaults anew, as the object above was filled before the dialog stored its
    // bookmark. The bookmark here is the plain path of the folder.
    EXPECT_EQ(platform::UserDefaults(Options::AppDataDirectory().getFullPathName()).dataForKey(BookmarkedFolder::bookmarkKey),
              std::optional<std::string>(suggested.string()));
    auto* dialog = dynamic_cast<ExportSettingsDialog*>(panel->getExportSettings());
    ASSERT_NE(dialog, nullptr);
    exportSettingsButton(*dialog, "Export")->triggerClick();
    ASSERT_TRUE(summaryShown());
    EXPECT_TRUE(progress()->getMessage().startsWith("Export finished")) << progress()->getMessage();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(suggested))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names.front().find("First Song"), std::string::npos) << names.front();
    press("OK");
    ASSERT_TRUE(exportGone());
}

TEST_F(ExportSettingsDialogTest, ARemovedBookmarkFolderOpensTheChooserAQuarterSecondInAndCancellingReturnsToTheDialog)
{
    // Only the folder goes; the bookmark still points to it, so it cannot be resolved and the
    // chooser has to ask.
    std::filesystem::remove_all(exportFolder);
    // Taken before the dialog is requested, so the measured time cannot come out shorter than the
    // dialog's real delay.
    const auto started = juce::Time::getMillisecondCounter();
    juce::uint32 asked = 0;
    // An empty list is what a cancelled chooser returns. asked stays 0 until the handler has been
    // called.
    platform::OpenPanel::setHandler([&](const platform::OpenPanel::Request&) {
        asked = juce::Time::getMillisecondCounter();
        return std::vector<std::string>();
    });
    panel->onCoreShowTrackExportDialog({ track("One") }, "Mix");
    ASSERT_TRUE(pumpUntil([&] { return asked != 0; }));
    test::pumpBriefly();
    // The export dialog is still there: the folder can be changed or the export cancelled.
    EXPECT_NE(panel->getExportSettings(), nullptr);
    EXPECT_EQ(panel->getExportProgress(), nullptr);

    // Not before its quarter second; how much later depends on the machine's load.
    EXPECT_GE(asked - started, 240u);
}

TEST_F(ExportSettingsDialogTest, TheResolvedBookmarkGoesToTheRun)
{
    ExportSettingsDialog* dialog = open({ track("One") }, "Mix");
    ASSERT_NE(dialog, nullptr);
    // The bookmark is empty until the folder check has run.
    ASSERT_TRUE(pumpUntil([&] { return !dialog->getExportFolderBookmark().empty(); }));
    EXPECT_EQ(dialog->getExportFolderBookmark(), exportFolder.string());
    EXPECT_EQ(chooserCalls.load(), 0);
}

TEST_F(ExportSettingsDialogTest, AStoredTemplateOutsideTheListShowsTheFirstAndWaitsForAChoice)
{
    // The list has 11 entries, 0 to 10, so 42 matches none of them.
    Options::ExportFilenameTemplate(42);
    ExportSettingsDialog* dialog = open({ track("One") }, "Mix");
    ASSERT_NE(dialog, nullptr);
    juce::ComboBox* box = exportSettingsChild<juce::ComboBox>(*dialog);
    ASSERT_NE(box, nullptr);
    test::pumpBriefly();
    EXPECT_EQ(box->getSelectedItemIndex(), 0);
    EXPECT_EQ(box->getNumItems(), 11);
    // Showing the first entry must not store it: the old value stays until the user picks one.
    EXPECT_EQ(Options::ExportFilenameTemplate(), 42);

    // The synchronous notification stores the choice before the call returns, so no pumping is
    // needed. The index itself is the stored value.
    box->setSelectedItemIndex(4, juce::sendNotificationSync);
    EXPECT_EQ(Options::ExportFilenameTemplate(), 4);
}

// Without iTunes or the Music app (as on every Linux desktop) its option is neither shown nor on, and an
// export with it ticked in the settings goes to the folder alone.
TEST_F(ExportSettingsDialogTest, WithoutAMusicAppItsOptionIsNeitherShownNorOn)
{
    Options::ExportToiTunes(true);
    SettingsExportPanel page("Mix", false);
    EXPECT_FALSE(page.isMusicAppOffered());
    juce::Button* toggle = exportSettingsButton(page, "iTunes");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isVisible());
    // The option was switched on above, yet the toggle is off: what counts is whether the app is
    // there.
    EXPECT_FALSE(toggle->getToggleState());
    EXPECT_FALSE(exportSettingsChild<juce::TextEditor>(page)->isVisible());
    // The folder group moves up into the place of the Music app's rows.
    EXPECT_EQ(exportSettingsButton(page, "Folder")->getY(), 45);

    Options::ExportToFolder(true);
    Options::ShowExportConfirmationDialog(true);
    // The Music option is still on for this run, and the summary must nevertheless not mention a
    // playlist.
    exportTracks({ track("Only Song") });
    ASSERT_TRUE(summaryShown());
    EXPECT_EQ(progress()->getMessage().toStdString().find("playlist"), std::string::npos) << progress()->getMessage();
    EXPECT_EQ(exported().size(), 1u);
    press("OK");
    ASSERT_TRUE(exportGone());
}

TEST_F(ExportSettingsDialogTest, EachToggleWritesItsSetting)
{
    // The Music app's option is offered only where the application is there.
    test::InstalledMusicApp music;
    SettingsExportPanel page("", false);
    struct Case
    {
        const char* text;
        bool (*read)();
    };
    const Case cases[] = {
        { "iTunes", [] { return Options::ExportToiTunes(); } },
        { "Folder", [] { return Options::ExportToFolder(); } },
        { "Add ID3 Tag to file", [] { return Options::AddID3Tag(); } },
        { "Add Album Cover to ID3 Tag", [] { return Options::AddAlbumCoverToID3Tag(); } },
        { "Show export summary", [] { return Options::ShowExportConfirmationDialog(); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        juce::Button* toggle = exportSettingsButton(page, c.text);
        ASSERT_NE(toggle, nullptr);
        // Each row expects its toggle to start ticked, so every one of these options has to be on
        // when the page is built.
        EXPECT_TRUE(toggle->getToggleState());
        // With the synchronous notification the option is written by the time the call returns and
        // can be read on the next line.
        toggle->setToggleState(false, juce::sendNotificationSync);
        EXPECT_FALSE(c.read());
        // Besides testing the way back, this leaves the option on for the rows that follow.
        toggle->setToggleState(true, juce::sendNotificationSync);
        EXPECT_TRUE(c.read());
    }
}

// Below the cover toggle, as the last row of the page.
TEST_F(ExportSettingsDialogTest, TheSummaryToggleSitsBelowTheCoverToggle)
{
    SettingsExportPanel page("", false);
    // Setting the size lays the page out; before that the positions would mean nothing.
    page.setSize(545, 440);
    juce::Button* cover = exportSettingsButton(page, "Add Album Cover to ID3 Tag");
    juce::Button* summary = exportSettingsButton(page, "Show export summary");
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(summary, nullptr);
    // Equal values mean there is no gap between the rows. Both are measured from the parent, so
    // the two toggles must share one for the comparison to hold.
    EXPECT_EQ(summary->getY(), cover->getBottom());
    EXPECT_EQ(summary->getX(), cover->getX());
}

} // namespace
} // namespace oc
