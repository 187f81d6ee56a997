/*
 * Checks the control that offers jumps to the beginning, the current entry and the end of a track
 * list. The tests set the track numbers, read back text, visibility and positions from the child
 * buttons and labels, and compare fonts, colours and sizes with the values the theme reports. A
 * recording listener then writes clicks into a shared log, so that both the set of events and
 * their order can be compared with one expected list.
 */
#include "../buttons/oc_ButtonTestSupport.h"
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{
namespace
{

// A dark theme that leaves table headers as they are written.
class UncapitalisedTheme : public OVLookAndFeel
{
public:
    bool getCapitalizeTableHeaders() const override { return false; }
};

class TrackListJumpTest : public ::testing::Test
{
protected:
    // Declared before theme, which is built from it, and therefore destroyed after it. The tests
    // also read their expected fonts, colours and sizes from this object.
    OVLookAndFeel dark;
    test::DefaultTheme theme { dark };
};

TEST_F(TrackListJumpTest, CurrentNumberIsPaddedToThreeDigitsAndHiddenAtZero)
{
    TrackListJumpComponent jump;
    EXPECT_EQ(jump.getCurrentTrackNumber(), 0);
    EXPECT_FALSE(jump.getCurrentButton().isVisible());
    EXPECT_FALSE(jump.getSlashLabel().isVisible());
    EXPECT_EQ(jump.getEndButton().getButtonText(), "000");

    jump.setCurrentTrackNumber(7);
    EXPECT_EQ(jump.getCurrentButton().getButtonText(), "007");
    EXPECT_TRUE(jump.getCurrentButton().isVisible());
    EXPECT_TRUE(jump.getSlashLabel().isVisible());
    EXPECT_EQ(jump.getSlashLabel().getText(), "/");

    jump.setCurrentTrackNumber(0);
    EXPECT_FALSE(jump.getCurrentButton().isVisible());
    EXPECT_FALSE(jump.getSlashLabel().isVisible());

    // Three digits are a minimum width and not a limit: 1234 keeps its four digits, while 42 is
    // filled up to "042".
    jump.setNumberOfTracks(1234);
    EXPECT_EQ(jump.getEndButton().getButtonText(), "1234");
    EXPECT_EQ(jump.getNumberOfTracks(), 1234);
    jump.setNumberOfTracks(42);
    EXPECT_EQ(jump.getEndButton().getButtonText(), "042");
}

TEST_F(TrackListJumpTest, TracksIsUpperCasedOnlyWhenTheThemeCapitalisesHeaders)
{
    TrackListJumpComponent jump;
    EXPECT_EQ(jump.getTracksButton().getButtonText(), "TRACKS");
    EXPECT_EQ(jump.getTracksButton().getTooltip(), "Show beginning of track list");
    EXPECT_EQ(jump.getCurrentButton().getTooltip(), "Show the currently playing track");
    EXPECT_EQ(jump.getEndButton().getTooltip(), "Show end of track list");

    UncapitalisedTheme plain;
    // The label text is derived again as soon as the theme changes, so the new text can be read
    // without running the message loop.
    jump.setLookAndFeel(&plain);
    EXPECT_EQ(jump.getTracksButton().getButtonText(), "Tracks");
    EXPECT_EQ(jump.getTracksButton().getWidth(), plain.getWidthToFitText(jump.getTracksButton()));
    // The local theme is declared after jump and so is destroyed first; the component has to let
    // go of it before that. With no theme of its own it falls back to the default one, which
    // capitalises again.
    jump.setLookAndFeel(nullptr);
    EXPECT_EQ(jump.getTracksButton().getButtonText(), "TRACKS");
}

TEST_F(TrackListJumpTest, ChildrenAreStyledAsTableHeaders)
{
    TrackListJumpComponent jump;
    const juce::Font font = dark.getTableHeaderFont();
    for (LabelButton* button : { &jump.getTracksButton(), &jump.getCurrentButton(), &jump.getEndButton() })
    {
        EXPECT_EQ(button->getFont(), font);
        EXPECT_EQ(button->findColour(LabelButton::textColourId), dark.getTableHeaderTextColour());
        EXPECT_EQ(button->getJustificationType(), juce::Justification::centred);
    }
    for (juce::Label* label : { &jump.getOpeningLabel(), &jump.getSlashLabel(), &jump.getClosingLabel() })
    {
        EXPECT_EQ(label->getFont(), font);
        EXPECT_EQ(label->findColour(juce::Label::textColourId), dark.getTableHeaderTextColour());
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
    }
    EXPECT_EQ(jump.getPreferedHeight(), dark.getHeightToFitText(jump.getTracksButton()));
}

TEST_F(TrackListJumpTest, LaysThePartsOutLeftToRightCentredVertically)
{
    TrackListJumpComponent jump;
    jump.setCurrentTrackNumber(7);
    jump.setNumberOfTracks(120);
    jump.setSize(400, 40);
    const int tracks = jump.getTracksButton().getWidth();
    const int opening = jump.getOpeningLabel().getWidth();
    EXPECT_EQ(jump.getTracksButton().getX(), 0);
    // The label starts 4 pixels after the first button, but the next part starts at tracks +
    // opening + 3, so it overlaps the label's last pixel column. From there on the parts touch
    // without a gap.
    EXPECT_EQ(jump.getOpeningLabel().getX(), tracks + 4);
    int x = tracks + opening + 3;
    EXPECT_EQ(jump.getCurrentButton().getX(), x);
    EXPECT_EQ(jump.getCurrentButton().getWidth(), dark.getWidthToFitText(jump.getCurrentButton()));
    x += jump.getCurrentButton().getWidth();
    EXPECT_EQ(jump.getSlashLabel().getX(), x);
    x += jump.getSlashLabel().getWidth();
    EXPECT_EQ(jump.getEndButton().getX(), x);
    EXPECT_EQ(jump.getClosingLabel().getX(), x + jump.getEndButton().getWidth());
    const auto centre = jump.getTracksButton().getBounds().getCentreY();
    // Half of the height of 40 is 20; the tolerance of 1 absorbs integer rounding when a part has
    // an odd height.
    EXPECT_NEAR(centre, 20, 1);
    EXPECT_NEAR(jump.getEndButton().getBounds().getCentreY(), 20, 1);

    jump.setCurrentTrackNumber(0);
    // Hidden parts take up no width, so the end button moves to the place where the current number
    // stood.
    EXPECT_EQ(jump.getEndButton().getX(), tracks + opening + 3);
}

class Recorder : public TrackListJumpComponent::Listener
{
public:
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void onJumpToBegin() override { record("begin"); }
    void onJumpToEnd() override { record("end"); }
    void onJumpToCurrent() override { record("current"); }

    // Logs first and unregisters afterwards, so the event during which a listener leaves is still
    // recorded. Clearing removeFrom limits this to one removal.
    void record(const std::string& event)
    {
        log.push_back(name + " " + event);
        if (removeFrom != nullptr)
        {
            removeFrom->removeListener(this);
            removeFrom = nullptr;
        }
    }

    std::string name;
    std::vector<std::string>& log;
    TrackListJumpComponent* removeFrom = nullptr;
};

TEST_F(TrackListJumpTest, ClicksReachTheListenersLastAddedFirst)
{
    TrackListJumpComponent jump;
    jump.setCurrentTrackNumber(3);
    jump.setNumberOfTracks(9);
    jump.setSize(300, 30);
    test::ShownWindow window(jump, 300, 30);
    std::vector<std::string> log;
    Recorder first("first", log), second("second", log);
    jump.addListener(&first);
    jump.addListener(&second);
    // Adding a listener again neither doubles its calls nor changes its place, and a null listener
    // is ignored: the log below has two entries for each click, with "second" still ahead of
    // "first".
    jump.addListener(&first);
    jump.addListener(nullptr);

    for (LabelButton* button : { &jump.getTracksButton(), &jump.getCurrentButton(), &jump.getEndButton() })
        button->triggerClick();
    // triggerClick() only posts a message, so the loop must run before the listeners hear of it.
    // It stops at six entries, or after about 200 x 10 ms = 2 seconds.
    for (int i = 0; i < 200 && log.size() < 6; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(log, (std::vector<std::string> { "second begin", "first begin", "second current", "first current",
                                               "second end", "first end" }));

    // A listener that removes itself while it is called does not stop the others.
    log.clear();
    second.removeFrom = &jump;
    // Calling buttonClicked() directly notifies at once, without the message loop. The first call
    // logs "second end" and "first end"; by the second call only first is still registered, which
    // gives three entries in all.
    jump.buttonClicked(&jump.getEndButton());
    jump.buttonClicked(&jump.getEndButton());
    EXPECT_EQ(log, (std::vector<std::string> { "second end", "first end", "first end" }));
    jump.removeListener(&first);
    jump.buttonClicked(&jump.getTracksButton());
    // With both listeners removed the click adds nothing, so the log keeps its three entries.
    EXPECT_EQ(log.size(), 3u);
}

} // namespace
} // namespace oc
