/*
 * Drives a header bar that sits above a page stack and checks which buttons it shows, where they
 * lie, what they say and what a click does to the stack. The pages append their events to one
 * shared list, so a test can compare both what happened and in which order. triggerClick only
 * posts a message, so the message loop has to be pumped before the effect of a click is checked.
 * The header is attached to the stack sometimes before and sometimes after the pages are pushed,
 * and has to show the focused page either way.
 */
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/library/oc_NavigationHeader.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// A page that writes down when it is told to close and when it goes.
class RecordingPage : public ListeningComponent, public NavigationHeader::Listener
{
public:
    // The list is kept by reference because the page still writes to it from its destructor, so
    // the list must outlive the page.
    RecordingPage(std::string pageName, std::vector<std::string>& events) : pageName(std::move(pageName)), log(events)
    {
    }
    ~RecordingPage() override { log.push_back(pageName + " deleted"); }
    void aboutToClose() override { log.push_back(pageName + " closed"); }
    void onRightButtonClicked() override { log.push_back(pageName + " right button"); }

private:
    std::string pageName;
    std::vector<std::string>& log;
};

class NavigationHeaderTest : public ::testing::Test
{
protected:
    NavigationHeaderTest()
    {
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // The factory ignores its five arguments and hands out a FakeOVCore, so the view runs on a
        // fake core.
        coreView = std::make_unique<CoreView>(
            &commands,
            [](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
               ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(new FakeOVCore()); });
        header = std::make_unique<NavigationHeader>(*coreView);
        // The header takes the top 34 pixels and the stack starts right below. Neither is put in a
        // window, so the tests ask isVisible, which reads a component's own flag, and not
        // isShowing.
        header->setBounds(0, 0, 300, 34);
        stack.setBounds(0, 34, 300, 400);
    }

    ~NavigationHeaderTest() override
    {
        // The header goes first, while the stack and the core view it was given still exist. The
        // pages are cleared next, while their event list is alive, and the core view is flushed
        // before it is destroyed.
        header.reset();
        stack.aboutToClearStack();
        stack.clearStack(false);
        coreView->flush();
        coreView.reset();
        // The theme is a member and dies after this body, so the default must stop pointing at it
        // here.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // The title is set before the push, so a header already attached to the stack finds it as soon
    // as the page gets the focus. The returned pointer dangles once going back has deleted the
    // page.
    RecordingPage* pushPage(const std::string& name, bool titled = true)
    {
        auto* page = new RecordingPage(name, events);
        if (titled)
            NavigationHeader::setTitle(page, juce::String(name) + " title");
        stack.push(page, true, true, false);
        return page;
    }

    // Runs the loop five times for 5 ms, about 25 ms in all. It waits for a time and not for a
    // condition, so it also serves to show that nothing happens.
    static void pumpMessages()
    {
        for (int i = 0; i < 5; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    TempHome home;
    OVLookAndFeel theme;
    juce::ApplicationCommandManager commands;
    std::unique_ptr<CoreView> coreView;
    StackComponent stack;
    std::unique_ptr<NavigationHeader> header;
    // Declared last and therefore destroyed first, which is why the destructor empties the stack
    // itself and does not leave that to the stack's own destruction.
    std::vector<std::string> events;
};

TEST_F(NavigationHeaderTest, TheFirstPageHidesBackAndKeepsTheTitleUnclickableAPushShowsBoth)
{
    pushPage("Library");
    // The page was pushed before the header knew the stack, so attaching must read the current
    // page and not wait for the next change.
    header->setTargetStack(&stack);
    EXPECT_FALSE(header->getBackButton().isVisible());
    EXPECT_FALSE(header->getTitleButton().isClickable());
    EXPECT_EQ(header->getTitleButton().getButtonText(), "Library title");
    EXPECT_EQ(header->getTitleButton().getX(), 0);
    EXPECT_FALSE(header->getRightButton().isVisible());

    pushPage("Stations");
    EXPECT_TRUE(header->getBackButton().isVisible());
    EXPECT_TRUE(header->getTitleButton().isClickable());
    EXPECT_EQ(header->getTitleButton().getButtonText(), "Stations title");
    // Without Back the title starts at x 0. With Back it moves right by the width of Back plus a
    // gap of 8.
    EXPECT_EQ(header->getTitleButton().getX(), header->getBackButton().getWidth() + 8);
    EXPECT_EQ(header->getBackButton().getTooltip(), "Go Back");

    // Going back at the first page does nothing.
    stack.setStackFocusIndex(0, false);
    header->getBackButton().triggerClick();
    pumpMessages();
    EXPECT_EQ(stack.getStackSize(), 2);
    // An empty list shows that neither page was told to close, which the stack size alone would
    // not tell.
    EXPECT_TRUE(events.empty());
}

TEST_F(NavigationHeaderTest, GoingBackFromTwoLevelsDeepClosesAndRemovesOnlyTheTopPage)
{
    pushPage("Library");
    RecordingPage* middle = pushPage("Stations");
    pushPage("Genres");
    header->setTargetStack(&stack);
    ASSERT_EQ(stack.getStackFocusIndex(), 2);

    header->getBackButton().triggerClick();
    pumpMessages();

    // The page hears that it closes before it is deleted. Comparing the whole list also proves
    // that the two pages below heard nothing.
    EXPECT_EQ(events, (std::vector<std::string> { "Genres closed", "Genres deleted" }));
    EXPECT_EQ(stack.getStackSize(), 2);
    EXPECT_EQ(stack.getStackFocusContent(), middle);
    EXPECT_EQ(header->getTitleButton().getButtonText(), "Stations title");

    // The title goes back as well once Back shows.
    events.clear();
    header->getTitleButton().triggerClick();
    pumpMessages();
    EXPECT_EQ(events, (std::vector<std::string> { "Stations closed", "Stations deleted" }));
    EXPECT_EQ(stack.getStackSize(), 1);
    EXPECT_FALSE(header->getBackButton().isVisible());
}

TEST_F(NavigationHeaderTest, APageWithoutATitleShowsAnEmptyTitle)
{
    pushPage("Library");
    header->setTargetStack(&stack);
    // Here the header is attached before the push, so the empty text must replace \"Library
    // title\" when the focus moves.
    pushPage("Untitled", false);

    EXPECT_EQ(NavigationHeader::getTitle(stack.getStackFocusContent()), juce::String());
    EXPECT_EQ(header->getTitleButton().getButtonText(), juce::String());
    // A null page is allowed and reads as an empty title.
    EXPECT_EQ(NavigationHeader::getTitle(nullptr), juce::String());
}

TEST_F(NavigationHeaderTest, ThePageTitlesAreStoredAsPageProperties)
{
    juce::Component page;
    NavigationHeader::setTitle(&page, "Radio");
    NavigationHeader::setRightButtonTitle(&page, "Edit");
    // The keys are written out as literals, so changing a property name on one side only makes
    // this test fail.
    EXPECT_EQ(page.getProperties()["NavigationHeader_Title"].toString(), "Radio");
    EXPECT_EQ(page.getProperties()["NavigationHeader_RightButtonTitle"].toString(), "Edit");
    EXPECT_EQ(NavigationHeader::getRightButtonTitle(&page), "Edit");
}

TEST_F(NavigationHeaderTest, TheRightButtonCallsTheFocusedPage)
{
    pushPage("Library");
    pushPage("Stations");
    header->setTargetStack(&stack);

    // The pages carry no right button title, and triggerClick does not need a visible button to
    // deliver the click.
    header->getRightButton().triggerClick();
    pumpMessages();
    EXPECT_EQ(events, (std::vector<std::string> { "Stations right button" }));
}

TEST_F(NavigationHeaderTest, TheSeparatorRunsUnderTheTitleAcrossTheWholeWidth)
{
    pushPage("Library");
    header->setTargetStack(&stack);
    // The separator is found by its position as the last child, so adding a child after it would
    // break this lookup.
    const juce::Component* separator = header->getChildComponent(header->getNumChildComponents() - 1);
    // The separator starts at the higher of the two bottom edges and fills the rest of the header:
    // with a top of 30 it would be 4 pixels high.
    const int top = std::min(header->getBackButton().getBottom(), header->getTitleButton().getBottom());
    EXPECT_EQ(separator->getBounds(), juce::Rectangle<int>(0, top, 300, 34 - top));
    const juce::Font font = theme.getPrimaryHeaderFont();
    EXPECT_EQ(header->getTitleButton().getWidth(), font.getStringWidth("Library title") + 4);
    EXPECT_EQ(header->getTitleButton().getHeight(), juce::roundToInt(font.getHeight()));
}

TEST_F(NavigationHeaderTest, APressedOrHoveredButtonGlowsAndTheTitleLendsItsGlowToBack)
{
    pushPage("Library");
    pushPage("Stations");
    header->setTargetStack(&stack);
    auto& back = header->getBackButton();
    auto& title = header->getTitleButton();

    back.setState(juce::Button::buttonOver);
    EXPECT_NE(back.getComponentEffect(), nullptr);
    back.setState(juce::Button::buttonNormal);
    EXPECT_EQ(back.getComponentEffect(), nullptr);

    title.setState(juce::Button::buttonDown);
    EXPECT_NE(back.getComponentEffect(), nullptr);
    // The title has no effect of its own even while it is pressed; its state shows on Back only,
    // and returning to normal must clear it there.
    EXPECT_EQ(title.getComponentEffect(), nullptr);
    title.setState(juce::Button::buttonNormal);
    EXPECT_EQ(back.getComponentEffect(), nullptr);
}

} // namespace
} // namespace oc::test
