/*
 * Drives the track actions call-out through real panels and a real library: a test makes playlists
 * with generated tones, opens the call-out, clicks a row picked by its node kind and checks what
 * became of the playlists, the media or the library's notices. Helpers end modal windows, answer
 * alert boxes from a timer and record library callbacks, while the fixture routes dialog requests
 * to fakes that write to an event log. Clicks, library answers and closing windows take effect
 * through the message loop, so a step is normally followed by pumping until its result shows. A
 * closed call-out takes its panel with it, so a panel pointer must be fetched again for the next
 * round.
 */
#include "oc_NavigationFixture.h"

#include "../general/oc_UiTestImages.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_juceui/library/oc_CreatePersonalRadioPanel.h"
#include "oc_juceui/library/oc_CreatePlaylistPanel.h"
#include "oc_juceui/library/oc_TrackActionListEntry.h"
#include "oc_juceui/library/oc_TrackActionPanel.h"
#include "oc_juceui/library/oc_TrackActionTree.h"
#include "oc_juceui/library/oc_TrackActionTreeItem.h"
#include "support/oc_FakeDialogScreens.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace oc
{
namespace
{

using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

// Compares whole entries, so part of an event's text is not enough for a match.
bool logHas(const test::EventLog& log, const std::string& event)
{
    const auto all = log.snapshot();
    return std::find(all.begin(), all.end(), event) != all.end();
}

// Ends every modal window with 0 and lets them go.
void endModals()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    // Runs downwards because an ended window drops out of the active modals; the lower indices
    // still to be visited keep their meaning.
    for (int i = modal->getNumModalComponents(); --i >= 0;)
        if (auto* component = modal->getModalComponent(i))
            component->exitModalState(0);
    // Twenty turns of 5 ms, about 100 ms in all, give the asynchronous closing and deleting of the
    // ended windows time to run.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// Answers every alert window that runs modally, writing down its title and message. With
// untilCallOutsAreGone it answers only once no call-out is left on the desktop: a box shown as a call-out
// closes keeps running while the call-out goes, and a call-out that never went leaves the box unanswered.
class AlertAnswerer : private juce::Timer
{
public:
    explicit AlertAnswerer(int answer, bool untilCallOutsAreGone = false)
        : answer(answer), waitForCallOuts(untilCallOutsAreGone)
    {
        // A timer gets its turn from whichever message loop is running, so a box is also answered
        // while the code that showed it is still waiting inside a nested loop.
        startTimer(10);
    }

    // Filled together with descriptions, so the same index in both vectors belongs to the same
    // box.
    std::vector<juce::String> titles;
    std::vector<juce::String> descriptions;

private:
    void timerCallback() override
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal->getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(i)))
            {
                // Leaves without recording anything; the next tick, 10 ms later, finds the same
                // box again and repeats the check.
                if (waitForCallOuts && countCallOuts() > 0)
                    return;
                titles.push_back(alert->getName());
                descriptions.push_back(alert->getDescription());
                alert->exitModalState(answer);
                // One box per tick: ending a modal window changes the list being walked, so the
                // scan stops here and further boxes wait for the next tick.
                return;
            }
    }

public:
    // Static, so tests can count call-outs without an answerer. It looks at the desktop's
    // top-level components, so a call-out placed inside another component would not be counted.
    static int countCallOuts()
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            count += dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)) != nullptr ? 1 : 0;
        return count;
    }

private:
    int answer;
    bool waitForCallOuts;
};

// Keeps the library's callbacks in the order they arrive. Tests note a vector's size, make a
// request and wait for the vector to grow, because the library reports later and not through a
// return value.
class LibraryNotices : public ILibrary::Listener
{
public:
    void onLibraryTrackSourcePrepared(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> list) override
    {
        // Notices lacking a source or a list are dropped, which lets makePlaylist take both halves
        // of an entry without a null check.
        if (source != nullptr && list != nullptr)
            prepared.push_back({ source, list });
    }
    void onLibraryAppendTracksFinished(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>>,
                                       ReferenceCountedObjectPtr<OVTrackSource>, bool) override
    {
        // The pointer is stored just for comparison; the duplicates test uses it to see on whose
        // behalf the append was made.
        appendContexts.push_back(context);
    }
    void onLibraryWantRemoveTrackRefs(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        // One entry per callback, so front() is the first removal request and its map holds the
        // references of that request alone.
        removals.push_back(refs);
    }

    std::vector<std::pair<ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackList>>> prepared;
    std::vector<void*> appendContexts;
    std::vector<std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>> removals;
};

// Holds counted references to both halves, so a playlist stays alive until the fixture has emptied
// it.
struct Playlist
{
    ReferenceCountedObjectPtr<OVTrackSource> source;
    ReferenceCountedObjectPtr<TrackList> list;
};

class TrackActionTest : public test::NavigationFixture
{
protected:
    // Hides the base class's static function of the same name, so the base set-up has to be called
    // here by hand or it would not run.
    static void SetUpTestSuite()
    {
        NavigationFixture::SetUpTestSuite();
        Decoder::InitDecoders();
    }

    // The members are constructed before this body runs, so the addresses of notices and dialogs
    // are already valid when they are handed out.
    TrackActionTest()
    {
        library->addListener(&notices, *coreView);
        ShellScreens::install(&dialogs);
    }
    // The order matters: open windows go first, since they may still use the main panel, then the
    // panel, then the listener and the dialogs, whose objects are members and die right after this
    // body. The playlists are emptied last.
    ~TrackActionTest() override
    {
        endModals();
        // Null in the tests that did not call openMainPanel.
        if (mainPanel != nullptr)
        {
            mainPanel->aboutToClose();
            mainPanel.reset();
        }
        library->removeListener(&notices);
        coreView->flush();
        // The installed pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        ShellScreens::install(nullptr);
        for (const auto& playlist : playlists)
        {
            playlist.list->setCurrentTrackRef(nullptr);
            playlist.list->clear();
        }
    }

    // Requests a playlist and waits for the library to announce it. The newest notice is taken as
    // the answer, so only one playlist may be in preparation at a time.
    Playlist makePlaylist(const std::string& name)
    {
        // Earlier playlists are still in the vector, so the wait needs a starting count: for the
        // second playlist it is 1 and the wait ends at 2.
        const size_t before = notices.prepared.size();
        library->addPlaylist(nullptr, nullptr, false, name, {}, true, false);
        EXPECT_TRUE(pumpUntil([&] { return notices.prepared.size() > before; }));
        Playlist made { notices.prepared.back().first, notices.prepared.back().second };
        playlists.push_back(made);
        return made;
    }

    // Copies the titles while holding read access to the list. A reference without a track gives
    // an empty string, so the result is as long as the list and its size can serve as the track
    // count.
    static std::vector<std::string> titles(const Playlist& playlist)
    {
        std::vector<std::string> names;
        TrackList::SharedState::ReadAccess s(playlist.list->getState());
        for (TrackRef& ref : s->trackRefs)
            names.push_back(ref.getITrack() != nullptr ? ref.getITrack()->getTitle() : std::string());
        return names;
    }

    // Returns the first match or null, so a title should occur once per list if a particular
    // reference is wanted.
    ReferenceCountedObjectPtr<ITrackRef> refTitled(const Playlist& playlist, const std::string& title)
    {
        TrackList::SharedState::ReadAccess s(playlist.list->getState());
        for (TrackRef& ref : s->trackRefs)
            if (ref.getITrack() != nullptr && ref.getITrack()->getTitle() == title)
                return ReferenceCountedObjectPtr<ITrackRef>(&ref);
        return nullptr;
    }

    // A one-second tone stored as a media of the playlist, finished or still being written.
    ReferenceCountedObjectPtr<ITrackRef> addTone(const Playlist& playlist, const std::string& title, bool finished = true)
    {
        // The file name comes from the title alone, so adding the same title again finds the tone
        // on disk and skips ffmpeg.
        const std::string name = "medias/" + title + ".mp3";
        const std::filesystem::path file = home.home() / "storage" / name;
        if (!std::filesystem::exists(file))
            test::ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2", "-c:a",
                           "libmp3lame", "-b:a", "128k", file.string() });
        auto media = TrackMedia::New(0, playlist.source, playlist.source->getName(), "", name, "audio/mpeg");
        const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
        // The 2 and the 44100 repeat the channel count and sample rate given to ffmpeg above.
        media->setBegin(0, 0, 0, 2, 44100);
        media->setOutOffset(size);
        media->setFileSize(size);
        // For an unfinished tone only this flag differs; the file on disk is complete either way.
        media->setWritingHasFinished(finished);
        // Adding is asynchronous, so the wait is for the list to grow past this count before the
        // new reference is looked up by its title.
        const size_t before = titles(playlist).size();
        library->addTrackMedia(media, playlist.list, "Tone", title, true, false);
        EXPECT_TRUE(pumpUntil([&] { return titles(playlist).size() > before; }));
        return refTitled(playlist, title);
    }

    // Opens the call-out and returns its panel once it is on the screen; null when none opened.
    TrackActionPanel* launch(const Refs& refs, ReferenceCountedObjectPtr<IOVNode> node = nullptr)
    {
        // A short pump rather than a wait for the panel, because no panel at all is a valid
        // outcome, as in the test without a library.
        TrackActionPanel::launchAsync(*coreView, refs, node, { 300, 300, 40, 20 });
        pumpBriefly();
        return openPanel();
    }

    // Searches the direct children of each call-out on the desktop and returns the first panel
    // found, so tests keep to one open call-out at a time.
    static TrackActionPanel* openPanel()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
                for (auto* child : box->getChildren())
                    if (auto* panel = dynamic_cast<TrackActionPanel*>(child))
                        return panel;
        return nullptr;
    }

    // Waits for no call-out at all rather than for a certain one, so a box left over from an
    // earlier step makes this fail too.
    bool callOutClosed()
    {
        return pumpUntil([] { return AlertAnswerer::countCallOuts() == 0; }, std::chrono::seconds(20));
    }

    // Null when the page at that index is something else than a tree, such as the form for a new
    // playlist.
    TrackActionTree* page(TrackActionPanel& panel, int index)
    {
        return dynamic_cast<TrackActionTree*>(panel.getStack().getContentComponentAtIndex(index));
    }

    // Looks the row up by node kind, so tests do not depend on its position. A failed assertion
    // leaves this helper only; the calling test goes on. triggerClick acts later from the message
    // loop, so callers must pump before they look for an effect.
    void click(TrackActionTree& tree, int32_t kind)
    {
        auto* entry = rowOfKind<TrackActionListEntry>(tree, kind);
        ASSERT_NE(entry, nullptr) << kind;
        entry->triggerClick();
    }

    // The main panel on the real engine root, answering the engine's and the library's dialog requests.
    void openMainPanel()
    {
        // The fixture owns the panel and its destructor closes it, so tests do not tidy it up
        // themselves.
        mainPanel = std::make_unique<MainPanel>(*coreView);
        mainPanel->setSize(1000, 700);
        mainPanel->addToDesktop(0);
        mainPanel->setVisible(true);
        pumpBriefly();
    }

    // Starts playback at the reference and waits until the transport reports that very object, not
    // merely one with the same title. Tests that insert behind the current track rely on this
    // having happened.
    void playFrom(const Playlist& playlist, const ReferenceCountedObjectPtr<ITrackRef>& ref)
    {
        transport().setCurrentTrackSource(playlist.source, ref, 0, false, true, false, false);
        ASSERT_TRUE(pumpUntil([&] { return transport().getCurrentTrackRef() != nullptr
                                           && transport().getCurrentTrackRef().get() == ref.get(); }));
    }

    // Must stay above dialogs: members are initialised in declaration order and dialogs takes a
    // reference to the log.
    test::EventLog log;
    test::FakeDialogScreens dialogs { log };
    LibraryNotices notices;
    // makePlaylist adds each playlist here so that the destructor can release their current
    // references and contents.
    std::vector<Playlist> playlists;
    std::unique_ptr<MainPanel> mainPanel;
};

TEST_F(TrackActionTest, TheCallOutTakesItsHeightFromTheActionListAndItsTitleFromTheTrack)
{
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);

    EXPECT_GT(panel->getActionCount(), 0);
    // 105 is the fixed part and each action adds 22; ten actions, for instance, would give 105 +
    // 220 = 325.
    EXPECT_EQ(panel->getPreferedHeight(), 105 + 22 * panel->getActionCount());
    EXPECT_EQ(panel->getBounds().getWidth(), 320);
    EXPECT_EQ(panel->getHeight(), panel->getPreferedHeight());
    EXPECT_EQ(panel->getTitle(), juce::String(ref->getColumnString(TrackRefColumn::titleAndArtist)));
    ASSERT_NE(page(*panel, 0), nullptr);
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(page(*panel, 0)), panel->getTitle());
    EXPECT_EQ(panel->getHeader().getBounds(), juce::Rectangle<int>(0, 0, 320, 45));
    // The header ends at 45, so 15 pixels stay free between it and the pages.
    EXPECT_EQ(panel->getStack().getY(), 60);

    // Separators are 15 high, every other row as the navigation rows.
    auto* tree = page(*panel, 0);
    const int separator = indexOfKind(*tree, NodeKind::separator);
    // Stops the test here if there is no separator, before the index is used to fetch a row.
    ASSERT_GE(separator, 0);
    EXPECT_EQ(tree->getRootItem()->getSubItem(separator)->getItemHeight(), TrackActionTreeItem::separatorHeight);
    EXPECT_FALSE(rowOfKind<TrackActionListEntry>(*tree, NodeKind::trackPin)->getShowPlayButton());
}

TEST_F(TrackActionTest, WithoutALibraryTheActionListIsEmptyAndNothingOpens)
{
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    core().closeLibrary();
    // Closing the library is asynchronous; launching earlier could still find it and open the
    // call-out. The tone is added beforehand because that needs the library.
    ASSERT_TRUE(pumpUntil([&] { return core().getLibrary() == nullptr; }));
    EXPECT_EQ(launch({ ref }), nullptr);
    // launch also gives null for a call-out without the expected panel, so the count shows that
    // not even an empty box appeared.
    EXPECT_EQ(AlertAnswerer::countCallOuts(), 0);
}

// The list starts as X with X playing, and A, B, C are sent to play next. Putting each one
// directly behind X in turn would give X, C, B, A; the expected X, A, B, C shows the group keeps
// its order.
TEST_F(TrackActionTest, PlayNextLeavesTheReferencesBehindTheCurrentTrackInTheirOrder)
{
    const auto now = makePlaylist("Now");
    const auto other = makePlaylist("Other");
    const auto x = addTone(now, "X");
    const Refs refs { addTone(other, "A"), addTone(other, "B"), addTone(other, "C") };
    playFrom(now, x);

    auto* panel = launch(refs);
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackPlayNext);
    ASSERT_TRUE(callOutClosed());

    // Waits for the full count of 1 + 3 = 4 first, so the order is not compared halfway through
    // the insertion.
    ASSERT_TRUE(pumpUntil([&] { return titles(now).size() == 4; }));
    EXPECT_EQ(titles(now), (std::vector<std::string> { "X", "A", "B", "C" }));
}

TEST_F(TrackActionTest, AppendToNowPlayingWithoutACurrentSourceOnlyCloses)
{
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    // The precondition of this test: nothing has been played yet, so there is no list to append
    // to.
    ASSERT_EQ(transport().getCurrentTrackSource(), nullptr);
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackAppendToNowPlaying);
    ASSERT_TRUE(callOutClosed());
    // Nothing is expected to happen, so there is no condition to wait for; the pump gives a
    // mistaken append time to show up.
    pumpBriefly();
    EXPECT_EQ(titles(mix).size(), 1u);
    EXPECT_TRUE(notices.appendContexts.empty());
}

// Starts with A pinned and B not. The first click must give both pinned, whereas flipping each
// track by itself would swap them to A unpinned and B pinned. With both pinned, the second click
// clears both.
TEST_F(TrackActionTest, PinOnAMixPinsAllAndOnAllPinnedUnpinsAll)
{
    const auto mix = makePlaylist("Mix");
    const Refs refs { addTone(mix, "A"), addTone(mix, "B") };
    library->setPin(Refs { refs[0] }, true);
    ASSERT_TRUE(pumpUntil([&] { return refs[0]->getPinned(); }));

    auto* panel = launch(refs);
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackPin);
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return refs[0]->getPinned() && refs[1]->getPinned(); }));

    // The first panel went away with its call-out, so a new one is launched; it also starts from
    // the new pin states.
    panel = launch(refs);
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackPin);
    ASSERT_TRUE(callOutClosed());
    EXPECT_TRUE(pumpUntil([&] { return !refs[0]->getPinned() && !refs[1]->getPinned(); }));
}

TEST_F(TrackActionTest, DeletePassesOnlyTheFinishedReferences)
{
    const auto mix = makePlaylist("Mix");
    const auto finished = addTone(mix, "Done");
    const auto recording = addTone(mix, "Growing", false);

    // Both references are selected, so the unfinished one has to be held back by the action
    // itself.
    auto* panel = launch({ finished, recording });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackDelete);
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return !notices.removals.empty(); }));

    // Compares the media and not the references, so the recording would also be noticed if it were
    // announced through another reference to the same media.
    for (const auto& removal : notices.removals)
        for (const auto& entry : removal)
            EXPECT_NE(entry.first->getITrackMedia().get(), recording->getITrackMedia().get());
    // Without this the loop above would also be content with a request that leaves the finished
    // track out.
    bool finishedAnnounced = false;
    for (const auto& entry : notices.removals.front())
        finishedAnnounced |= entry.first->getITrackMedia().get() == finished->getITrackMedia().get();
    EXPECT_TRUE(finishedAnnounced);
}

TEST_F(TrackActionTest, AppendToPlaylistSlidesInThePlaylistsWithTheSameTitleAndBackReturns)
{
    const auto mix = makePlaylist("Mix");
    makePlaylist("Road Trip");
    const auto ref = addTone(mix, "Alpha");
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::addToPlaylist);
    // The size tells that the second page was pushed and the focus index that it became the
    // current one; both are needed before it is examined.
    ASSERT_TRUE(pumpUntil([&] { return panel->getStack().getStackSize() == 2 && panel->getStack().getStackFocusIndex() == 1; }));

    auto* playlistsPage = page(*panel, 1);
    ASSERT_NE(playlistsPage, nullptr);
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(playlistsPage), panel->getTitle());
    EXPECT_EQ(kindOf(*playlistsPage->getListView()->getEntry(0)), NodeKind::newPlaylist);
    // Row 0 is the entry for a new playlist, so a named playlist can be found at 1 at the
    // earliest.
    EXPECT_GE(indexOfName(*playlistsPage, "Road Trip"), 1);
    EXPECT_TRUE(panel->getHeader().getBackButton().isVisible());
    EXPECT_EQ(panel->getHeader().getTitleButton().getButtonText(), panel->getTitle());

    panel->getHeader().getBackButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return panel->getStack().getStackFocusIndex() == 0; }));
    EXPECT_FALSE(panel->getHeader().getBackButton().isVisible());
    // Back on the first page does nothing.
    panel->getHeader().getTitleButton().triggerClick();
    // Time for the click to act, because the expected result is that the index stays where it is.
    pumpBriefly();
    EXPECT_EQ(panel->getStack().getStackFocusIndex(), 0);
}

TEST_F(TrackActionTest, NewPlaylistThenReturnCreatesItAndConfirmsAndReturnAgainCloses)
{
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::addToPlaylist);
    ASSERT_TRUE(pumpUntil([&] { return panel->getStack().getStackSize() == 2 && panel->getStack().getStackFocusIndex() == 1; }));
    click(*page(*panel, 1), NodeKind::newPlaylist);
    CreatePlaylistPanel* create = nullptr;
    // The form is pushed asynchronously, and the cast stays null while a different page has the
    // focus.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            create = dynamic_cast<CreatePlaylistPanel*>(panel->getStack().getStackFocusContent());
            return create != nullptr;
        }));
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(create), panel->getTitle());

    create->getEditor().setText("Evening");
    // Return is the button's shortcut and the editor leaves it to the button; the key state it needs
    // cannot be made here, so the presses are clicks.
    EXPECT_TRUE(create->getButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::returnKey)));
    // False means the editor did not consume the key, which leaves it free to reach the button's
    // shortcut.
    EXPECT_FALSE(create->getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // Taken before the click, so that the checks below see what this one creation added and
    // announced.
    const size_t before = notices.prepared.size();
    const size_t added = addedData.added.size();
    create->getButton().triggerClick();
    // After a successful creation the same panel stays open and turns into a confirmation, so
    // create is still valid here.
    ASSERT_TRUE(pumpUntil([&] { return create->isDone(); }));
    EXPECT_EQ(create->getLabel().getText(),
              Resources::JuceTranslate("Appended {track} to {playlist}")
                  .replace("{track}", juce::String(ref->getColumnString(TrackRefColumn::titleAndArtist)))
                  .replace("{playlist}", "Evening"));
    EXPECT_TRUE(juce::String(ref->getColumnString(TrackRefColumn::titleAndArtist)).contains("Alpha"));
    EXPECT_FALSE(create->getEditor().isVisible());
    ASSERT_TRUE(pumpUntil([&] { return addedData.added.size() > added; }));
    EXPECT_EQ(addedData.added.back()->getData()->getName(), "Evening");
    EXPECT_EQ(notices.prepared.size(), before); // neither loaded nor activated

    // The same button now closes the call-out, and the panel goes with it; create must not be used
    // below this line.
    create->getButton().triggerClick();
    EXPECT_TRUE(callOutClosed());
}

TEST_F(TrackActionTest, APlaylistOfThreeTracksConfirmsWithTheirCountAndAnEmptyNameIsIgnored)
{
    const auto mix = makePlaylist("Mix");
    const Refs refs { addTone(mix, "A"), addTone(mix, "B"), addTone(mix, "C") };
    // Built directly on the stack without a call-out, so the finished panel stays available for
    // the checks on its text and button.
    CreatePlaylistPanel create(library, nullptr, refs);
    create.setSize(320, 200);
    // The editor is still empty, so this click must leave the form as it was. The pump is needed
    // because the click is delivered later.
    create.getButton().triggerClick();
    pumpBriefly();
    EXPECT_FALSE(create.isDone());

    create.getEditor().setText("Three");
    const size_t added = addedData.added.size();
    create.getButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return create.isDone(); }));
    // Several tracks are confirmed by their number, here 3, whereas a single track is named in the
    // message.
    EXPECT_EQ(create.getLabel().getText(), Resources::JuceTranslate("Appended {numberoftracks} tracks to {playlist}")
                                               .replace("{numberoftracks}", "3")
                                               .replace("{playlist}", "Three"));
    EXPECT_EQ(create.getButton().label.getText(), Resources::JuceTranslate("OK"));
    EXPECT_EQ(create.getLabel().getHeight(), 75);
    EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > added; }));
}

// The fake dialog hands back trimResult together with the two points. The points stay the same in
// both rounds, so the untouched media in the first round shows that the result decides whether
// they are stored.
TEST_F(TrackActionTest, TrimOpensTheEditorThroughTheMainPanelAndApplyStoresThePoints)
{
    openMainPanel();
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    const auto media = ref->getITrackMedia();
    const int64_t outBefore = media->getOutSample();

    // Cancel first: nothing changes.
    dialogs.trimResult = 0;
    dialogs.trimBegin = 1000;
    dialogs.trimEnd = 20000;
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackTrim);
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return logHas(log, "trim deleted"); }));
    // The dialog is already deleted; this leaves room for a late store that would break the checks
    // below.
    pumpBriefly();
    EXPECT_EQ(media->getInSample(), 0);
    EXPECT_EQ(media->getOutSample(), outBefore);
    EXPECT_FALSE(media->getTrimmed());

    dialogs.trimResult = 1;
    panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackTrim);
    ASSERT_TRUE(callOutClosed());
    // The tone lasts one second at 44100 samples per second, so 1000 and 20000 both lie inside it.
    ASSERT_TRUE(pumpUntil([&] { return media->getInSample() == 1000 && media->getOutSample() == 20000; }));
    EXPECT_TRUE(pumpUntil([&] { return media->getTrimmed(); }));
    EXPECT_EQ(mainPanel->getTrimPanel(), nullptr);
}

TEST_F(TrackActionTest, AppendingTracksAlreadyListedAsksOnceAndTheAnswerReachesTheLibraryFromTheMainPanel)
{
    openMainPanel();
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    // Has to exist before the click, because the question is answered from its timer; 1 stands for
    // agreeing to the duplicates.
    AlertAnswerer answerer(1);
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::addToPlaylist);
    ASSERT_TRUE(pumpUntil([&] { return panel->getStack().getStackSize() == 2 && panel->getStack().getStackFocusIndex() == 1; }));
    click(*page(*panel, 1), NodeKind::playlist);
    ASSERT_TRUE(callOutClosed());

    ASSERT_TRUE(pumpUntil([&] { return !notices.appendContexts.empty(); }));
    // A single recorded title shows that the question came up once and not again when the main
    // panel passed the tracks on.
    ASSERT_EQ(answerer.titles.size(), 1u);
    EXPECT_EQ(answerer.titles[0], Resources::JuceTranslate("Add Duplicates"));
    // The call-out is gone by now, so the request must carry the main panel as its context, a
    // component that outlives it.
    EXPECT_EQ(notices.appendContexts.front(), static_cast<void*>(mainPanel.get()));
    // The track was listed once and is added once more, hence two entries.
    EXPECT_TRUE(pumpUntil([&] { return titles(mix).size() == 2; }));
}

TEST_F(TrackActionTest, TheStoreLinkGoesToTheOpenerAsOneArgument)
{
    const auto bin = home.home() / "bin";
    std::filesystem::create_directories(bin);
    const auto record = home.home() / "opened.txt";
    // This small script takes the place of the system opener and writes the number of its
    // arguments, a bar and the first argument.
    test::writeFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The script's folder goes in front of the old PATH, so it is found before an installed opener
    // while the other programs stay reachable.
    test::ScopedEnvironment onPath("PATH", bin.string() + ":" + (path != nullptr ? path : ""));

    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    // Contains an ampersand, a command substitution, a semicolon and a space. A shell in between
    // would split the link or run part of it, and the record would no longer read 1, a bar and the
    // exact link.
    const std::string link = "https://music.example/track?id=1&x=$(touch gone); b";
    auto* track = dynamic_cast<Track*>(ref->getITrack().get());
    ASSERT_NE(track, nullptr);
    track->setShopUrl(link);

    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackListenOnAppleMusic);
    ASSERT_TRUE(callOutClosed());
    // The shell creates the file before printf fills it, so existing is not enough; more than 2
    // bytes means that something follows the count and the bar.
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(record) && test::readFileBytes(record).size() > 2; }));
    EXPECT_EQ(test::readFileBytes(record), "1|" + link);
    // This file would appear in the working directory if the substitution in the link had been
    // carried out.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "gone"));
}

TEST_F(TrackActionTest, WithoutAStoreLinkTheCallOutClosesBeforeTheMessageShows)
{
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    auto* track = dynamic_cast<Track*>(ref->getITrack().get());
    ASSERT_NE(track, nullptr);
    AlertAnswerer answerer(0);
    // An empty link and one with a file scheme must lead to the same message, so neither counts as
    // a store link.
    for (const std::string link : { "", "file:///etc/passwd" })
    {
        track->setShopUrl(link);
        auto* panel = launch({ ref });
        ASSERT_NE(panel, nullptr);
        // The answerer keeps the boxes of both rounds, so each round compares with its own start:
        // 0 to 1, then 1 to 2.
        const size_t before = answerer.titles.size();
        page(*panel, 0)->showShop(); // the page is gone afterwards
        ASSERT_TRUE(callOutClosed());
        ASSERT_EQ(answerer.titles.size(), before + 1) << link;
        EXPECT_EQ(answerer.titles.back(), Resources::JuceTranslate("Track Not Found Apple Music"));
        EXPECT_TRUE(answerer.descriptions.back().contains(Resources::JuceTranslate("Track Not Found Apple Music Desc")));
    }
}

TEST_F(TrackActionTest, TheDirectFormShowsThePreparedNodeAndClosingEarlyDetachesIt)
{
    const auto mix = makePlaylist("Mix");
    const auto ref = addTone(mix, "Alpha");
    const auto node = plainNode(NodeKind::addToPlaylist, "Append to playlist...");

    auto* panel = launch({ ref }, node);
    ASSERT_NE(panel, nullptr);
    // A fixed height here, unlike the action list, whose height follows from its number of
    // actions.
    EXPECT_EQ(panel->getHeight(), 390);
    // Given a node, the panel starts with that node's page as the only one, so the size is 1 and
    // not 2 as after a click on the action.
    ASSERT_TRUE(pumpUntil([&] { return panel->getStack().getStackSize() == 1 && !panel->isWaitingForNode(); }));
    EXPECT_EQ(kindOf(*page(*panel, 0)->getListView()->getEntry(0)), NodeKind::newPlaylist);
    EXPECT_EQ(panel->getTitle(), juce::String(ref->getColumnString(TrackRefColumn::titleAndArtist)));
    // No action was clicked that would close the call-out, so it is ended from outside.
    endModals();
    ASSERT_TRUE(callOutClosed());

    // Closed before the answer: nothing reaches the deleted panel.
    TrackActionPanel::launchAsync(*coreView, { ref }, node, { 300, 300, 40, 20 });
    // The message loop does not run between the launch and this loop, so the box is ended while
    // the panel is still waiting for its node.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
            box->exitModalState(0);
    ASSERT_TRUE(callOutClosed());
    // Gives an answer that is still under way time to arrive after the panel has been deleted.
    pumpBriefly();
}

TEST_F(TrackActionTest, APersonalRadioIsCreatedWithTheStationAndConfirmedOnceTheCallOutIsGone)
{
    const auto station = addStation("Jazz One");
    auto view = library->createIListView(*coreView, library->getPersonalRadioSelectionNode(), false);
    auto owned = std::make_unique<CreatePersonalRadioPanel>(*coreView, library, view, true, station);
    // Ownership moves into the call-out further down, so this plain pointer is valid only as long
    // as the call-out is open.
    auto* create = owned.get();
    create->setSize(320, 200);
    EXPECT_EQ(create->getEditor().getBounds(), juce::Rectangle<int>(8, 52, 304, 26));
    juce::CallOutBox::launchAsynchronously(std::move(owned), { 300, 300, 40, 20 }, nullptr);
    pumpBriefly();

    // An empty name is ignored.
    create->getButton().triggerClick();
    pumpBriefly();
    ASSERT_EQ(AlertAnswerer::countCallOuts(), 1);

    // The message appears while the call-out is closing. Answering only after the call-out has
    // left the desktop shows that the box does not hold it open.
    AlertAnswerer answerer(0, true);
    const size_t added = addedData.added.size();
    create->getEditor().setText("Evening Jazz");
    create->getButton().triggerClick(); // the panel is gone afterwards
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return !answerer.titles.empty(); }));
    EXPECT_EQ(answerer.titles[0], Resources::JuceTranslate("Add station to personal radio"));
    EXPECT_TRUE(answerer.descriptions[0].contains(Resources::JuceTranslate("Added '{station}' to '{stationlist}'")
                                                      .replace("{station}", "Jazz One")
                                                      .replace("{stationlist}", "Evening Jazz")));
    ASSERT_TRUE(pumpUntil([&] { return addedData.added.size() > added; }));
    EXPECT_EQ(addedData.added.back()->getData()->getName(), "Evening Jazz");
    // The test created this view itself, so it also has to close it.
    view->aboutToClose();
}

TEST_F(TrackActionTest, TheHeaderFollowsTheStackAndCutsTheTitleBesideDone)
{
    TrackActionHeader header(*coreView);
    SlidingStackComponent stack;
    header.setTargetStack(&stack);
    header.setSize(320, 45);
    stack.setSize(320, 300);
    auto* first = new juce::Component();
    TrackActionHeader::setStackContentTitle(first, "First");
    stack.push(first, true, true, false);
    EXPECT_EQ(header.getTitleButton().getButtonText(), "First");
    EXPECT_FALSE(header.getBackButton().isVisible());

    // Back on the first page does nothing.
    header.getTitleButton().triggerClick();
    pumpBriefly();
    EXPECT_EQ(stack.getStackSize(), 1);

    auto* second = new juce::Component();
    // Eight times 16 characters, 128 in all, far too long for a header 320 wide, so its width has
    // to be limited.
    TrackActionHeader::setStackContentTitle(second, juce::String::repeatedString("Very long title ", 8));
    stack.push(second, true, true, false);
    EXPECT_TRUE(header.getBackButton().isVisible());
    header.setDoneButtonVisibility(true);
    const int titleX = header.getBackButton().getWidth() + 28;
    EXPECT_EQ(header.getTitleButton().getX(), titleX);
    // With a Done button 60 wide the title ends at 320 - 60 - 24 = 236, which is 16 pixels before
    // the button's left edge at 252.
    EXPECT_EQ(header.getTitleButton().getWidth(), 320 - titleX - header.getDoneButton().getWidth() - 24);
    EXPECT_EQ(header.getDoneButton().getX(), 320 - 60 - 8);

    header.getBackButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return stack.getStackFocusIndex() == 0; }));
    EXPECT_FALSE(header.getBackButton().isVisible());
    EXPECT_EQ(header.getTitleButton().getButtonText(), "First");
    // Locals are destroyed in reverse order, so the stack goes before the header; the header must
    // let go of it first.
    header.setTargetStack(nullptr);
    stack.clearStack(false);
}

// A picture of the action list and the playlists page beside it, for the developer to look at.
TEST_F(TrackActionTest, APictureOfBothPages)
{
    const auto mix = makePlaylist("Mix");
    makePlaylist("Road Trip");
    const auto ref = addTone(mix, "Alpha");
    auto* panel = launch({ ref });
    ASSERT_NE(panel, nullptr);
    auto* box = panel->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    pumpBriefly();
    // Taken before the click, because the same box shows the playlists page afterwards.
    const juce::Image actions = box->createComponentSnapshot(box->getLocalBounds());
    click(*page(*panel, 0), NodeKind::addToPlaylist);
    // A position of 0 means the page has finished sliding in; an earlier picture would show both
    // pages partly.
    ASSERT_TRUE(pumpUntil([&] { return panel->getStack().getStackSize() == 2 && page(*panel, 1) != nullptr
                                       && page(*panel, 1)->getX() == 0; }));
    pumpBriefly();
    const juce::Image playlists = box->createComponentSnapshot(box->getLocalBounds());

    // Both pictures side by side with a gap of 10, as high as the taller one, because the box may
    // change its height between the pages.
    juce::Image both(juce::Image::ARGB, actions.getWidth() * 2 + 10, std::max(actions.getHeight(), playlists.getHeight()), true);
    {
        juce::Graphics g(both);
        g.fillAll(juce::Colours::grey);
        g.drawImageAt(actions, 0, 0);
        g.drawImageAt(playlists, actions.getWidth() + 10, 0);
    }
    const juce::File file = test::savePng(both, "track-actions.png");
    EXPECT_TRUE(file.existsAsFile());
    // The rows draw text: the page is not one flat colour.
    const juce::Colour corner = actions.getPixelAt(actions.getWidth() / 2, actions.getHeight() / 2);
    // The reference colour is the pixel in the middle of the picture. The scan tests every third
    // pixel, leaves out the header and the borders, and stops at the first one that differs.
    bool varies = false;
    for (int y = 70; y < actions.getHeight() - 20 && !varies; y += 3)
        for (int x = 20; x < actions.getWidth() - 20 && !varies; x += 3)
            varies = actions.getPixelAt(x, y) != corner;
    EXPECT_TRUE(varies);
}

TEST_F(TrackActionTest, ExportEditAndRemoveHandTheReferencesOnAndClose)
{
    openMainPanel();
    const auto mix = makePlaylist("Mix");
    const auto finished = addTone(mix, "Done");
    const auto recording = addTone(mix, "Growing", false);

    // Export goes through the engine root to the main panel's settings dialog, here cancelled.
    dialogs.settingsAnswer = 0;
    auto* panel = launch({ finished });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackExport);
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return logHas(log, "export settings deleted"); }));
    // Checked after the settings dialog is gone: a cancelled export must not have got as far as a
    // progress display.
    EXPECT_FALSE(logHas(log, "progress made"));

    panel = launch({ finished, recording });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackEditInfos);
    ASSERT_TRUE(callOutClosed());
    // The 2 in the entry shows that editing passes on both references, including the unfinished
    // one that removal leaves out.
    EXPECT_TRUE(logHas(log, "track info editor 2"));

    // Only the finished reference leaves the playlist.
    transport().setCurrentTrackSource(mix.source, finished, 0, false, true, false, false);
    panel = launch({ finished, recording });
    ASSERT_NE(panel, nullptr);
    click(*page(*panel, 0), NodeKind::trackRemoveFromPlaylist);
    ASSERT_TRUE(callOutClosed());
    ASSERT_TRUE(pumpUntil([&] { return !notices.removals.empty(); }));
    // Two references were selected and one is passed on; the next check shows that it is the
    // finished one.
    ASSERT_EQ(notices.removals.front().size(), 1u);
    EXPECT_EQ(notices.removals.front().begin()->first.get(), finished.get());
}

} // namespace
} // namespace oc
