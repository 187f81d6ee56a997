#include "../nowplaying/oc_PlaybackDoubles.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"
#include "oc_juceui/miniplayer/oc_MiniTransport.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_ModalAnswerer.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace Cmd = ShellCommands;

// Stands in for the transport bar: owns the five commands the mini transport triggers and notes each one.
class BarCommands : public juce::ApplicationCommandTarget
{
public:
    // Returning null ends the search for a handler here, so a command this target does not list
    // stays unhandled.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray({ Cmd::record, Cmd::previousTrack, Cmd::nextTrack, Cmd::stop, Cmd::jumpToLive });
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // The flags value 0 leaves the command enabled, so a button bound to it can be clicked.
        // The description "Does ..." differs from the short name "Command ...", which lets a test
        // tell which of the two a tooltip was made from.
        info.setInfo("Command " + juce::String::toHexString(id), "Does " + juce::String::toHexString(id), "General", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        // Repeats are kept as well, so comparing the whole vector shows that a click ran one
        // command exactly once.
        performed.push_back(info.commandID);
        return true;
    }
    std::vector<int> performed;
};

class MiniTransportTest : public ::testing::Test
{
protected:
    // The order matters: the options need the temporary home, the look and feel must be in place
    // before components are made, and the commands must be registered before the control that
    // triggers them is built. The library is handed over by calling the notice method directly,
    // since no real core is there to load one.
    MiniTransportTest()
    {
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        commands.registerAllCommandsForTarget(&barCommands);
        commands.setFirstCommandTarget(&barCommands);
        // The factory ignores the queue, pool, providers and mixer it is offered and returns the
        // fixture's own core. The control and the test therefore work on the same transport
        // object.
        coreView = std::make_unique<CoreView>(
            &commands, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                              ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider>,
                              ReferenceCountedObjectPtr<IAudioMixer>) { return ReferenceCountedObjectPtr<IOVCore>(core.get()); });
        mini = std::make_unique<MiniTransport>(*coreView);
        window.addAndMakeVisible(*mini);
        window.setBounds(50, 50, 320, 127);
        mini->setBounds(window.getLocalBounds());
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        controls().onCoreLibraryLoaded(library);
        pump();
    }
    // The control is closed and destroyed while the core view still exists, and the flush then
    // clears what it left in the queue. The default look and feel is reset here because it points
    // at the member theme, which is destroyed right after this body.
    ~MiniTransportTest() override
    {
        if (mini != nullptr)
            mini->aboutToClose();
        mini.reset();
        coreView->flush();
        coreView.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
    }

    // Five rounds of flushing and 10 ms of message dispatch take about 50 ms. Several rounds are
    // needed because one step can post the next: triggerClick() posts a message, and handling it
    // may queue a command or another notice that a single round would miss.
    void pump()
    {
        for (int i = 0; i < 5; ++i)
        {
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
    }

    MiniTransportComponent& controls() { return mini->getComponent(); }
    PostingTransport& transport() { return *core->transport; }

    static ReferenceCountedObjectPtr<OVTrackSource> station(const std::string& name)
    {
        auto radio = Radio::New();
        radio->setName(name);
        return ReferenceCountedObjectPtr<OVTrackSource>(radio.get());
    }

    // A playing reference of a track "title - artist".
    static ReferenceCountedObjectPtr<ITrackRef> playingRef(const std::string& title, const std::string& artist)
    {
        // The reference and its media share this one track, so title and artist read the same by
        // either way. The media belongs to no station object and carries just a station name.
        auto track = ReferenceCountedObjectPtr<Track>(new Track());
        track->setTitle(title);
        auto performer = ReferenceCountedObjectPtr<Artist>(new Artist());
        performer->Name(artist);
        track->setArtist(performer);
        auto media = TrackMedia::New(0, nullptr, "Live FM", "", "", "audio/mpeg");
        media->setTrack(track.get());
        return ReferenceCountedObjectPtr<ITrackRef>(new TrackRef(nullptr, track, media));
    }

    TempHome home;
    MiniPlayerLookAndFeelDark theme;
    juce::ApplicationCommandManager commands;
    BarCommands barCommands;
    ReferenceCountedObjectPtr<PlaybackCore> core { new PlaybackCore() };
    ReferenceCountedObjectPtr<ILibrary> library { new NullLibrary() };
    std::unique_ptr<CoreView> coreView;
    juce::Component window;
    std::unique_ptr<MiniTransport> mini;
};

TEST_F(MiniTransportTest, TheButtonRowIsSpacedByWhatTheSourceShows)
{
    // Expected values for one kind of source. An x position of -1 marks a button that is hidden in
    // that case and whose place is not compared.
    struct LayoutCase
    {
        const char* what;
        bool station, personalRadio;
        bool record, jumpToLive;
        int search, record_, recordMode, previous;
    };
    const LayoutCase cases[] = {
        // k = -1: gap (320 - 108 - 48) / 6 = 27.
        { "playlist", false, false, false, false, 6, -1, -1, 2 * 27 + 42 },
        // k = 1: gap (320 - 144 - 80) / 8 = 12; previous after record, its mode button and the gap.
        { "station", true, false, true, true, 6, 66, 88, 66 + 18 + 12 + 16 },
        // k = -1 with the mode button: gap (320 - 108 - 80) / 6 = 22, the row starts at gap + 24.
        { "personal radio", false, true, true, false, 6, 46, 68, 46 + 18 + 22 + 16 },
    };
    for (const auto& c : cases)
    {
        // Starting from cleared flags keeps one case from leaking into the next. The reported
        // source is a radio object in all three cases, even for "playlist", so the expected layout
        // depends on the flags and not on the type of the source.
        transport().flags = {};
        transport().flags.station = c.station;
        transport().flags.personalRadio = c.personalRadio;
        transport().reportSource(station(c.what), nullptr);
        pump();
        auto& m = controls();
        EXPECT_EQ(m.recordButton.isVisible(), c.record) << c.what;
        EXPECT_EQ(m.recordModeButton.isVisible(), c.record) << c.what;
        EXPECT_EQ(m.jumpToLiveButton.isVisible(), c.jumpToLive) << c.what;
        EXPECT_EQ(m.searchButton.getBounds(), juce::Rectangle<int>(c.search, 9 + 36 + 9, 18, 18)) << c.what;
        // With a station the record button spans x 66 to 84, the mode button follows 4 pixels
        // later at 88 and ends at 100, and a gap of 12 puts the previous button at 112.
        if (c.record)
        {
            EXPECT_EQ(m.recordButton.getX(), c.record_) << c.what;
            EXPECT_EQ(m.recordModeButton.getBounds(), juce::Rectangle<int>(c.recordMode, 54, 12, 18)) << c.what;
        }
        EXPECT_EQ(m.previousButton.getX(), c.previous) << c.what;
        EXPECT_EQ(m.seekBar.getBounds(), juce::Rectangle<int>(3, 9, 320 - 8, 30)) << c.what;
        // Play/pause sits one gap after the 18 pixel wide previous button: 96 + 18 + 27 = 141 for
        // the playlist, 112 + 18 + 12 = 142 for the station and 102 + 18 + 22 = 142 for personal
        // radio.
        EXPECT_EQ(m.playPauseButton.getBounds(), juce::Rectangle<int>(c.previous + 18 + (c.station ? 12 : c.personalRadio ? 22 : 27), 45, 36, 36)) << c.what;
        EXPECT_EQ(m.volume.getBounds(), juce::Rectangle<int>(8, 45 + 42, 312, 30)) << c.what;
    }
}

TEST_F(MiniTransportTest, ALiveStationShowsItsTitleInPlaceOfTheSeekBarAndTheBufferReplaySwapsThemBack)
{
    auto& m = controls();
    EXPECT_TRUE(m.seekBar.isVisible());
    EXPECT_FALSE(m.liveTitle.isVisible());
    EXPECT_FALSE(m.jumpToLiveButton.isVisible());

    transport().flags.station = true;
    transport().flags.live = true;
    const auto ref = playingRef("On Air", "Host");
    transport().reportSource(station("Live FM"), ref);
    pump();
    EXPECT_TRUE(m.liveTitle.isVisible());
    EXPECT_EQ(m.liveTitle.getText(), "On Air - Host");
    EXPECT_FALSE(m.seekBar.isVisible());
    // The title is one text line high, so the row below it moves with the font. A line height of
    // 16 would put the play button at y 43, compared with 45 under the seek bar.
    const int h = static_cast<int>(std::ceil(m.liveTitle.getFont().getHeight()));
    EXPECT_EQ(m.liveTitle.getBounds(), juce::Rectangle<int>(6, 13, 308, h));
    EXPECT_EQ(m.playPauseButton.getY(), h + 27);

    // Just the track reference is reported this time, with no source in the notice. The control
    // has to look at the live flag again on that notice too, or the title would stay in place of
    // the seek bar.
    transport().flags.live = false;
    transport().reportCurrentTrackRef(ref);
    pump();
    EXPECT_FALSE(m.liveTitle.isVisible());
    EXPECT_TRUE(m.seekBar.isVisible());
    EXPECT_EQ(m.playPauseButton.getY(), 9 + 36);
}

TEST_F(MiniTransportTest, PlayPauseTogglesWithoutKeepingTheStreamAndShowsPlayWhileNoSourceIsSet)
{
    auto& m = controls();
    EXPECT_FALSE(m.getPlayShapeIsPause());
    // Playing is reported while no source is set, so the shape has to stay on play.
    transport().reportPlay(true);
    pump();
    EXPECT_FALSE(m.getPlayShapeIsPause());
    EXPECT_EQ(m.playPauseButton.button.getTooltip(), "Play");

    // No second play notice is sent here. The state reported before the source existed has to take
    // effect once the source arrives.
    transport().reportSource(station("Alpha FM"), nullptr);
    pump();
    EXPECT_TRUE(m.getPlayShapeIsPause());
    EXPECT_EQ(m.playPauseButton.button.getTooltip(), "Pause");
    transport().reportPlay(false);
    pump();
    EXPECT_FALSE(m.getPlayShapeIsPause());

    // Setting up the control already records calls, so the test compares with the count before the
    // click. Exactly one more entry proves that the click toggled once and did nothing else on the
    // transport.
    const size_t before = transport().calls.snapshot().size();
    m.playPauseButton.button.triggerClick();
    pump();
    const auto calls = transport().calls.snapshot();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), "togglePlay(false)");
}

TEST_F(MiniTransportTest, TheOtherButtonsTriggerTheTransportBarsCommands)
{
    // The record and jump buttons are shown for a station, so the flag is set before they are
    // clicked.
    transport().flags.station = true;
    transport().reportSource(station("Alpha FM"), nullptr);
    pump();
    auto& m = controls();
    const std::pair<juce::Button*, int> cases[] = {
        { &m.recordButton, Cmd::record },   { &m.previousButton, Cmd::previousTrack },
        { &m.nextButton, Cmd::nextTrack },  { &m.stopButton, Cmd::stop },
        { &m.jumpToLiveButton, Cmd::jumpToLive },
    };
    for (const auto& [button, id] : cases)
    {
        // Clearing before the click ties the recorded ID to this button alone; a leftover entry
        // would fail the comparison with a one-element vector.
        barCommands.performed.clear();
        button->triggerClick();
        pump();
        EXPECT_EQ(barCommands.performed, std::vector<int> { id }) << button->getName();
    }
    EXPECT_EQ(m.previousButton.getTooltip(), "Previous Track");
    EXPECT_EQ(m.stopButton.getTooltip(), "Stop playback and recording");
    // The record and jump buttons describe themselves by their commands.
    EXPECT_EQ(m.recordButton.getTooltip(), "Does " + juce::String::toHexString(Cmd::record));
    EXPECT_EQ(m.syncButton.getTooltip(), "Show the currently playing track");
    EXPECT_EQ(m.searchButton.getTooltip(), "Search for tracks");
}

TEST_F(MiniTransportTest, TheRecordModeMenuIsTheTransportBarsAndTransportNoticesOpenNoAlertHere)
{
    transport().flags.station = true;
    transport().reportSource(station("Alpha FM"), nullptr);
    pump();
    // A menu closes itself at once while no window of the process has the focus, which a loaded X server
    // hands over late.
    window.toFront(true);
    const auto focusDeadline = juce::Time::getMillisecondCounter() + 10000;
    // Pumping lets the focus change arrive. After ten seconds the test goes on regardless, so a
    // missing focus shows up as a failure further down and not as a hang.
    while (!juce::Process::isForegroundProcess() && juce::Time::getMillisecondCounter() < focusDeadline)
        pump();
    ModalAnswerer answerer;
    // The answer is set up before the click because the menu may open and wait for a choice as
    // soon as the click is handled.
    answerer.answerNext(3);
    const size_t before = transport().calls.snapshot().size();
    controls().recordModeButton.triggerClick();
    ASSERT_TRUE(answerer.waitForCount(1));
    pump();
    EXPECT_EQ(answerer.shown()[0].kind, "menu");
    const auto calls = transport().calls.snapshot();
    ASSERT_GT(calls.size(), before);
    // Answer 3 has to start recording for one source with both split and background on, which the
    // fake writes as "(1, 11)".
    EXPECT_EQ(calls.back(), "startRecordingTrackSources(1, 11)");

    // The notice is delivered by a direct call. The count staying at 1, for the menu, and the
    // absence of modal components show that no alert was opened.
    controls().onTransportShowInfo("Stream", "The stream is gone");
    pump();
    EXPECT_EQ(answerer.count(), 1u);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(MiniTransportTest, AfterCloseNoNoticeReachesItAndEveryRegistrationIsGone)
{
    auto& m = controls();
    EXPECT_TRUE(m.isCoreBound());
    EXPECT_TRUE(m.isTransportOpen());
    EXPECT_TRUE(m.isLibraryBound());
    transport().flags.station = true;
    transport().reportSource(station("Alpha FM"), nullptr);
    // No pump comes between the report and the close, so the notice may still be queued at this
    // point. The fixture's destructor calls aboutToClose() again, so closing twice has to work.
    mini->aboutToClose();
    EXPECT_FALSE(m.isCoreBound() || m.isTransportOpen() || m.isLibraryBound());
    // The queued notice was flushed away or delivered before the close; nothing after it arrives.
    const bool recordShown = m.recordButton.isVisible();
    transport().flags.station = false;
    transport().reportSource(station("Beta FM"), nullptr);
    pump();
    EXPECT_EQ(m.recordButton.isVisible(), recordShown);
    const auto calls = transport().calls.snapshot();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "removeTransportListener"), calls.end());
}

} // namespace
} // namespace oc::test
