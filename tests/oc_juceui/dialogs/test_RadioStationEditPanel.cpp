/*
 * Exercises the radio station editor as the shell launches it: its layout, its required fields,
 * saving, and an edit during a recording. launchEditor searches the desktop for the window and
 * stores it in the fixture's dialog pointer, which the tests then use to see whether the editor is
 * open. Saved values are checked twice, on the station object and in the database. The database is
 * written later than the object changes, so its row is polled.
 */
#include "oc_DialogFixture.h"

#include "oc_juceui/dialogs/oc_RadioStationEditPanel.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <filesystem>

namespace oc::test
{
namespace
{

// Dismisses the first message box that appears, also inside the nested loop of a blocking one, and keeps
// its description.
class EditStationAlertCatcher : private juce::Timer
{
public:
    // A timer is used because a blocking box runs its own message loop, and the code after the
    // click would not continue until the box is gone. The catcher must therefore exist before the
    // click that raises the box.
    EditStationAlertCatcher() { startTimer(20); }
    // Stays empty until a box has been caught, so tests also use it as the signal to go on.
    juce::String shown;

private:
    void timerCallback() override
    {
        const auto alerts = dialogAlertsShown();
        if (alerts.empty())
            return;
        // Makes the catcher good for one box only; a second box needs a new catcher.
        stopTimer();
        // The text is copied before the box is dismissed, as the box may be deleted once its modal
        // state ends.
        shown = alerts.front()->getDescription();
        alerts.front()->exitModalState(0);
    }
};

class RadioStationEditPanelTest : public DialogFixture
{
protected:
    // The station editor as the shell launches it, once it is on the screen.
    RadioStationEditPanel* launchEditor(const ReferenceCountedObjectPtr<Radio>& station)
    {
        ShellScreens::get().launchRadioStationEditPanel(*coreView, library, station, theme->getDialogBackgroundColour());
        RadioStationEditPanel* panel = nullptr;
        // The result is not checked here: on a timeout the panel stays null, which is why callers
        // assert on the returned pointer first.
        pumpUntil(
            [&]
            {
                // The first dialog window whose content is a station editor wins, so an editor
                // left open earlier could be taken for the new one. The cast resets the panel to
                // null for windows with other content.
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                    if (auto* window = dynamic_cast<juce::DialogWindow*>(juce::Desktop::getInstance().getComponent(i)))
                        if ((panel = dynamic_cast<RadioStationEditPanel*>(window->getContentComponent())) != nullptr)
                        {
                            dialog = window;
                            return true;
                        }
                return false;
            },
            std::chrono::seconds(20));
        return panel;
    }

    // The station's row as the library stored it.
    std::string storedRow(const ReferenceCountedObjectPtr<Radio>& station, const std::string& columns)
    {
        // Reads the database file through the sqlite3 command line tool, which must be installed,
        // so the check does not depend on the library's own objects. Columns come back joined by
        // "|" and the trim removes the final line break. An error message is returned as text as
        // well, so a failed read just does not match and a polling caller tries again.
        juce::ChildProcess sqlite;
        const juce::String query = "SELECT " + juce::String(columns) + " FROM Radio WHERE RadioID = " +
                                   juce::String(station->getID());
        sqlite.start(juce::StringArray { "sqlite3", "-readonly", Options::DatabaseFile().getFullPathName(), query });
        return sqlite.readAllProcessOutput().trim().toStdString();
    }

    ReferenceCountedObjectPtr<Radio> directoryStation(const std::string& name)
    {
        auto station = Radio::New();
        station->setName(name);
        // The server ID is set before the station is added; the save test relies on such a station
        // being allowed to have no stream.
        station->setServerID(4711);
        RadioPlaylist playlist;
        playlist.Url("http://directory.example/listen.pls");
        station->Playlists({ playlist });
        // The count is taken before adding, because the notice arrives asynchronously and only
        // growth beyond this value proves that this station was added.
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        // An ASSERT would not compile here, since it returns without a value and this method
        // returns a station. After a timeout the test goes on with a recorded failure.
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return station;
    }
};

TEST_F(RadioStationEditPanelTest, FieldsLayoutAndWindow)
{
    auto station = addStation("Layout Radio");
    station->Homepage("https://layout.example");
    station->Bitrate(96);
    station->ProvidesMetadata(true);
    auto* panel = launchEditor(station);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dialog->getName(), "Edit radio station");
    // The window may fit its content to the frame the X server gives it: the layout is checked at the width
    // the panel has.
    const int W = panel->getWidth();
    const int H = panel->getHeight();
    EXPECT_GE(W, 580);
    EXPECT_GE(H, 590);
    EXPECT_EQ(panel->nameEditor.getText(), "Layout Radio");
    EXPECT_EQ(panel->homepageEditor.getText(), "https://layout.example");
    EXPECT_EQ(panel->bitrateEditor.getText(), "96");
    EXPECT_TRUE(panel->metadataToggle.getToggleState());
    EXPECT_FALSE(panel->invertedToggle.getToggleState());
    EXPECT_EQ(panel->genresEditor.getTextToShowWhenEmpty(), "Alternative Rock Pop");
    EXPECT_EQ(panel->bitrateEditor.getTextToShowWhenEmpty(), "128");
    EXPECT_TRUE(panel->streamEditor.getTextToShowWhenEmpty().endsWith("/128.pls"));
    EXPECT_EQ(panel->nameLabel.getText(), "Radio Station Name");
    EXPECT_EQ(panel->streamLabel.getText(), "Stream");

    // A panel 580 wide gives a name field 526 wide, with 27 free on both sides.
    EXPECT_EQ(panel->nameEditor.getBounds(), juce::Rectangle<int>(27, 45, W - 54, 30));
    const int caption = panel->homepageLabel.getHeight();
    EXPECT_EQ(panel->homepageEditor.getY(), panel->nameEditor.getBottom() + 15 + caption);
    EXPECT_EQ(panel->homepageLabel.getBottom(), panel->homepageEditor.getY()) << "captions sit on their editors";
    // Genres and bit rate share one line. At a width of 580 the genres editor is 406 wide, the bit
    // rate starts 15 after it and ends at 553, in line with the name field's right edge.
    EXPECT_EQ(panel->genresEditor.getWidth(), W - 174);
    EXPECT_EQ(panel->bitrateEditor.getX(), panel->genresEditor.getRight() + 15);
    EXPECT_EQ(panel->bitrateEditor.getRight(), W - 27);
    EXPECT_EQ(panel->descriptionEditor.getY(), panel->invertedToggle.getBottom() + 45);
    EXPECT_EQ(panel->descriptionEditor.getHeight(), 60);
    EXPECT_TRUE(panel->descriptionEditor.isMultiLine());
    // The buttons are laid out from the bottom right corner: in a 580 by 590 panel OK ends at 565
    // across and 566 down, and Cancel ends 15 before OK begins.
    EXPECT_EQ(panel->okButton.getRight(), W - 15);
    EXPECT_EQ(panel->okButton.getBottom(), H - 24);
    EXPECT_EQ(panel->cancelButton.getRight(), panel->okButton.getX() - 15);

    // Escape leaves it open; the close button closes it without saving.
    panel->nameEditor.setText("Never Saved");
    // keyPressed is virtual, so the call through the base class still runs the window's own
    // handling of the key.
    static_cast<juce::Component*>(dialog.getComponent())->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    pumpBriefly();
    ASSERT_NE(dialog, nullptr);
    dialog->closeButtonPressed();
    EXPECT_TRUE(dialogClosed());
    EXPECT_EQ(station->getName(), "Layout Radio");
}

TEST_F(RadioStationEditPanelTest, RequiredFieldsKeepTheDialogOpen)
{
    auto station = addStation("Own Radio");
    // Each case spoils one field and keeps the other valid, so either one alone must stop the
    // saving. Blanks are used instead of empty texts to show that they count as empty.
    const struct
    {
        const char* name;
        const char* stream;
    } cases[] = { { "   ", "http://own.example/a.pls" }, { "Own Radio", "  " } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* panel = launchEditor(station);
        ASSERT_NE(panel, nullptr);
        panel->nameEditor.setText(c.name);
        panel->streamEditor.setText(c.stream);
        // Created inside the loop because a catcher handles one box only, and before the click so
        // that it is already polling when the box appears.
        EditStationAlertCatcher alert;
        panel->okButton.triggerClick();
        EXPECT_TRUE(pumpUntil([&] { return alert.shown.isNotEmpty(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(alert.shown.startsWith("Please fill out the required fields")) << alert.shown;
        EXPECT_NE(dialog, nullptr) << "the dialog stays";
        EXPECT_EQ(station->getName(), "Own Radio");
        // The editor is still open at this point, and launchEditor in the next round could find
        // this old window instead of the new one.
        closeDialogs();
    }
}

TEST_F(RadioStationEditPanelTest, OkTrimsTextsReplacesStreamsAndSaves)
{
    auto own = addStation("Own Radio");
    auto directory = directoryStation("Directory Radio");
    // A user-defined station: every text trimmed, inner blanks kept, a non-numeric bit rate saves 0.
    {
        auto* panel = launchEditor(own);
        ASSERT_NE(panel, nullptr);
        panel->nameEditor.setText("  Night  Owl  ");
        panel->homepageEditor.setText(" https://owl.example ");
        panel->streamEditor.setText(" http://owl.example/128.pls ");
        panel->genresEditor.setText(" Jazz Blues ");
        panel->bitrateEditor.setText("fast");
        panel->descriptionEditor.setText("  late  hours \n");
        panel->invertedToggle.setToggleState(true, juce::dontSendNotification);
        press(panel->okButton);
        EXPECT_TRUE(dialogClosed());
    }
    EXPECT_EQ(own->getName(), "Night  Owl");
    EXPECT_EQ(own->Homepage(), "https://owl.example");
    EXPECT_EQ(own->getGenres(), "Jazz Blues");
    EXPECT_EQ(own->Bitrate(), 0);
    EXPECT_EQ(own->Description(), "late  hours");
    EXPECT_TRUE(own->ArtistTitleMetadataInverted());
    EXPECT_TRUE(own->getUserStarted());
    ASSERT_EQ(own->Playlists().size(), 1u);
    EXPECT_EQ(own->Playlists()[0].Url(), "http://owl.example/128.pls");
    // The playlist built from the edited text has to carry the station's ID, or it would not
    // belong to the station.
    EXPECT_EQ(own->Playlists()[0].getRadioID(), own->getID());
    EXPECT_TRUE(own->Streams().empty());
    // The two blanks inside the name must survive in the database too. The row is polled because
    // the dialog may close before the library has written it.
    EXPECT_TRUE(pumpUntil([&] { return storedRow(own, "Name, Genres, Bitrate") == "Night  Owl|Jazz Blues|0"; }))
        << storedRow(own, "Name, Genres, Bitrate");

    // A directory station may go without a stream: its playlists are then empty.
    {
        auto* panel = launchEditor(directory);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->streamEditor.getText(), "http://directory.example/listen.pls");
        panel->streamEditor.setText("");
        // The blanks around the number are dropped before it is read, so this saves 192 and not
        // the 0 that "fast" gave.
        panel->bitrateEditor.setText(" 192 ");
        press(panel->okButton);
        EXPECT_TRUE(dialogClosed());
    }
    EXPECT_TRUE(directory->Playlists().empty());
    EXPECT_EQ(directory->Bitrate(), 192);
    EXPECT_TRUE(pumpUntil([&] { return storedRow(directory, "Bitrate") == "192"; }));
}

// The editor changes the station while its background recording reads it on the feed thread and the library
// saves it on its own: the recording goes on and the new name is stored.
TEST_F(RadioStationEditPanelTest, AnEditDuringABackgroundRecordingKeepsItGoing)
{
    const std::filesystem::path tone = home.home() / "edit-tone.mp3";
    // At 128 kbit/s one second of the tone takes 128000 / 8 = 16000 bytes, the same rate at which
    // the server sends it below. The file lasts 60 seconds, and the options leave out the Xing and
    // ID3v2 headers so that it starts with plain audio frames.
    ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60", "-c:a", "libmp3lame", "-b:a", "128k",
             "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcyStream stream;
    stream.audio = readFileBytes(tone);
    stream.titles = { "Artist One - Song One" };
    stream.bytesPerSecond = 16000;
    server.icyStream("/edit", stream);
    auto station = Radio::New();
    station->setName("Before Edit");
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/edit"));
    station->Streams(streams);
    RadioPlaylist playlist;
    playlist.Url(server.url("/edit"));
    station->Playlists({ playlist });
    const size_t before = addedData.added.size();
    library->addRadioStation(nullptr, nullptr, false, station, false, false);
    ASSERT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));

    // A second counted reference to the same station, in the type the transport takes when
    // recording is started and queried.
    ReferenceCountedObjectPtr<OVTrackSource> source(station.get());
    transport().startRecordingTrackSources({ source }, true, true);
    const std::filesystem::path medias = home.home() / "storage" / "medias";
    // Adds up the sizes of all regular files below the folder. The error code overloads keep a
    // folder that does not exist yet from throwing: the iterator then equals the end and the sum
    // is 0.
    const auto recorded = [&]
    {
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(medias, error), end; it != end; it.increment(error))
            if (it->is_regular_file(error))
                bytes += it->file_size(error);
        return bytes;
    };
    // Bytes on disk prove that the recording is running before the editor opens; otherwise the
    // edit could come before it and test nothing.
    ASSERT_TRUE(pumpUntil([&] { return recorded() > 0; }));

    auto* panel = launchEditor(station);
    ASSERT_NE(panel, nullptr);
    panel->nameEditor.setText("After Edit");
    press(panel->okButton);
    EXPECT_TRUE(dialogClosed());
    // Measured after the dialog has closed. Another 32000 bytes are two seconds of audio at 16000
    // bytes per second, more than a leftover write would be likely to add.
    const std::uintmax_t atEdit = recorded();
    EXPECT_TRUE(pumpUntil([&] { return recorded() > atEdit + 32000; })) << "the recording goes on";
    EXPECT_TRUE(transport().getIsRecording(source));
    EXPECT_TRUE(pumpUntil([&] { return storedRow(station, "Name") == "After Edit"; }));
    // Stopping is asynchronous, so the test waits for it before the fixture is torn down.
    transport().stopRecordingAllTrackSources();
    EXPECT_TRUE(pumpUntil([&] { return !transport().getIsRecording(source); }));
}

} // namespace
} // namespace oc::test
