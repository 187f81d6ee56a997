/*
 * Runs the track editor in its real dialog window over recordings made in a test library. Each
 * test records tracks into playlists, opens the editor on their refs, changes fields and clicks
 * OK, then compares what the editor asked for with what was stored. EditCalls sits between editor
 * and library for this: it notes each update and forwards it, so the arguments and the database
 * rows can both be checked. Windows, clicks and library writes complete through the message loop,
 * so the tests pump it before they look at a result.
 */
#include "../nowplaying/oc_RecordingsFixture.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/trackinfoedit/oc_TrackInfoEditPanel.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace oc::test
{
namespace
{

// What the editor asks of the library, passed on to the real one so that the stored rows can be read.
class EditCalls : public NullLibrary
{
public:
    struct Call
    {
        // Counted references keep source and media alive for as long as the recorded call is kept.
        ReferenceCountedObjectPtr<OVTrackSource> source;
        ReferenceCountedObjectPtr<TrackMedia> media;
        std::string artist, title, album;
        int year, trackNumber, rating, genre;
        std::string comment;
        bool trimmed;
    };

    explicit EditCalls(ReferenceCountedObjectPtr<ILibrary> real) : real(std::move(real)) {}

    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackMedia> media,
                          const std::string& artist, const std::string& title, const std::string& album, int year,
                          int trackNumber, int rating, int genre, const std::string& comment, bool trimmed) override
    {
        calls.push_back({ source, media, artist, title, album, year, trackNumber, rating, genre, comment, trimmed });
        // With a null library the call is only noted and nothing is stored.
        if (real != nullptr)
            real->updateTrackMedia(source, media, artist, title, album, year, trackNumber, rating, genre, comment,
                                   trimmed);
    }
    using NullLibrary::updateTrackMedia;

    std::vector<Call> calls;

private:
    ReferenceCountedObjectPtr<ILibrary> real;
};

// Two stations with a playlist each: the first has a web homepage, the second an empty one. Tests
// can therefore mix tracks of different sources in one edit.
class TrackInfoEditPanelTest : public RecordingsFixture
{
protected:
    TrackInfoEditPanelTest()
    {
        first = homepageStation("First FM", "http://first.example/");
        second = homepageStation("Second FM", "");
        firstList = listOf(first);
        secondList = listOf(second);
        calls = new EditCalls(library);
    }

    // Runs before the members and the base fixture are destroyed, so no editor outlives the
    // library and the lists it works on.
    ~TrackInfoEditPanelTest() override { closeModals(); }

    void closeModals()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        // Counts down because an ended component drops out of the numbering; the lower indexes
        // still to be visited stay valid.
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* component = modal->getModalComponent(i))
                component->exitModalState(0);
        // Ending a modal state only starts the closing. The rest arrives through the message
        // queue, so both pumps are needed before another window is opened or the fixture goes
        // away.
        pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, std::chrono::seconds(20));
        pumpBriefly();
    }

    // Opens the editor as its openers do and answers its window and panel.
    TrackInfoEditPanel& open(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs)
    {
        // Hands over the noting library instead of the real one; otherwise the calls made by the
        // editor would not be seen.
        ShellScreens::get().launchTrackInfoEditPanel(*coreView, calls, refs, juce::Colours::darkgrey);
        EXPECT_TRUE(pumpUntil([&] { return editorWindow() != nullptr; }, std::chrono::seconds(20)));
        return *dynamic_cast<TrackInfoEditPanel*>(editorWindow()->getContentComponent());
    }

    // Looks only at the topmost modal component and answers null when that is absent or holds
    // something other than the editor. The same check therefore serves to wait for opening and for
    // closing.
    static juce::DialogWindow* editorWindow()
    {
        auto* window =
            dynamic_cast<juce::DialogWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
        return window != nullptr && dynamic_cast<TrackInfoEditPanel*>(window->getContentComponent()) != nullptr
                   ? window
                   : nullptr;
    }

    // Gives the track distinct stored values, so that a swapped field shows.
    void describe(const ReferenceCountedObjectPtr<TrackMedia>& media, const ReferenceCountedObjectPtr<Radio>& station,
                  const std::string& artist, const std::string& title)
    {
        // Goes straight to the real library, so this preparation does not count among the calls a
        // test expects from the editor.
        library->updateTrackMedia(station, media, artist, title, "Album " + title, 1999, 7, 2, 20, "Note", true);
        // The editor shows what the track holds when it opens, so wait until the new values can be
        // read from it. The album is tested for null before its year is read.
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                const Track* track = media->getTrack();
                return track != nullptr && track->getRating() == 2 && track->getTrackNumber() == 7 &&
                       track->getGenre() == 20 && track->getAlbum() != nullptr && track->getAlbum()->getYear() == 1999;
            }));
    }

    void clickOk(TrackInfoEditPanel& panel)
    {
        // triggerClick() only posts the click; the editor acts on it while the loop is pumped.
        panel.getOkButton().triggerClick();
        EXPECT_TRUE(pumpUntil([] { return editorWindow() == nullptr; }, std::chrono::seconds(20)));
    }

    ReferenceCountedObjectPtr<Radio> first, second;
    ReferenceCountedObjectPtr<TrackList> firstList, secondList;
    ReferenceCountedObjectPtr<EditCalls> calls;
};

TEST_F(TrackInfoEditPanelTest, OneTrackShowsItsRecordingAndItsValues)
{
    // Names aside, the two recordings differ only in the last argument. The one made with true
    // shows "00:02" as its duration, the other "Streaming".
    record(first, firstList, "Band", "Song", 2.0, true);
    record(first, firstList, "Live Band", "Live Song", 2.0, false);
    const auto refs = refsOf(firstList);
    ASSERT_EQ(refs.size(), 2u);

    TrackInfoEditPanel& panel = open({ refs[0] });
    auto* window = editorWindow();
    EXPECT_EQ(window->getName(), "Song - Band");
    // Without a window manager the toolkit may grow the window's content by a frame it guesses; the
    // layout is checked at the size the editor asks for.
    EXPECT_GE(panel.getWidth(), 580);
    EXPECT_GE(panel.getHeight(), 610);
    panel.setSize(580, 610);
    EXPECT_EQ(panel.getTitleEditor().getText(), "Song");
    EXPECT_EQ(panel.getArtistEditor().getText(), "Band");
    EXPECT_EQ(panel.getFormatValue().getText(), "MP3");
    EXPECT_EQ(panel.getDurationValue().getText(), "00:02");
    EXPECT_EQ(panel.getSourceLink().getButtonText(), "First FM");
    EXPECT_TRUE(panel.getSourceLink().isVisible());
    // Margins are equal: 27 on the left, and 580 - 27 - 526 = 27 on the right. The year field ends
    // on the same edge, at 453 + 100 = 553.
    EXPECT_EQ(panel.getTitleEditor().getBounds(), juce::Rectangle<int>(27, 45, 526, 30));
    EXPECT_GT(panel.getArtistEditor().getY(), 90);
    EXPECT_EQ(panel.getArtistEditor().getWidth(), 580 - 166);
    EXPECT_EQ(panel.getYearEditor().getBounds(), juce::Rectangle<int>(580 - 127, panel.getArtistEditor().getY(), 100, 30));
    EXPECT_EQ(panel.getOkButton().label.getText(), "OK");
    EXPECT_EQ(panel.getCancelButton().label.getText(), "Cancel");
    EXPECT_EQ(panel.getOkButton().getName(), "OK Button");
    EXPECT_EQ(panel.getOkButton().getRight(), 580 - 15);
    EXPECT_EQ(panel.getOkButton().getBottom(), 610 - 24);
    EXPECT_EQ(panel.getCancelButton().getRight(), panel.getOkButton().getX() - 15);
    // The first editor must be gone before the next opens, since editorWindow() would otherwise
    // find the old one at once.
    closeModals();

    TrackInfoEditPanel& streaming = open({ refs[1] });
    EXPECT_EQ(streaming.getDurationValue().getText(), "Streaming");
    streaming.getCancelButton().triggerClick();
    EXPECT_TRUE(pumpUntil([] { return editorWindow() == nullptr; }));
    // Neither ending the modal state with 0 nor Cancel may write anything.
    EXPECT_TRUE(calls->calls.empty());
}

TEST_F(TrackInfoEditPanelTest, ChangingOnlyTheRatingWritesOneCallWithTheTracksOwnValues)
{
    const auto media = record(first, firstList, "Band", "Song");
    describe(media, first, "Band", "Song");
    TrackInfoEditPanel& panel = open(refsOf(firstList));
    EXPECT_EQ(panel.getYearEditor().getText(), "1999");
    EXPECT_EQ(panel.getTrackNumberEditor().getText(), "7");
    // Rating items have the id rating + 1, so rating 2 is at index 2, and choosing id 5 below
    // gives rating 4.
    EXPECT_EQ(panel.getRatingBox().getSelectedItemIndex(), 2);
    // Genre ids are the number plus 2: genre 20 has id 22.
    EXPECT_EQ(panel.getGenreBox().getSelectedId(), 22);
    panel.getRatingBox().setSelectedId(5, juce::sendNotificationSync);
    clickOk(panel);

    ASSERT_EQ(calls->calls.size(), 1u);
    const auto& call = calls->calls[0];
    EXPECT_EQ(call.source.get(), static_cast<OVTrackSource*>(first.get()));
    EXPECT_EQ(call.media, media);
    EXPECT_EQ(call.artist, "Band");
    EXPECT_EQ(call.title, "Song");
    EXPECT_EQ(call.album, "Album Song");
    EXPECT_EQ(call.year, 1999);
    EXPECT_EQ(call.trackNumber, 7);
    EXPECT_EQ(call.rating, 4);
    EXPECT_EQ(call.genre, 20);
    EXPECT_EQ(call.comment, "Note");
    EXPECT_TRUE(call.trimmed);
    // The library stores the change in its own time, so the row is polled. Once the new rating is
    // there, the other columns can be read without waiting.
    EXPECT_TRUE(pumpUntil([&] { return column("SELECT Rating FROM Track WHERE Title = 'Song'") ==
                                       std::vector<std::string> { "4" }; }));
    EXPECT_EQ(column("SELECT TrackNumber || ',' || Genre FROM Track WHERE Title = 'Song'"),
              std::vector<std::string> { "7,20" });
}

TEST_F(TrackInfoEditPanelTest, SeveralTracksKeepTheirOwnArtistsUnlessOneIsTypedAndEachNamesItsOwnSource)
{
    record(first, firstList, "Alpha", "One");
    record(first, firstList, "Beta", "Two");
    record(second, secondList, "Gamma", "Three");
    auto refs = refsOf(firstList);
    // The second station's track goes last; the expected artists and sources below follow this
    // order.
    refs.push_back(refsOf(secondList).front());

    TrackInfoEditPanel& panel = open(refs);
    EXPECT_EQ(editorWindow()->getName(), "Multiple Tracks");
    // The artists differ, so the field starts empty. Left that way it means "keep each track's
    // own", not "clear the artist".
    EXPECT_TRUE(panel.getArtistEditor().getText().isEmpty());
    EXPECT_FALSE(panel.getTitleEditor().isVisible());
    EXPECT_FALSE(panel.getTrackNumberEditor().isVisible());
    EXPECT_FALSE(panel.getSourceLink().isVisible());
    EXPECT_FALSE(panel.getDurationValue().isVisible());
    EXPECT_FALSE(panel.getFormatValue().isVisible());
    EXPECT_FALSE(panel.getRecordedValue().isVisible());
    EXPECT_EQ(panel.getArtistEditor().getY(), 90);
    // A changed rating makes every track written; the untouched artist field leaves each its own.
    panel.getRatingBox().setSelectedId(4, juce::sendNotificationSync);
    clickOk(panel);
    ASSERT_EQ(calls->calls.size(), 3u);
    std::vector<std::string> artists;
    std::vector<OVTrackSource*> sources;
    for (const auto& call : calls->calls)
    {
        artists.push_back(call.artist);
        sources.push_back(call.source.get());
        EXPECT_EQ(call.rating, 3);
    }
    EXPECT_EQ(artists, (std::vector<std::string> { "Alpha", "Beta", "Gamma" }));
    EXPECT_EQ(sources, (std::vector<OVTrackSource*> { first.get(), first.get(), second.get() }));

    // Calls pile up over the whole test, so the second edit needs an empty list to be counted by
    // itself.
    calls->calls.clear();
    TrackInfoEditPanel& again = open(refs);
    again.getArtistEditor().setText("Everyone", true);
    clickOk(again);
    ASSERT_EQ(calls->calls.size(), 3u);
    for (const auto& call : calls->calls)
        EXPECT_EQ(call.artist, "Everyone");
    // DISTINCT leaves a single row only if all recorded tracks share the artist. Starting from
    // TrackMedia keeps artists without a recording out of the result.
    EXPECT_TRUE(pumpUntil([&] {
        return column("SELECT DISTINCT a.Name FROM TrackMedia m JOIN Track t ON t.TrackID = m.TrackID "
                      "JOIN Artist a ON a.ArtistID = t.ArtistID") == std::vector<std::string> { "Everyone" };
    }));
}

TEST_F(TrackInfoEditPanelTest, TheGenreBoxListsNoneThenEveryGenreByNameAndNoneWritesMinusOne)
{
    const auto media = record(first, firstList, "Band", "Song");
    describe(media, first, "Band", "Song");
    const auto refs = refsOf(firstList);
    TrackInfoEditPanel& panel = open(refs);
    juce::ComboBox& box = panel.getGenreBox();
    const auto& genres = refs[0]->getITrack()->getGenreList();
    ASSERT_EQ(genres.size(), 126u);
    // One more than the genres, for the "-" entry on top.
    ASSERT_EQ(box.getNumItems(), 127);
    EXPECT_EQ(box.getItemText(0), "-");
    EXPECT_EQ(box.getItemId(0), 1);
    int index = 1;
    for (const auto& [name, number] : genres)
    {
        EXPECT_EQ(box.getItemText(index), juce::String::fromUTF8(name.c_str()));
        // The offset of 2 keeps ids positive, as JUCE takes 0 for "nothing selected": none is -1 +
        // 2 = 1, and genre 0 would be 2.
        EXPECT_EQ(box.getItemId(index), number + 2);
        ++index;
    }
    box.setSelectedId(1, juce::sendNotificationSync);
    clickOk(panel);
    ASSERT_EQ(calls->calls.size(), 1u);
    EXPECT_EQ(calls->calls[0].genre, -1);
    EXPECT_EQ(calls->calls[0].rating, 2);
    EXPECT_TRUE(pumpUntil([&] { return column("SELECT Genre FROM Track WHERE Title = 'Song'") ==
                                       std::vector<std::string> { "-1" }; }));
}

// The homepage is outside text: it reaches the browser opener as one argument and never a shell.
TEST_F(TrackInfoEditPanelTest, TheSourceLinkHandsOnlyWebAddressesToTheOpenerWhole)
{
    const std::filesystem::path bin = home.home() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path received = home.home() / "received.txt";
    const std::filesystem::path started = home.home() / "started";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << received.string() << ".tmp'\nmv '"
               << received.string() << ".tmp' '" << received.string() << "'\n";
    }
    const std::filesystem::path executable = home.home() / "homepage.sh";
    {
        std::ofstream script(executable);
        // Leaves a marker if the homepage path itself is ever run as a program.
        script << "#!/bin/sh\ntouch '" << started.string() << "'\n";
    }
    for (const auto& file : { bin / "xdg-open", executable })
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    // The test's directory comes first so that its xdg-open is found before an installed one; the
    // old entries stay because the scripts need mv and touch.
    ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));
    const std::filesystem::path touched = std::filesystem::current_path() / "f";
    // A file left by an earlier run would look as if the command in the address had been executed.
    std::filesystem::remove(touched);

    const auto hostile = homepageStation("Hostile FM", "http://x/$(touch f)");
    const auto local = homepageStation("Local FM", executable.string());
    const auto hostileList = listOf(hostile);
    const auto localList = listOf(local);
    record(hostile, hostileList, "Band", "Song");
    record(local, localList, "Band", "Other");

    TrackInfoEditPanel& panel = open(refsOf(hostileList));
    panel.getSourceLink().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(received); }, std::chrono::seconds(20)));
    // A count of 1 shows that the address was not split, and the unchanged $(...) that no shell
    // expanded it.
    EXPECT_EQ(readFileBytes(received), "1\nhttp://x/$(touch f)\n");
    EXPECT_FALSE(std::filesystem::exists(touched));
    closeModals();

    // Removed so that its absence at the end proves that the opener was not called for the local
    // path.
    std::filesystem::remove(received);
    TrackInfoEditPanel& localPanel = open(refsOf(localList));
    localPanel.getSourceLink().triggerClick();
    pumpBriefly();
    // There is no event to wait for when nothing should happen, so a process started by mistake
    // gets 300 ms to leave its file.
    juce::Thread::sleep(300);
    pumpBriefly();
    EXPECT_FALSE(std::filesystem::exists(received));
    EXPECT_FALSE(std::filesystem::exists(started));
}

} // namespace
} // namespace oc::test
