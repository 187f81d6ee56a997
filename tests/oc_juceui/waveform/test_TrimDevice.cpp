/*
 * Checks by ear what opening and closing the trim editor does to the device the main mixer plays
 * on. A virtual audio device records its output, and the tests tell the two sources apart by
 * pitch: 440 Hz from the main playback, 1000 Hz from the track being trimmed. The fixture selects
 * the device before each test. The tests then open the editor, listen, cancel, and compare the
 * device, its data source and the playback state with those from before.
 */
#include "oc_TrimFixture.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"

#include <cmath>

namespace oc
{
namespace
{

constexpr uint32_t internalSpeakers = 1;
constexpr uint32_t headphones = 2;
// The tones ffmpeg makes play at about 0.06 here: a strength of 0.03.
constexpr double heard = 0.01;
// Well below the other bound, so a reading between the two satisfies neither check. In half a
// second 440 Hz makes 220 whole cycles and 1000 Hz makes 500, so one tone adds next to nothing to
// the other's reading.
constexpr double unheard = 0.002;

// The strength of one frequency in the left channel of interleaved stereo at 44.1 kHz.
double toneStrength(const std::vector<float>& interleaved, double frequency)
{
    // Correlating with both a cosine and a sine makes the result independent of the phase at which
    // the recording begins. A sine of amplitude A gives A / 2, so 0.06 reads as 0.03.
    const double step = 2.0 * juce::MathConstants<double>::pi * frequency / 44100.0;
    double re = 0.0, im = 0.0;
    size_t frames = 0;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2, ++frames)
    {
        re += interleaved[i] * std::cos(step * static_cast<double>(frames));
        im += interleaved[i] * std::sin(step * static_cast<double>(frames));
    }
    // An empty recording counts as silence instead of dividing by zero.
    return frames > 0 ? std::sqrt(re * re + im * im) / static_cast<double>(frames) : 0.0;
}

// The main mixer plays on "Test Out", a device with two output data sources set to "Headphones".
class TrimDeviceTest : public test::TrimFixture
{
protected:
    TrimDeviceTest()
    {
        AudioDeviceDescription description;
        description.name = "Test Out";
        description.outputDataSources = { { internalSpeakers, "Internal Speakers" }, { headphones, "Headphones" } };
        description.selectedOutputDataSources = { headphones };
        // The device must exist and its notifications must have been delivered before the setup
        // below can pick it by name.
        device = VirtualAudio::addDevice(description);
        VirtualAudio::setCapturing(device, true);
        VirtualAudio::waitForNotifications();
        AudioDeviceManager::AudioDeviceSetup setup;
        // Starts from the current setup, so the output name is the one field that changes.
        mainManager().getAudioDeviceSetup(setup);
        setup.outputDeviceName = "Test Out";
        EXPECT_EQ(mainManager().setAudioDeviceSetup(setup, true), "");
        EXPECT_EQ(mainDeviceName(), "Test Out");
    }
    // A failed ASSERT leaves a test with its editor still open. It is closed and the transport
    // stopped here, while the base fixture's objects still exist.
    ~TrimDeviceTest() override
    {
        if (mainPanel != nullptr && mainPanel->getTrimPanel() != nullptr)
        {
            mainPanel->getTrimPanel()->exitModalState(0);
            editorClosed();
        }
        transport().setPlay(false, false);
        pumpBriefly();
    }

    AudioDeviceManager& mainManager() { return *core().getIMixer()->getDeviceManager(); }
    std::string mainDeviceName()
    {
        AudioIODevice* current = mainManager().getCurrentAudioDevice();
        return current != nullptr ? current->getName() : std::string();
    }
    std::vector<uint32_t> selectedSources() { return VirtualAudio::description(device).selectedOutputDataSources; }

    // About half a second of what the device plays from now on.
    std::vector<float> listen()
    {
        // Drops what was recorded earlier, so the result holds no sound from before the call. The
        // wait is for 44100 interleaved samples, which are 22050 frames or 0.5 s.
        VirtualAudio::clearCapture(device);
        EXPECT_TRUE(pumpUntil([&] { return captured().size() >= 2 * 22050; }, std::chrono::seconds(20)));
        return captured();
    }
    std::vector<float> captured()
    {
        const auto streams = VirtualAudio::captured(device);
        return streams.empty() ? std::vector<float>() : streams[0];
    }

    void play(const ReferenceCountedObjectPtr<ITrackRef>& ref)
    {
        transport().setCurrentTrackSource(source(), ref, 0, true);
        ASSERT_TRUE(pumpUntil([&] { return transport().getPlaybackOnPlay() && transport().getCurrentTrackRef() != nullptr; }));
        // Waits for sound at 440 Hz, so the track passed in must carry that tone. A failed ASSERT
        // leaves this helper, not the calling test.
        ASSERT_TRUE(pumpUntil([&] { return toneStrength(listen(), 440.0) > heard; }));
    }

    AudioObjectID device = 0;
};

TEST_F(TrimDeviceTest, TheEditorPlaysAloneOnTheMainDeviceAndCancelGivesBackDeviceSourceAndPlayback)
{
    const auto main = addTone("Main", 30.0, 440);
    const auto trimmed = addTone("Trimmed", 20.0, 1000);
    play(main);

    TrimPanel* editor = openEditor(trimmed);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    AudioIODevice* previewDevice = editor->getPreviewMixer()->getDeviceManager()->getCurrentAudioDevice();
    ASSERT_NE(previewDevice, nullptr);
    EXPECT_EQ(previewDevice->getName(), "Test Out");
    // Only the trimmed track's tone: the main playback is paused and its device closed.
    ASSERT_TRUE(pumpUntil([&] { return toneStrength(listen(), 1000.0) > heard; }));
    // A second recording, begun once the 1000 Hz tone is known to sound, so that remnants of the
    // main playback cannot raise the 440 Hz reading.
    const auto during = listen();
    EXPECT_GT(toneStrength(during, 1000.0), heard);
    EXPECT_LT(toneStrength(during, 440.0), unheard);

    // The user switches the output while the editor is open.
    const AudioObjectPropertyAddress source { kAudioDevicePropertyDataSource, kAudioDevicePropertyScopeOutput,
                                              kAudioObjectPropertyElementMaster };
    const uint32_t speakers = internalSpeakers;
    ASSERT_EQ(VirtualAudio::changeProperty(device, source, sizeof(speakers), &speakers), noErr);
    ASSERT_EQ(selectedSources(), std::vector<uint32_t>({ internalSpeakers }));

    editor->getCancelButton().triggerClick();
    ASSERT_TRUE(editorClosed());
    EXPECT_EQ(mainDeviceName(), "Test Out");
    // The source from before the editor opened comes back, even though the speakers were selected
    // in the meantime.
    EXPECT_EQ(selectedSources(), std::vector<uint32_t>({ headphones }));
    EXPECT_TRUE(transport().getPlaybackOnPlay());
    ASSERT_TRUE(pumpUntil([&] { return toneStrength(listen(), 440.0) > heard; }));
    const auto after = listen();
    EXPECT_LT(toneStrength(after, 1000.0), unheard);
}

TEST_F(TrimDeviceTest, OpenedWhileNothingPlaysThePlaybackStaysOffAfterwards)
{
    const auto trimmed = addTone("Quiet", 10.0, 1000);
    ASSERT_FALSE(transport().getPlaybackOnPlay());
    TrimPanel* editor = openEditor(trimmed);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    ASSERT_TRUE(pumpUntil([&] { return toneStrength(listen(), 1000.0) > heard; }));

    editor->getCancelButton().triggerClick();
    ASSERT_TRUE(editorClosed());
    EXPECT_EQ(mainDeviceName(), "Test Out");
    EXPECT_EQ(selectedSources(), std::vector<uint32_t>({ headphones }));
    // Leaves time for a delayed restart to show itself; a check right after closing could come too
    // early.
    for (int i = 0; i < 30; ++i)
        pumpBriefly();
    EXPECT_FALSE(transport().getPlaybackOnPlay());
    VirtualAudio::clearCapture(device);
    for (int i = 0; i < 30; ++i)
        pumpBriefly();
    const auto quiet = captured();
    // Holds for an empty capture too, so a device that delivers nothing passes just as one that
    // delivers silence does.
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float sample) { return std::abs(sample) < 1e-4f; }));
}

} // namespace
} // namespace oc
