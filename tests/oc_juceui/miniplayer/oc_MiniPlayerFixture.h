#pragma once

// The mini player among real parts: the real engine root on a temporary library, the transport on the
// virtual output, a playlist of recordings made by ffmpeg, and the panel in a 320 x 480 window in the
// popup's theme.
#include "../general/oc_UiTestImages.h"
#include "../nowplaying/oc_RecordingsFixture.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerPanel.h"
#include "oc_juceui/miniplayer/oc_MiniTrackListEntry.h"

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

// The main window's commands the panel's buttons trigger, noted as they are performed.
class WindowCommands : public juce::ApplicationCommandTarget
{
public:
    explicit WindowCommands(juce::ApplicationCommandTarget* next) : nextTarget(next) {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nextTarget; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        commands.add(AppCommands::showWindow);
        commands.add(juce::StandardApplicationCommandIDs::quit);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Window " + juce::String::toHexString(id), {}, "General", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        performed.push_back(info.commandID);
        return true;
    }
    std::vector<int> performed;

private:
    juce::ApplicationCommandTarget* nextTarget;
};

class MiniPlayerFixture : public RecordingsFixture
{
protected:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    MiniPlayerFixture()
    {
        commands.registerAllCommandsForTarget(&windowCommands);
        commands.setFirstCommandTarget(&windowCommands);
        station = homepageStation("Mini FM", "");
        stationList = listOf(station);
    }

    ~MiniPlayerFixture() override
    {
        closePanel();
        if (auto* t = core().getTransport())
            t->stop();
        pumpBriefly();
    }

    void openPanel()
    {
        panel = std::make_unique<MiniPlayerPanel>(*coreView, nullptr);
        panel->setLookAndFeel(&miniTheme);
        panel->setBounds(0, 0, 320, 480);
        host.addAndMakeVisible(*panel);
        host.setBounds(60, 60, 320, 480);
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
        ASSERT_TRUE(pumpUntil([&] { return panel->getTrackView() != nullptr; }));
        pumpBriefly();
    }

    void closePanel()
    {
        if (panel == nullptr)
            return;
        panel->aboutToClose();
        panel.reset();
        coreView->flush();
    }

    // A playlist of that many fresh recordings of the station.
    ReferenceCountedObjectPtr<OVTrackSource> makePlaylist(const std::string& name, int tracks)
    {
        const int32_t first = stationList->getCount();
        for (int i = 0; i < tracks; ++i)
            record(station, stationList, "Band", name + " " + std::to_string(i + 1), 0.4);
        const Refs all = refsOf(stationList);
        const Refs refs(all.begin() + first, all.end());
        const size_t before = addedData.added.size();
        library->addPlaylist(nullptr, nullptr, false, name, refs, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return ReferenceCountedObjectPtr<OVTrackSource>(
            dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
    }

    // Starts the source as a row of the selection list does, and waits for the panel to show it.
    void play(const ReferenceCountedObjectPtr<OVTrackSource>& source, int rows)
    {
        // The virtual output runs once started, so that the mixer reports what plays.
        transport().startAudioDevice();
        transport().setCurrentTrackSource(source, nullptr, -1, true);
        ASSERT_TRUE(pumpUntil([&] {
            return panel->caption.getButtonText() == juce::String(source->getName()) &&
                   panel->trackList.getNumRows() == rows;
        }));
    }

    MiniTrackListEntry* entry(int row) { return rowOf<MiniTrackListEntry>(panel->trackList, row); }

    MiniPlayerLookAndFeelDark miniTheme;
    WindowCommands windowCommands { &commandTarget };
    juce::Component host;
    std::unique_ptr<MiniPlayerPanel> panel;
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> stationList;
};

} // namespace oc::test
