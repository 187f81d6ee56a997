/*
 * Runs the trim editor in an application whose main mixer offers no device manager, so there is no
 * main device to take over or give back. The test prepares storage, options and a short MP3 by
 * hand, then builds a core view around a substitute engine root. The editor must still prepare its
 * preview and play it on the default output. A recording mixer shows that opening pauses the main
 * playback and that closing sends it no further play call.
 */
#include "oc_WaveformTestKit.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/waveform/oc_BeginEndMarkerComponent.h"
#include "oc_juceui/waveform/oc_PositionableWaveComponent.h"
#include "oc_juceui/waveform/oc_TrimPanel.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"
#include "support/oc_TestTrackRef.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace oc
{
namespace
{

// An engine root whose mixer has no device manager, and no transport.
class ManagerlessEngineRoot : public test::FakeOVCore
{
public:
    // Shares ownership of the mixer with the test, which reads the recorded play calls from the
    // same object after the editor has gone.
    explicit ManagerlessEngineRoot(ReferenceCountedObjectPtr<IAudioMixer> mixer) : mixer(std::move(mixer)) {}
    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override { return mixer; }

private:
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
};

TEST(TrimWithoutDeviceManager, TheEditorPlaysOnTheDefaultDeviceAndRestoresNothing)
{
    Decoder::InitDecoders();
    test::TempHome home;
    Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
    const File storage((home.home() / "storage").string());
    std::filesystem::create_directories(home.home() / "storage" / "medias");
    // The media's path below is relative, so the storage directory is set for both the options and
    // the system information before anything uses it.
    Options::StorageDirectory(storage);
    SystemInfo::setStorageDirectory(storage);
    VirtualAudio::reset();
    OVLookAndFeel theme;
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    const auto file = home.home() / "storage" / "medias" / "Alone.mp3";
    test::ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=6", "-ac", "2", "-c:a",
                   "libmp3lame", "-b:a", "128k", file.string() });
    auto media = TrackMedia::New(0, nullptr, "", "", "medias/Alone.mp3", "audio/mpeg");
    // Describes the file by hand as finished, 6 s long and stereo: 6 * 44100 = 264600 frames, with
    // the end offset at the file's size.
    media->setBegin(0, 0, 0, 2, 44100);
    media->setLengthInFrames(6 * 44100);
    media->setOutSample(6 * 44100);
    media->setFileSize(static_cast<int64_t>(std::filesystem::file_size(file)));
    media->setOutOffset(static_cast<int64_t>(std::filesystem::file_size(file)));
    media->setWritingHasFinished(true);
    ReferenceCountedObjectPtr<ITrackRef> ref(new test::TestTrackRef(ReferenceCountedObjectPtr<ITrackMedia>(media.get())));

    ReferenceCountedObjectPtr<test::PlayRecordingMixer> mainMixer(new test::PlayRecordingMixer());
    juce::ApplicationCommandManager commands;
    {
        CoreView coreView(&commands,
                          [&](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
                              ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)
                          { return ReferenceCountedObjectPtr<IOVCore>(new ManagerlessEngineRoot(mainMixer)); });
        {
            // Lives in a scope of its own, so that its destructor runs while the core view still
            // exists and its effect on the main mixer can be checked afterwards.
            TrimPanel editor(coreView, ref);
            editor.setSize(800, 400);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // The length arrives through the core view's queue and the message loop, so both are
            // served in turn. After 30 s the loop gives up, and the check below fails on a length
            // of 0 instead of hanging.
            while (editor.getLengthInFrames() == 0 && std::chrono::steady_clock::now() < end)
            {
                coreView.flush();
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            }
            EXPECT_EQ(editor.getLengthInFrames(), 6 * 44100);
            AudioIODevice* preview = editor.getPreviewMixer()->getDeviceManager()->getCurrentAudioDevice();
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->getName(), "Virtual Output");
            EXPECT_EQ(mainMixer->getPlays(), std::vector<bool>({ false }));
        }
        // Nothing was playing and nothing is given back: the main mixer heard only the pause.
        EXPECT_EQ(mainMixer->getPlays(), std::vector<bool>({ false }));
        coreView.flush();
    }
    // The theme is a local object, so JUCE must stop using it as its default before it is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    VirtualAudio::reset();
    Options::Close();
}

} // namespace
} // namespace oc
