/*
 * Drives the trim editor inside the main panel with real mouse drags, key presses and button
 * clicks, and checks what reaches the track's media. Each test adds a sound, opens the editor on
 * it and, where the points matter, waits until the preview stream is prepared, because the length
 * and the handles depend on that. Dragged handles change the marker values, from which the editor
 * derives its begin and end. Closing by apply stores them in the media, while cancel leaves the
 * media alone. Most steps take effect through the message loop, hence the pumping between an
 * action and its check.
 */
#include "oc_TrimFixture.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/localisation/oc_Resources.h"

#include "oc_TypedKeys.h"

#include "../general/oc_UiTestImages.h"

#include <cmath>

namespace oc
{
namespace
{

using test::TypedKey;

class TrimPanelTest : public test::TrimFixture
{
protected:
    // Waits until the window has the keyboard focus, so that typed keys reach it.
    bool focused()
    {
        mainPanel->toFront(true);
        // Either sign of focus will do: a focused component inside the panel or a focused native
        // window. The peer is used unchecked, so the panel must already be on the desktop.
        return pumpUntil([this] { return mainPanel->hasKeyboardFocus(true) || mainPanel->getPeer()->isFocused(); },
                         std::chrono::seconds(10));
    }

    // Reads the raw marker value, which can lie beyond the track's end, whereas the editor's
    // getEndValue() is held to the length. The cast picks the 64-bit conversion of juce::var.
    static int64_t sampleOf(const juce::Value& value) { return static_cast<juce::int64>(value.getValue()); }
};

TEST_F(TrimPanelTest, FiveHundredPixelsWideGivesZoomedViewsOf242SixteenApartAndTheSliderStoresTheZoom)
{
    const auto ref = addTone("Layout", 4.0, 1000);
    TrimPanel* editor = openEditor(ref, 500);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 150, 500, 400));
    // The two views and their gap fill the width: 242 + 16 + 242 = 500.
    EXPECT_EQ(editor->getBeginView().getWidth(), 242);
    EXPECT_EQ(editor->getEndView().getWidth(), 242);
    EXPECT_EQ(editor->getEndView().getX() - editor->getBeginView().getRight(), 16);
    // Both heights are set to 0 and y is compared with itself, so this checks just the left edge
    // and the width.
    EXPECT_EQ(editor->getOverview().getBounds().withHeight(0), juce::Rectangle<int>(0, editor->getOverview().getY(), 500, 0));
    EXPECT_EQ(editor->getApplyButton().getName(), "Apply Changes Button");
    EXPECT_EQ(editor->getCancelButton().getName(), "Cancel Button");
    EXPECT_EQ(editor->getBeginView().getHorizontalZoom(), 0.5f);

    // 99 is cut to the upper limit 1.25 and -5 raised to the lower limit 0.5. The value within the
    // range comes last because the reopened editor below expects to find 0.8 stored.
    for (const auto& [asked, expected] : std::vector<std::pair<double, double>> { { 99.0, 1.25 }, { -5.0, 0.5 }, { 0.8, 0.8 } })
    {
        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // option and both views can be checked without pumping.
        editor->getZoomSlider().setValue(asked, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(editor->getZoomSlider().getValue(), expected);
        EXPECT_NEAR(Options::TrimZoomFactor(), expected, 1e-6);
        EXPECT_NEAR(editor->getBeginView().getHorizontalZoom(), expected, 1e-6);
        EXPECT_NEAR(editor->getEndView().getHorizontalZoom(), expected, 1e-6);
    }
    editor->getCancelButton().triggerClick();
    ASSERT_TRUE(editorClosed());

    // The next editor starts at the stored zoom.
    editor = openEditor(ref);
    ASSERT_NE(editor, nullptr);
    EXPECT_NEAR(editor->getZoomSlider().getValue(), 0.8, 1e-6);
    EXPECT_NEAR(editor->getBeginView().getHorizontalZoom(), 0.8, 1e-6);
}

TEST_F(TrimPanelTest, ApplyStoresTheNewPointsMarksTheTrackTrimmedAndRewritesTheCueSheet)
{
    const auto ref = addTone("Applied", 20.0, 1000);
    const auto media = ref->getITrackMedia();
    TrimPanel* editor = openEditor(ref);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    const int64_t length = editor->getLengthInFrames();
    // The decoded length may differ from the nominal 882000 frames by up to a tenth of a second,
    // 4410 frames.
    EXPECT_NEAR(static_cast<double>(length), 20.0 * 44100, 44100 * 0.1);
    EXPECT_EQ(editor->getBeginValue(), 0);
    EXPECT_EQ(editor->getEndValue(), media->getOutSample());
    EXPECT_TRUE(editor->getApplyButton().isEnabled());

    // A quarter in: the begin handle's right edge at 250 of 1000 px.
    auto& markers = editor->getOverview().getMarkers();
    // The handle moves by 248 - 2 = 246 px, which takes its right edge from 4 to 250. On 1000 px
    // for 20 s that is 5 s, or about 220500 frames.
    test::dragThroughPeer(markers.getBeginHandle(), { 2, 50 }, { 248, 50 });
    pumpBriefly();
    ASSERT_EQ(markers.getBeginHandle().getRight(), 250);
    const int64_t begin = editor->getBeginValue();
    EXPECT_NEAR(static_cast<double>(begin), length / 4.0, 44100 * 0.05);
    EXPECT_EQ(editor->getEndValue(), media->getOutSample());
    // The zoomed view follows.
    EXPECT_NEAR(editor->getBeginView().getPositionSeconds(), begin / 44100.0, 1e-6);

    // Taken before applying, since the editor is gone once it has closed.
    const int64_t end = editor->getEndValue();
    // Forgets earlier notices, so the wait below can be satisfied just by the update that applying
    // causes.
    notices.updated.clear();
    editor->getApplyButton().triggerClick();
    ASSERT_TRUE(editorClosed());
    ASSERT_TRUE(mediaUpdated(media));
    EXPECT_TRUE(media->getTrimmed());
    // The library places the points on the media's frames.
    EXPECT_NEAR(static_cast<double>(media->getInSample()), static_cast<double>(begin), 1152 * 2);
    EXPECT_NEAR(static_cast<double>(media->getOutSample()), static_cast<double>(end), 1152 * 2);
    EXPECT_TRUE(std::filesystem::exists(home.home() / "storage" / "medias" / "Applied.cue"));
}

TEST_F(TrimPanelTest, ReturnAppliesEscapeCancelsAndSpaceReachesTheTransportOnlyWhileNoEditorIsOpen)
{
    test::PlayPauseTarget transportBar;
    commands.registerAllCommandsForTarget(&transportBar);
    commands.getKeyMappings()->addKeyPress(ShellCommands::playPause, juce::KeyPress(' '));
    const auto ref = addTone("Keys", 12.0, 1000);
    const auto media = ref->getITrackMedia();
    openMainPanel();
    // After the main panel's column has taken its place at the head of the chain.
    commands.setFirstCommandTarget(&transportBar);
    mainPanel->addKeyListener(commands.getKeyMappings());
    mainPanel->setWantsKeyboardFocus(true);
    // Typed keys go to whatever has the focus, so it is secured first. This first space shows that
    // the key mapping works before the editor opens; without it, the unchanged count later would
    // prove nothing.
    ASSERT_TRUE(focused());
    ASSERT_TRUE(test::typeKey(TypedKey::space));
    ASSERT_TRUE(pumpUntil([&] { return transportBar.performed == 1; }));

    TrimPanel* editor = openEditor(ref);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    EXPECT_TRUE(hasThread("Waveform Thread"));
    ASSERT_TRUE(focused());
    ASSERT_TRUE(test::typeKey(TypedKey::space));
    // Gives a wrongly delivered space time to arrive before the count is checked.
    pumpBriefly();
    EXPECT_EQ(transportBar.performed, 1);
    // While the editor is open the command manager finds no target for the command, which is what
    // keeps the space from the transport. The earlier target is back after closing.
    EXPECT_EQ(commands.getFirstCommandTarget(ShellCommands::playPause), nullptr);

    ASSERT_TRUE(test::typeKey(TypedKey::escape));
    ASSERT_TRUE(editorClosed());
    EXPECT_FALSE(hasThread("Waveform Thread"));
    EXPECT_EQ(commands.getFirstCommandTarget(ShellCommands::playPause), &transportBar);
    pumpBriefly();
    EXPECT_FALSE(media->getTrimmed());
    ASSERT_TRUE(test::typeKey(TypedKey::space));
    ASSERT_TRUE(pumpUntil([&] { return transportBar.performed == 2; }));

    editor = openEditor(ref);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    test::dragThroughPeer(editor->getOverview().getMarkers().getBeginHandle(), { 2, 50 }, { 300, 50 });
    pumpBriefly();
    ASSERT_TRUE(editor->getApplyButton().isEnabled());
    ASSERT_TRUE(focused());
    notices.updated.clear();
    ASSERT_TRUE(test::typeKey(TypedKey::returnKey));
    ASSERT_TRUE(editorClosed());
    ASSERT_TRUE(mediaUpdated(media));
    EXPECT_TRUE(media->getTrimmed());
    // The target is a local object, so the command manager must let go of it before the test
    // returns.
    commands.setFirstCommandTarget(nullptr);
}

TEST_F(TrimPanelTest, TheEndViewDraggedPastTheEndStoresTheMediasLength)
{
    const auto ref = addTone("PastTheEnd", 20.0, 1000);
    const auto media = ref->getITrackMedia();
    TrimPanel* editor = openEditor(ref);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    const int64_t length = editor->getLengthInFrames();
    // Moves the begin handle's right edge to about 102 of 1000 px, some 2 s in, so that the stored
    // in point must come out above 0.
    test::dragThroughPeer(editor->getOverview().getMarkers().getBeginHandle(), { 2, 50 }, { 100, 50 });
    // Dragging left moves later: 400 px at zoom 0.5 is some 9 s past the end.
    test::dragThroughPeer(editor->getEndView(), { 300, 50 }, { -100, 50 }, [this] { pumpBriefly(); });
    pumpBriefly();
    // The marker itself keeps the overshoot of more than 5 s; the editor cuts it to the length
    // when asked for its end value, and that value is what gets stored.
    ASSERT_GT(sampleOf(editor->getOverview().getMarkers().getEndValue()), length + 44100 * 5);
    EXPECT_EQ(editor->getEndValue(), length);
    EXPECT_TRUE(editor->getApplyButton().isEnabled());

    notices.updated.clear();
    editor->getApplyButton().triggerClick();
    ASSERT_TRUE(editorClosed());
    ASSERT_TRUE(mediaUpdated(media));
    EXPECT_TRUE(media->getTrimmed());
    EXPECT_GT(media->getInSample(), 0);
    EXPECT_NEAR(static_cast<double>(media->getOutSample()), static_cast<double>(length), 1152 * 2);
}

TEST_F(TrimPanelTest, CrossedHandlesOrAStreamThatNeverPreparesLeaveApplyDisabledAndStoreNothing)
{
    const auto crossed = addTone("Crossed", 20.0, 1000);
    // A sound of no duration, whose stream does not become ready; the editor then reports 0 for
    // the length and both points.
    const auto silent = addTone("NeverThere", 0.0, 0);
    for (const auto& ref : { crossed, silent })
    {
        const auto media = ref->getITrackMedia();
        SCOPED_TRACE(media->getFilename());
        const int64_t in = media->getInSample();
        const int64_t out = media->getOutSample();
        TrimPanel* editor = openEditor(ref);
        ASSERT_NE(editor, nullptr);
        if (ref == crossed)
        {
            ASSERT_TRUE(prepared(*editor));
            auto& markers = editor->getOverview().getMarkers();
            // The end handle goes 700 px left to about 6 s, then the begin handle goes right to
            // about 12 s, which puts the begin after the end.
            test::dragThroughPeer(markers.getEndHandle(), { 2, 50 }, { 2 - 700, 50 });
            test::dragThroughPeer(markers.getBeginHandle(), { 2, 50 }, { 600, 50 });
            pumpBriefly();
            ASSERT_GT(editor->getBeginValue(), editor->getEndValue());
        }
        else
        {
            // There is no event to wait for here, so a fixed number of rounds gives a preparation
            // the chance to arrive.
            for (int i = 0; i < 20; ++i)
                pumpBriefly();
            EXPECT_EQ(editor->getLengthInFrames(), 0);
            EXPECT_EQ(editor->getBeginValue(), 0);
            EXPECT_EQ(editor->getEndValue(), 0);
        }
        EXPECT_FALSE(editor->canApply());
        EXPECT_FALSE(editor->getApplyButton().isEnabled());
        editor->getApplyButton().triggerClick();
        pumpBriefly();
        // The click on the disabled button has not closed the editor.
        ASSERT_EQ(mainPanel->getTrimPanel(), editor);
        // Even an apply that gets through stores nothing.
        editor->exitModalState(1);
        ASSERT_TRUE(editorClosed());
        pumpBriefly();
        EXPECT_FALSE(media->getTrimmed());
        EXPECT_EQ(media->getInSample(), in);
        EXPECT_EQ(media->getOutSample(), out);
    }
}

// A picture for the developer: the editor over the main window, its waveform drawn, both handles moved
// in and the parts they cut off dimmed.
TEST_F(TrimPanelTest, TheEditorOverTheMainWindowShowsTheWaveformHandlesAndDimmedParts)
{
    // A 330 Hz tone whose loudness swells and fades every 8 s, giving five humps in 40 s, with a
    // ripple between 0.2 and 1 each second on top. This gives the picture a recognisable outline.
    const auto ref = addSound("Picture", 40.0, "aevalsrc=0.9*sin(2*PI*330*t)*abs(sin(PI*t/8))*(0.6+0.4*sin(2*PI*t)):s=44100:d=40");
    TrimPanel* editor = openEditor(ref, 900);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(prepared(*editor));
    auto& overview = editor->getOverview();
    // Counts the columns holding at least one bright pixel; the break keeps a column from counting
    // twice. It shows how far the waveform has been drawn.
    const auto drawnColumns = [&]
    {
        const juce::Image cached = overview.getCachedImage();
        int columns = 0;
        for (int x = 0; x < cached.getWidth(); ++x)
            for (int y = 0; y < cached.getHeight(); ++y)
                if (cached.getPixelAt(x, y).getBrightness() > 0.2f)
                {
                    ++columns;
                    break;
                }
        return columns;
    };
    // More than 810 of the 900 columns suffice, because the tone fades to nothing between its
    // humps and leaves some columns dark.
    ASSERT_TRUE(pumpUntil([&] { return drawnColumns() > overview.getWidth() * 9 / 10; }));
    auto& markers = overview.getMarkers();
    test::dragThroughPeer(markers.getBeginHandle(), { 2, 50 }, { 2 + 225, 50 });
    test::dragThroughPeer(markers.getEndHandle(), { 2, 50 }, { 2 - 120, 50 });
    editor->getCancelButton().grabKeyboardFocus();
    for (int i = 0; i < 40; ++i)
        pumpBriefly();

    const juce::Image shot = test::renderComponent(*mainPanel);
    const juce::File file = test::savePng(shot, "trim-editor.png");
    std::cout << "Picture: " << file.getFullPathName() << std::endl;
    // The dimmed stretch left of the begin handle is lighter than the same background right of it.
    const int y = editor->getY() + overview.getY() + 2;
    // The picture is of the whole main panel, so the editor's and the overview's offsets are added
    // up. Column 100 lies in the part cut off before the begin handle at about 229, and column 400
    // between the handles.
    const int x = editor->getX() + overview.getX();
    EXPECT_GT(shot.getPixelAt(x + 100, y).getBrightness(), shot.getPixelAt(x + 400, y).getBrightness());
}

} // namespace
} // namespace oc
