#pragma once

// The trim editor among real parts: the engine root on a temporary library, tracks made by ffmpeg in a
// playlist, the main panel that hosts the editor, and the mixers on virtual devices.

#include "../library/oc_NavigationFixture.h"
#include "oc_WaveformTestKit.h"

#include "oc_core/audio/oc_Decoder.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/waveform/oc_BeginEndMarkerComponent.h"
#include "oc_juceui/waveform/oc_DraggableWaveComponent.h"
#include "oc_juceui/waveform/oc_PositionableWaveComponent.h"
#include "oc_juceui/waveform/oc_TrimPanel.h"
#include "support/oc_Fixtures.h"

#include <filesystem>
#include <fstream>

namespace oc::test
{

class TrimLibraryNotices : public ILibrary::Listener
{
public:
    void onLibraryTrackSourcePrepared(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> list) override
    {
        if (source != nullptr && list != nullptr)
            prepared.push_back({ source, list });
    }
    void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media) override { updated.push_back(media); }

    std::vector<std::pair<ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackList>>> prepared;
    std::vector<ReferenceCountedObjectPtr<ITrackMedia>> updated;
};

// The transport bar's stand-in in the command chain: it performs the play/pause command.
class PlayPauseTarget : public juce::Component, public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.add(ShellCommands::playPause); }
    // As the transport bar describes the command while nothing plays: the main panel's bar registers it too,
    // and JUCE asserts on a second description that differs.
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo(Resources::JuceTranslate("Play"), {}, ShellCommands::category, AppCommands::commandFlags);
        info.addDefaultKeypress(juce::KeyPress::spaceKey, 0);
        info.addDefaultKeypress(juce::KeyPress::playKey, 0);
    }
    bool perform(const InvocationInfo&) override
    {
        ++performed;
        return true;
    }
    int performed = 0;
};

class TrimFixture : public NavigationFixture
{
protected:
    static void SetUpTestSuite()
    {
        NavigationFixture::SetUpTestSuite();
        Decoder::InitDecoders();
    }

    TrimFixture() { library->addListener(&notices, *coreView); }
    ~TrimFixture() override
    {
        if (mainPanel != nullptr)
        {
            if (auto* trim = mainPanel->getTrimPanel())
                trim->exitModalState(0);
            pumpBriefly();
            mainPanel->aboutToClose();
            mainPanel.reset();
        }
        library->removeListener(&notices);
        coreView->flush();
        for (const auto& playlist : playlists)
        {
            playlist.second->setCurrentTrackRef(nullptr);
            playlist.second->clear();
        }
    }

    void makePlaylist()
    {
        const size_t before = notices.prepared.size();
        library->addPlaylist(nullptr, nullptr, false, "Trim", {}, true, false);
        ASSERT_TRUE(pumpUntil([&] { return notices.prepared.size() > before; }));
        playlists.push_back(notices.prepared.back());
    }

    ReferenceCountedObjectPtr<TrackList> list() { return playlists.back().second; }
    ReferenceCountedObjectPtr<OVTrackSource> source() { return playlists.back().first; }

    ReferenceCountedObjectPtr<ITrackRef> refTitled(const std::string& title)
    {
        TrackList::SharedState::ReadAccess s(list()->getState());
        for (TrackRef& ref : s->trackRefs)
            if (ref.getITrack() != nullptr && ref.getITrack()->getTitle() == title)
                return ReferenceCountedObjectPtr<ITrackRef>(&ref);
        return nullptr;
    }

    std::filesystem::path mediaFile(const std::string& title) const
    {
        return home.home() / "storage" / "medias" / (title + ".mp3");
    }

    // A finished recording of the playlist: a sine tone made by ffmpeg, or, without seconds, a media whose
    // file does not exist and whose length is unknown.
    ReferenceCountedObjectPtr<ITrackRef> addTone(const std::string& title, double seconds, int frequency)
    {
        return addSound(title, seconds,
                        "sine=frequency=" + std::to_string(frequency) + ":sample_rate=44100:duration=" + std::to_string(seconds));
    }

    // The same with any of ffmpeg's generated sources.
    ReferenceCountedObjectPtr<ITrackRef> addSound(const std::string& title, double seconds, const std::string& lavfi)
    {
        if (playlists.empty())
            makePlaylist();
        const std::filesystem::path file = mediaFile(title);
        int64_t size = 1000;
        if (seconds > 0.0)
        {
            test::ffmpeg({ "-f", "lavfi", "-i", lavfi, "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", file.string() });
            size = static_cast<int64_t>(std::filesystem::file_size(file));
        }
        auto media = TrackMedia::New(0, source(), source()->getName(), "", "medias/" + title + ".mp3", "audio/mpeg");
        media->setBegin(0, 0, 0, 2, 44100);
        // As the recorder leaves a finished recording; a media without file has no length.
        if (seconds > 0.0)
        {
            const auto frames = static_cast<int64_t>(seconds * 44100);
            media->setLengthInFrames(frames);
            media->setOutSample(frames);
        }
        media->setOutOffset(size);
        media->setFileSize(size);
        media->setWritingHasFinished(true);
        library->addTrackMedia(media, list(), "Tone", title, true, false);
        ReferenceCountedObjectPtr<ITrackRef> ref;
        EXPECT_TRUE(pumpUntil([&] { return (ref = refTitled(title)) != nullptr; }));
        return ref;
    }

    void openMainPanel(int width = 1000)
    {
        // A start page from the library: the web lookups of the others would fail here with an alert.
        Options::HomeScreen(7);
        mainPanel = std::make_unique<MainPanel>(*coreView);
        mainPanel->setSize(width, 700);
        movePointerIntoTheCorner();
        mainPanel->addToDesktop(0);
        mainPanel->setVisible(true);
        pumpBriefly();
    }

    TrimPanel* openEditor(const ReferenceCountedObjectPtr<ITrackRef>& ref, int width = 1000)
    {
        if (mainPanel == nullptr)
            openMainPanel(width);
        mainPanel->onCoreShowTrimDialog(ReferenceCountedObjectPtr<TrackRef>(dynamic_cast<TrackRef*>(ref.get())));
        return dynamic_cast<TrimPanel*>(mainPanel->getTrimPanel());
    }

    // The stream reported its length, and the zoomed views heard of the points it published.
    bool prepared(TrimPanel& editor)
    {
        return pumpUntil(
            [&]
            {
                auto& markers = editor.getOverview().getMarkers();
                const double rate = markers.getSampleRate();
                return editor.getLengthInFrames() > 0 && markers.isVisible()
                       && editor.getEndView().getPositionSeconds() * rate
                              == static_cast<double>(markers.getEndValue().getValue())
                       && editor.getBeginView().getPositionSeconds() * rate
                              == static_cast<double>(markers.getBeginValue().getValue());
            });
    }

    // The library's notice of a changed media: what it stored can be read on the message thread from then on.
    bool mediaUpdated(const ReferenceCountedObjectPtr<ITrackMedia>& media)
    {
        return pumpUntil([&] { return std::find(notices.updated.begin(), notices.updated.end(), media) != notices.updated.end(); });
    }

    bool editorClosed()
    {
        return pumpUntil([&] { return mainPanel->getTrimPanel() == nullptr; });
    }

    static std::vector<std::string> threadNames()
    {
        std::vector<std::string> names;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        return names;
    }

    static bool hasThread(const std::string& name)
    {
        const auto names = threadNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    TrimLibraryNotices notices;
    std::vector<std::pair<ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackList>>> playlists;
    std::unique_ptr<MainPanel> mainPanel;
};

} // namespace oc::test
