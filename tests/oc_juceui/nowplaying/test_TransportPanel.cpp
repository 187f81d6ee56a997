/*
 * Runs a real transport panel, with its playlist, in a temporary window against doubles of the
 * playback core, and covers the panel both as a view and as a command target. Tests set flags on
 * the transport double or send reports through it, then check command information, button
 * visibility and layout, menus and the current track tile. Actions are judged by the call strings
 * the double records, usually from an index noted just before the action. Command information
 * reads the flags at once, while buttons and labels follow only after a pump or a direct update
 * call. The panel must be closed before the core view it was built on goes away.
 */
#include "../general/oc_UiTestImages.h"
#include "oc_PlaybackDoubles.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylist.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistSearchPanel.h"
#include "oc_juceui/nowplaying/oc_TransportPanel.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace Cmd = ShellCommands;

// A reference whose track is not loaded.
class TracklessRef : public ITrackRef
{
public:
    // All instances answer alike, down to the id 0, so tests tell two of them apart by pointer
    // alone.
    int64_t getTrackRefID() const override { return 0; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return {}; }
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return {}; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return {}; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id) const override { return {}; }
};

// Parent of the panel and source of the simulated drags; its background gives saved pictures the
// colour the panel normally sits on.
class BarWindow : public juce::Component, public juce::DragAndDropContainer
{
public:
    // Looks the theme up on each paint, so a default changed in the middle of a test shows in the
    // next picture.
    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getNowPlayingBackgroundColour()); }
};

class TransportPanelTest : public ::testing::Test
{
protected:
    // The list comes before the panel, which takes a reference to it. The window goes on the
    // desktop with the panel already inside, and the library is announced last, before a pump
    // settles the result.
    TransportPanelTest()
    {
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // Unlike a core view built without a command manager, this one gets the fixture's, which
        // is how the panel's commands and keys can be reached through it. The factory hands out
        // the fixture's core.
        coreView = std::make_unique<CoreView>(
            &commands, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                              ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider>,
                              ReferenceCountedObjectPtr<IAudioMixer>) { return ReferenceCountedObjectPtr<IOVCore>(core.get()); });
        list = std::make_unique<NowPlayingPlaylist>(*coreView);
        bar = std::make_unique<TransportPanel>(*coreView, *list);
        window.addAndMakeVisible(*bar);
        // The layout test calculates with this width of 346, so changing it moves the expected
        // button positions.
        window.setBounds(50, 50, 346, 238);
        bar->setBounds(window.getLocalBounds());
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        // Sends key presses that reach the window on to the command manager's mappings.
        window.addKeyListener(commands.getKeyMappings());
        bar->onCoreLibraryLoaded(library);
        pump();
    }
    // Closes the panel first, then flushes what is still queued while the core view exists, and
    // clears the default look and feel before the theme member is destroyed.
    ~TransportPanelTest() override
    {
        close();
        coreView->flush();
        coreView.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
    }

    // May run twice: a test can close early and the destructor calls it again, which the null
    // check turns into nothing. The panel goes before the list it refers to.
    void close()
    {
        if (bar == nullptr)
            return;
        bar->aboutToClose();
        bar.reset();
        list.reset();
    }

    void pump()
    {
        // Repeats flush and dispatch because a call delivered in one round may queue work for the
        // next.
        for (int i = 0; i < 5; ++i)
        {
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
    }

    PostingTransport& transport() { return *core->transport; }

    // Asks the panel itself and not the command manager, so a changed flag is visible without a
    // pump.
    juce::ApplicationCommandInfo info(juce::CommandID id)
    {
        juce::ApplicationCommandInfo result(id);
        bar->getCommandInfo(id, result);
        return result;
    }

    bool enabled(juce::CommandID id) { return (info(id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }

    // The count lives in the radio itself, so wrapping the raw pointer again keeps it alive after
    // the local pointer is gone.
    ReferenceCountedObjectPtr<OVTrackSource> station(const std::string& name)
    {
        auto radio = Radio::New();
        radio->setName(name);
        return ReferenceCountedObjectPtr<OVTrackSource>(radio.get());
    }

    // Gives the calls recorded from this index on, leaving out the listener registrations made
    // during setup. The index is held to the size, so one past the end gives an empty list.
    std::vector<std::string> callsAfter(size_t from)
    {
        const auto all = transport().calls.snapshot();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }

    TempHome home;
    OVLookAndFeel theme;
    // Declared before the window, which listens with this manager's key mappings, so the window is
    // destroyed first.
    juce::ApplicationCommandManager commands;
    ReferenceCountedObjectPtr<PlaybackCore> core { new PlaybackCore() };
    ReferenceCountedObjectPtr<ILibrary> library { new NullLibrary() };
    std::unique_ptr<CoreView> coreView;
    BarWindow window;
    std::unique_ptr<NowPlayingPlaylist> list;
    std::unique_ptr<TransportPanel> bar;
};

// Checks the command list, the names and the default keys as one contract between the panel and
// the command manager.
TEST_F(TransportPanelTest, ListsTheFifteenCommandsInOrderWithTheirNamesAndKeys)
{
    juce::Array<juce::CommandID> ids;
    bar->getAllCommands(ids);
    // Written as numbers, so a changed constant fails here. The order isn't numeric: 0x202035
    // comes second and 0x202130 sits between 0x202060 and 0x202070.
    EXPECT_EQ(std::vector<juce::CommandID>(ids.begin(), ids.end()),
              (std::vector<juce::CommandID> { 0x202000, 0x202035, 0x202010, 0x202020, 0x202030, 0x202040, 0x202050,
                                              0x202060, 0x202130, 0x202070, 0x202080, 0x202090, 0x202100, 0x202110,
                                              0x202120 }));
    for (const auto id : ids)
    {
        const auto command = info(id);
        EXPECT_EQ(command.categoryName, "General");
        EXPECT_NE(command.flags & juce::ApplicationCommandInfo::dontTriggerVisualFeedback, 0);
    }
    EXPECT_EQ(info(Cmd::playPause).shortName, "Play");
    EXPECT_TRUE(bar->stopButton.getTooltip().startsWith("Stop playback and recording"));
    // With a source and a play report delivered, the same command changes its name from Play to
    // Pause and the button changes its shape with it.
    transport().reportSource(station("Alpha FM"), nullptr);
    transport().reportPlay(true);
    pump();
    EXPECT_EQ(info(Cmd::playPause).shortName, "Pause");
    EXPECT_TRUE(bar->getPlayShapeIsPause());
    EXPECT_EQ(info(Cmd::stop).shortName, Resources::JuceTranslate("Stop Menu"));
    EXPECT_EQ(info(Cmd::mediumJumpBackward).shortName, "Medium Jump Backwards");

    const auto cmd = juce::ModifierKeys::commandModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // The comparison is exact, in number and order of keys: play has two, and the jump to live
    // must have none. The command modifier is the Command key on macOS and Ctrl elsewhere.
    const std::vector<std::pair<juce::CommandID, std::vector<juce::KeyPress>>> keys {
        { Cmd::playPause, { juce::KeyPress(juce::KeyPress::spaceKey), juce::KeyPress(juce::KeyPress::playKey) } },
        { Cmd::record, { juce::KeyPress('r', cmd, 0) } },
        { Cmd::stop, { juce::KeyPress('.', cmd, 0) } },
        { Cmd::nextTrack, { juce::KeyPress(juce::KeyPress::rightKey, cmd, 0) } },
        { Cmd::previousTrack, { juce::KeyPress(juce::KeyPress::leftKey, cmd, 0) } },
        { Cmd::showCurrentTrack, { juce::KeyPress('l', cmd | shift, 0) } },
        { Cmd::volumeUp, { juce::KeyPress(juce::KeyPress::upKey, cmd, 0) } },
        { Cmd::volumeDown, { juce::KeyPress(juce::KeyPress::downKey, cmd, 0) } },
        { Cmd::shortJumpForward, { juce::KeyPress(juce::KeyPress::rightKey, alt | shift, 0) } },
        { Cmd::shortJumpBackward, { juce::KeyPress(juce::KeyPress::leftKey, alt | shift, 0) } },
        { Cmd::mediumJumpForward, { juce::KeyPress(juce::KeyPress::rightKey, alt, 0) } },
        { Cmd::mediumJumpBackward, { juce::KeyPress(juce::KeyPress::leftKey, alt, 0) } },
        { Cmd::bigJumpForward, { juce::KeyPress(juce::KeyPress::rightKey, cmd | alt, 0) } },
        { Cmd::bigJumpBackward, { juce::KeyPress(juce::KeyPress::leftKey, cmd | alt, 0) } },
        { Cmd::jumpToLive, {} },
    };
    for (const auto& [id, presses] : keys)
    {
        // Read from the manager and not from the panel, which shows that the commands were
        // registered with it.
        const auto assigned = commands.getKeyMappings()->getKeyPressesAssignedToCommand(id);
        EXPECT_EQ(std::vector<juce::KeyPress>(assigned.begin(), assigned.end()), presses) << std::hex << id;
    }
}

// The description follows the split flag while idle, and the recording and paused flags once
// recording runs.
TEST_F(TransportPanelTest, TheRecordCommandDescribesWhatItWouldDo)
{
    transport().reportSource(station("Alpha FM"), nullptr);
    transport().flags.station = true;
    transport().flags.split = true;
    transport().reportStreamingState();
    pump();
    EXPECT_EQ(bar->recordShape, 0);
    EXPECT_EQ(info(Cmd::record).shortName, "Record");
    EXPECT_EQ(info(Cmd::record).description, "Start recording into separate tracks");
    transport().flags.split = false;
    transport().reportStreamingState();
    pump();
    EXPECT_EQ(info(Cmd::record).description, "Start recording continuously");

    // No report or pump from here on: name and description are worked out from the flags each time
    // they are asked for.
    transport().flags.recording = true;
    EXPECT_EQ(info(Cmd::record).shortName, "Stop recording");
    EXPECT_EQ(info(Cmd::record).description, "Stop recording");
    transport().flags.paused = true;
    transport().flags.state = IStreamManager::Paused;
    std::string title, text;
    // Fetches the text of the paused state to build the expected description: the stop text, a
    // blank line, then the translated state text. An empty text would leave nothing after the
    // blank line to compare, hence the assertion.
    IStreamManager::getInfoForState(IStreamManager::Paused, false, false, false, title, text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(info(Cmd::record).description.toStdString(), "Stop recording\n\n" + Resources::Translate(text));
}

TEST_F(TransportPanelTest, EnabledFlagsFollowTheTransportAndTheBoundButtonsFollowThem)
{
    // Pointers to members pair each command with the one flag that decides whether it is enabled,
    // so a single loop covers them.
    const std::vector<std::pair<juce::CommandID, bool PostingTransport::Flags::*>> conditions {
        { Cmd::stop, &PostingTransport::Flags::canStop },
        { Cmd::nextTrack, &PostingTransport::Flags::canPlayNext },
        { Cmd::previousTrack, &PostingTransport::Flags::canPlayPrevious },
        { Cmd::record, &PostingTransport::Flags::canToggleRecording },
        { Cmd::jumpToLive, &PostingTransport::Flags::canJumpToLive },
    };
    for (const auto& [id, flag] : conditions)
    {
        // Both values are tried, so a command stuck at either one fails.
        transport().flags.*flag = false;
        EXPECT_FALSE(enabled(id)) << std::hex << id;
        transport().flags.*flag = true;
        EXPECT_TRUE(enabled(id)) << std::hex << id;
    }
    for (const auto id : { Cmd::playPause, Cmd::showCurrentTrack, Cmd::volumeUp, Cmd::shortJumpForward })
        EXPECT_TRUE(enabled(id));

    // Clears what the loop left switched on. The buttons hear of a change through the command
    // manager, whose notice arrives with the pump, so setting a flag alone doesn't move them.
    transport().flags = {};
    commands.commandStatusChanged();
    pump();
    EXPECT_FALSE(bar->stopButton.isEnabled());
    EXPECT_FALSE(bar->nextButton.isEnabled());
    transport().flags.canStop = true;
    transport().flags.canPlayNext = true;
    commands.commandStatusChanged();
    pump();
    EXPECT_TRUE(bar->stopButton.isEnabled());
    EXPECT_TRUE(bar->nextButton.isEnabled());
    // Its own flag is still off, which shows that the buttons don't simply switch together.
    EXPECT_FALSE(bar->previousButton.isEnabled());
}

TEST_F(TransportPanelTest, PerformsVolumeJumpsAndPlaybackAndAnswersOnlyItsOwnIds)
{
    // The short jump takes its length from the options, so 7 has to come back as jump(7) and
    // jump(-7); the medium and big jumps give 30 and -120.
    Options::ShortTrackJumpLength(7);
    transport().flags.canPlayNext = true;
    const size_t before = transport().calls.snapshot().size();
    // The false argument makes each command run inside the call, so the record is complete without
    // a pump.
    for (const auto id : { Cmd::shortJumpForward, Cmd::shortJumpBackward, Cmd::mediumJumpForward, Cmd::bigJumpBackward,
                           Cmd::playPause, Cmd::nextTrack })
        EXPECT_TRUE(commands.invokeDirectly(id, false)) << std::hex << id;
    EXPECT_EQ(callsAfter(before), (std::vector<std::string> { "jump(7)", "jump(-7)", "jump(30)", "jump(-120)",
                                                               "togglePlay(false)", "playNext(false)" }));
    // At full volume a step up stays at 1.0, and a step down then takes 0.05 off, giving 0.95.
    bar->volume.setMasterVolume(1.0f);
    EXPECT_TRUE(commands.invokeDirectly(Cmd::volumeUp, false));
    EXPECT_FLOAT_EQ(bar->volume.getMasterVolume(), 1.0f);
    EXPECT_TRUE(commands.invokeDirectly(Cmd::volumeDown, false));
    EXPECT_NEAR(bar->volume.getMasterVolume(), 0.95f, 1e-5);

    const size_t beforeShow = transport().calls.snapshot().size();
    // Counts as handled although it asks nothing of the transport.
    juce::ApplicationCommandTarget::InvocationInfo show(Cmd::showCurrentTrack);
    EXPECT_TRUE(bar->perform(show));
    EXPECT_EQ(transport().calls.snapshot().size(), beforeShow);
    // An id outside the panel's list has to be answered with false and not swallowed.
    EXPECT_FALSE(bar->perform(juce::ApplicationCommandTarget::InvocationInfo(0x209999)));
}

TEST_F(TransportPanelTest, SpaceOnTheWindowTogglesPlayButNotInTheSearchField)
{
    // Shares the window with the panel, as a neighbour that also wants the space key.
    NowPlayingPlaylistSearchPanel search(*coreView);
    window.addAndMakeVisible(search);
    search.setBounds(0, 160, 346, 75);
    const size_t before = transport().calls.snapshot().size();
    // Goes through the key mappings with the window as origin, the path a key takes when no child
    // has used it.
    EXPECT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &window));
    pump();
    EXPECT_EQ(callsAfter(before), std::vector<std::string> { "togglePlay(false)" });

    // A focused field takes the space as text: the window's key listeners never see it.
    search.getSearchField().grabKeyboardFocus();
    // This key press carries the character as well as the key code, which is what the field
    // inserts as text. Its true result marks the key as used, so play isn't toggled a second time.
    EXPECT_TRUE(search.getSearchField().keyPressed(juce::KeyPress(juce::KeyPress::spaceKey, 0, ' ')));
    pump();
    EXPECT_EQ(search.getSearchField().getText(), " ");
    EXPECT_EQ(callsAfter(before).size(), 1u);
    window.removeChildComponent(&search);
}

// Checks three kinds of source in turn: none, a station and a personal radio.
TEST_F(TransportPanelTest, ButtonsShowBySourceKindAndSpreadOverTheRow)
{
    const int width = bar->getWidth();
    transport().reportSource(nullptr, nullptr);
    pump();
    EXPECT_FALSE(bar->recordButton.isVisible());
    EXPECT_FALSE(bar->recordModeButton.isVisible());
    EXPECT_FALSE(bar->jumpToLiveButton.isVisible());
    EXPECT_FALSE(bar->addToPlaylistButton.isVisible());
    // Integer division: (346 - 164) / 4 is 45. The previous button then starts at 44 + 45 = 89,
    // and each later button starts 45 pixels after the right edge of the one before.
    const int gap = (width - 164) / 4;
    EXPECT_EQ(bar->trackActionButton.getX(), 20);
    EXPECT_EQ(bar->previousButton.getX(), 44 + gap);
    EXPECT_EQ(bar->playPauseButton.getX(), bar->previousButton.getRight() + gap);
    EXPECT_EQ(bar->nextButton.getX(), bar->playPauseButton.getRight() + gap);
    EXPECT_EQ(bar->stopButton.getX(), bar->nextButton.getRight() + gap);
    EXPECT_EQ(bar->seekBar.getBounds(), juce::Rectangle<int>(16, 106, width - 21, 30));
    EXPECT_EQ(bar->volume.getBounds(), juce::Rectangle<int>(21, 144 + 48, width - 21, 30));

    // The flag has to be set before the report, since the panel asks the transport what kind of
    // source it has when the report is delivered.
    transport().flags.station = true;
    transport().reportSource(station("Alpha FM"), nullptr);
    pump();
    EXPECT_TRUE(bar->recordButton.isVisible());
    EXPECT_TRUE(bar->recordModeButton.isVisible());
    EXPECT_TRUE(bar->jumpToLiveButton.isVisible());
    EXPECT_FALSE(bar->addToPlaylistButton.isVisible());
    EXPECT_EQ(bar->recordModeButton.getX(), bar->recordButton.getRight() + 4);

    // A personal radio keeps recording, but swaps the jump to live for adding to a playlist.
    transport().flags.station = false;
    transport().flags.personalRadio = true;
    transport().reportSource(station("Mix Radio"), nullptr);
    pump();
    EXPECT_TRUE(bar->recordButton.isVisible());
    EXPECT_FALSE(bar->jumpToLiveButton.isVisible());
    EXPECT_TRUE(bar->addToPlaylistButton.isVisible());
}

TEST_F(TransportPanelTest, TheRecordModeMenuOffersWhatTheSourceCanDo)
{
    // Turns a menu into comparable text: a dash for a separator, otherwise the item id, with "off"
    // added when the item is disabled.
    const auto itemsOf = [](const juce::PopupMenu& menu)
    {
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.push_back(it.getItem().isSeparator ? "-"
                                                     : std::to_string(it.getItem().itemID) +
                                                           (it.getItem().isEnabled ? "" : " off"));
        return items;
    };
    transport().flags.station = true;
    transport().reportSource(station("Alpha FM"), nullptr);
    pump();
    // While nothing is being recorded, only item 5 is disabled.
    EXPECT_EQ(itemsOf(bar->createRecordModeMenu()),
              (std::vector<std::string> { "1", "2", "-", "3", "4", "-", "5 off" }));
    // No pump is needed, because the menu is built from the current flags on every call. Recording
    // in split mode turns item 1 off and item 5 on.
    transport().flags.recording = transport().flags.split = true;
    EXPECT_EQ(itemsOf(bar->createRecordModeMenu()),
              (std::vector<std::string> { "1 off", "2", "-", "3", "4", "-", "5" }));
    // Background recording disables item 3 as well and leaves the others as they were.
    transport().flags.background = true;
    EXPECT_EQ(itemsOf(bar->createRecordModeMenu()),
              (std::vector<std::string> { "1 off", "2", "-", "3 off", "4", "-", "5" }));
    transport().flags = {};
    transport().flags.personalRadio = true;
    // Without the station flag items 2 and 4 are gone altogether, not merely disabled.
    EXPECT_EQ(itemsOf(bar->createRecordModeMenu()), (std::vector<std::string> { "1", "3", "-", "5 off" }));

    transport().flags.station = true;
    transport().flags.live = true;
    const size_t before = transport().calls.snapshot().size();
    // While live, the source is set again without a reference and with -1 as the position. Off
    // live, mode 1 hands over the current reference and a real position instead.
    bar->performRecordMode(2);
    transport().flags.live = false;
    transport().currentRef = ReferenceCountedObjectPtr<ITrackRef>(new TracklessRef());
    bar->performRecordMode(1);
    bar->performRecordMode(4);
    bar->performRecordMode(5);
    // JUCE menus give 0 when dismissed without a choice, so this must add no call.
    bar->performRecordMode(0);
    EXPECT_EQ(callsAfter(before),
              (std::vector<std::string> { "setCurrentTrackSource(Alpha FM, no ref, -1, 1000)",
                                          "setCurrentTrackSource(Alpha FM, ref, 4242, 1001)",
                                          "startRecordingTrackSources(1, 01)", "stopRecordingTrackSources(1, 0)" }));
}

TEST_F(TransportPanelTest, ADroppedReferencePlaysUnlessItIsTheOneShown)
{
    const ReferenceCountedObjectPtr<ITrackRef> shown(new TracklessRef());
    const ReferenceCountedObjectPtr<ITrackRef> first(new TracklessRef());
    const ReferenceCountedObjectPtr<ITrackRef> last(new TracklessRef());
    transport().reportCurrentTrackRef(shown);
    pump();
    // Imitates a drop on the tile without a real drag. The tile has to show interest whatever the
    // list holds, so the choice of what to play falls in itemDropped.
    const auto dropOf = [&](std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
    {
        auto* data = new juce::DragAndDropData();
        data->add(refs);
        const juce::DragAndDropTarget::SourceDetails details(juce::var(data), &window, { 20, 20 });
        EXPECT_TRUE(bar->currentTrack.isInterestedInDragSource(details));
        bar->currentTrack.itemDropped(details);
    };
    // Of several references the last one plays. Dropping the one already shown, or an empty list,
    // does nothing, which leaves one call from three drops.
    dropOf({ first, last });
    dropOf({ shown });
    dropOf({});
    ASSERT_EQ(transport().trackRefCalls.size(), 1u);
    const auto& call = transport().trackRefCalls[0];
    EXPECT_EQ(call.ref, last);
    // A drop starts playback with half a second of fade in, no fade out and no start frame of its
    // own, which -1 expresses.
    EXPECT_EQ(call.fadeIn, 0.5f);
    EXPECT_EQ(call.fadeOut, 0.0f);
    EXPECT_TRUE(call.play);
    EXPECT_EQ(call.frame, -1);
    EXPECT_FALSE(call.atEnd);
}

// Commands queued while the program shuts down must find no bar that is gone.
TEST_F(TransportPanelTest, AClosedBarLeavesTheCommandChain)
{
    EXPECT_EQ(commands.getFirstCommandTarget(0), bar.get());
    EXPECT_EQ(coreView->transportPanelCommandTarget, bar.get());
    // The bar and its seek bar each take the transport once.
    EXPECT_EQ(core->transportHandOuts, 2);
    // Announcing a library again, whether the same or another, must not register the listeners a
    // second time.
    bar->onCoreLibraryLoaded(library);
    bar->onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary>(new NullLibrary()));
    EXPECT_EQ(core->transportHandOuts, 2);
    close();
    // Both ways to the panel have to be cleared, the manager's first target and the core view's
    // pointer, since either would dangle after the close.
    EXPECT_EQ(commands.getFirstCommandTarget(0), nullptr);
    EXPECT_EQ(coreView->transportPanelCommandTarget, nullptr);
    // Without a target the command is reported as not performed.
    EXPECT_FALSE(commands.invokeDirectly(Cmd::playPause, false));
    const auto calls = transport().calls.snapshot();
    // The panel and its seek bar each registered once, and each has to leave once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "addTransportListener"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "removeTransportListener"), 2);
}

} // namespace
} // namespace oc::test

namespace oc::test
{
namespace
{

// Ends the alert that is modal now, once there is one, noting its buttons.
class AlertCloser : private juce::Timer
{
public:
    // Create it before the call that opens the alert: that call returns only when the alert has
    // ended, so the timer must already be running.
    AlertCloser() { startTimer(20); }
    std::vector<juce::String> buttons;
    juce::String title;
    int seen = 0;

private:
    void timerCallback() override
    {
        // Index 0 is the front modal component. With none, or one of another kind, the cast gives
        // null and the timer tries again 20 ms later.
        auto* alert = dynamic_cast<juce::AlertWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
        if (alert == nullptr)
            return;
        // Stopped before anything else, so one closer ends one alert and seen never passes 1.
        stopTimer();
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child))
                buttons.push_back(button->getButtonText());
        // JUCE uses an alert's title as its component name. Title and buttons are read before the
        // modal state ends, since the alert may be deleted after that.
        title = alert->getName();
        ++seen;
        alert->exitModalState(0);
    }
};

// Follows one tile from a live track still being written, through finished media and leaving live,
// to its picture in both themes and with album art switched off.
TEST_F(TransportPanelTest, ALiveTileHidesTheStationAndOffersNothingUntilTheMediaIsWritten)
{
    auto track = ReferenceCountedObjectPtr<Track>(new Track());
    track->setTitle("On Air");
    // New media counts as unfinished until the writing flag is set further down, which is what
    // keeps the tile incomplete at first.
    auto media = TrackMedia::New(0, nullptr, "Live FM", "", "", "audio/mpeg");
    media->setTrack(track.get());
    const ReferenceCountedObjectPtr<ITrackRef> ref(new TrackRef(nullptr, track, media));
    transport().flags.station = true;
    transport().flags.live = true;
    transport().flags.canShowTrackActions = true;
    transport().reportSource(station("Live FM"), ref);
    transport().reportCurrentTrackRef(ref);
    pump();
    auto& tile = bar->currentTrack;
    EXPECT_EQ(tile.titleButton.getButtonText(), "On Air");
    EXPECT_FALSE(tile.stationLabel.isVisible());
    const int h1 = static_cast<int>(std::ceil(tile.titleButton.getFont().getHeight()));
    const int h2 = static_cast<int>(std::ceil(tile.artistLabel.getFont().getHeight()));
    // Title and artist are centred as two rows in 90 pixels. With heights of 20 and 16, say, the
    // title starts at (90 - 36) / 2 = 27.
    EXPECT_EQ(tile.titleButton.getY(), (90 - h1 - h2) / 2);
    EXPECT_FALSE(tile.trackComplete);
    // A simulated hover, which would normally bring up the action button. It stays hidden although
    // the transport allows track actions, because the track isn't complete.
    tile.onMouseEnterGroup(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                            0.0f, 0.0f, 0.0f, &tile, &tile, juce::Time::getCurrentTime(), {},
                                            juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE(tile.actionButton.isVisible());

    media->setWritingHasFinished(true);
    // Setting the flag on the media tells the tile nothing; the update passed through the panel
    // does.
    bar->onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia>(media.get()));
    EXPECT_TRUE(tile.trackComplete);
    tile.onMouseEnterGroup(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                            0.0f, 0.0f, 0.0f, &tile, &tile, juce::Time::getCurrentTime(), {},
                                            juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(tile.actionButton.isVisible());

    transport().flags.live = false;
    // Reads the changed live flag directly, without a report. The station adds a third row, so
    // with the same sample heights the title moves up to (90 - 52) / 2 = 19.
    bar->updateView();
    EXPECT_TRUE(tile.stationLabel.isVisible());
    EXPECT_EQ(tile.titleButton.getY(), (90 - h1 - 2 * h2) / 2);
    EXPECT_EQ(tile.titleButton.getX(), 113);
    // Without album art the tile shows the placeholder drawing on a shade just off the background, in both
    // themes, never a solid box.
    OVLookAndFeelLight light;
    // Looks for both placeholder colours in the rendered picture, so a tile filled with a single
    // colour fails. The saved images are for looking at and aren't compared.
    for (OVLookAndFeelBase* shown : { static_cast<OVLookAndFeelBase*>(&theme), static_cast<OVLookAndFeelBase*>(&light) })
    {
        juce::LookAndFeel::setDefaultLookAndFeel(shown);
        pump();
        ASSERT_TRUE(tile.placeholder.isVisible());
        const juce::Image picture = renderComponent(tile.placeholder);
        EXPECT_TRUE(hasPixelNear(picture, shown->getPlaceholderBackgroundColor()));
        EXPECT_TRUE(hasPixelNear(picture, shown->getPlaceholderStrokeColor()));
        savePng(renderComponent(window), shown == &light ? "transport-tile-placeholder-light.png"
                                                         : "transport-tile-placeholder-dark.png");
    }
    // The light theme is local to this test, so the default has to return to the fixture's theme
    // before it goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    pump();
    // The option alone changes nothing on screen until the panel is told. The text then takes over
    // the picture's place, moving from 113 to 15.
    Options::ShowAlbumArtInNowPlaying(false);
    bar->onOptionsChanged();
    EXPECT_FALSE(tile.placeholder.isVisible());
    EXPECT_FALSE(tile.albumArt.isVisible());
    EXPECT_EQ(tile.titleButton.getX(), 15);
}

TEST_F(TransportPanelTest, TransportInformationShowsOneAlertWithOk)
{
    // Has to exist before the next line, which blocks until the alert is closed. That is why the
    // results can be checked straight afterwards without a pump.
    AlertCloser closer;
    bar->onTransportShowInfo("Stream", "The stream is gone");
    EXPECT_EQ(closer.seen, 1);
    EXPECT_EQ(closer.buttons, std::vector<juce::String> { "OK" });
    EXPECT_EQ(closer.title, "Stream");
}

} // namespace
} // namespace oc::test
