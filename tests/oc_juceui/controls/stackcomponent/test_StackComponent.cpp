/*
 * Tests a stack of pages that shows one page at a time, the notices it sends and a variant that
 * slides pages in from the right. Small listeners write down the notices, so the tests can compare
 * their order and what the stack held at that moment. The stack refers to its pages weakly and
 * deletes those that were marked when pushed; the others stay with the test. The focus index is
 * kept apart from the content and can outlast it, which several tests depend on.
 */
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_ListeningComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace oc
{
namespace
{

// Notes the size and focus index as they are during the notice, not as they are after the call has
// returned.
class RecordingListener : public StackComponent::Listener
{
public:
    void stackComponentContentChanged(StackComponent* stack) override
    {
        events.push_back("content " + std::to_string(stack->getStackSize()));
    }
    void stackComponentFocusChanged(StackComponent* stack) override
    {
        events.push_back("focus " + std::to_string(stack->getStackFocusIndex()) + " of " +
                         std::to_string(stack->getStackSize()));
    }
    std::vector<std::string> events;
};

class RecordingController : public StackComponent::Controller
{
public:
    void stackComponentContentChanged(StackComponent*) override { events.push_back("content"); }
    void stackComponentFocusChanged(StackComponent*) override { events.push_back("focus"); }
    std::vector<std::string> events;
};

class Page : public ListeningComponent
{
public:
    void aboutToClose() override { ++closed; }
    int closed = 0;
};

struct ThreePages
{
    // The flags of push are, in order: delete the page when it leaves the stack, give it the
    // focus, and animate. So the last page pushed here has the focus, at index 2.
    ThreePages()
    {
        stack.setSize(200, 100);
        for (auto& page : pages)
            stack.push(&page, false, true, false);
    }
    StackComponent stack;
    juce::Component pages[3];
};

TEST(StackComponent, PopMoreThanTheStackHoldsKeepsTheFocusIndex)
{
    ThreePages s;
    EXPECT_EQ(s.stack.getStackFocusIndex(), 2);
    EXPECT_TRUE(s.pages[2].isVisible());
    EXPECT_FALSE(s.pages[0].isVisible());
    // Asking for 5 of 3 pages empties the stack. The index stays at 2 although nothing is there
    // any more, so code that uses it must expect a null content.
    s.stack.pop(5, true, false);
    EXPECT_EQ(s.stack.getStackSize(), 0);
    EXPECT_EQ(s.stack.getStackFocusIndex(), 2);
    EXPECT_EQ(s.stack.getStackFocusContent(), nullptr);
    EXPECT_EQ(s.pages[0].getParentComponent(), nullptr);
}

TEST(StackComponent, PushAtTheStaleFocusIndexSendsNoFocusNoticeButShowsThePage)
{
    StackComponent stack;
    stack.setSize(200, 100);
    juce::Component first;
    stack.push(&first, false, true, false);
    // Leaves the focus index at 0 with no page behind it. The next page lands at index 0 as well,
    // so the index does not change and no focus notice goes out, but the page must still be shown
    // and sized.
    stack.clearStack(false);
    RecordingListener listener;
    stack.addListener(&listener);
    juce::Component page;
    page.setVisible(false);
    stack.push(&page, false, true, false);
    EXPECT_EQ(listener.events, std::vector<std::string>({ "content 1" }));
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.getBounds(), stack.getLocalBounds());
}

// Records what the stack still holds when the focus notice comes.
class SizeAtFocus : public StackComponent::Listener
{
public:
    void stackComponentContentChanged(StackComponent*) override {}
    void stackComponentFocusChanged(StackComponent* stack) override { sizes.push_back(stack->getStackSize()); }
    std::vector<int> sizes;
};

TEST(StackComponent, AutoFocusOrderDecidesWhetherPoppedPagesStillExist)
{
    for (const auto order : { StackComponent::FocusBeforePop, StackComponent::FocusAfterPop })
    {
        ThreePages s;
        s.stack.setPopAutoFocusOrder(order);
        SizeAtFocus listener;
        s.stack.addListener(&listener);
        s.stack.pop(2, true, false);
        ASSERT_EQ(listener.sizes.size(), 1u);
        // Popping two of three pages moves the focus from 2 to 0. The listener sees 3 pages if the
        // focus moves first, and 1 if it moves after the pop.
        EXPECT_EQ(listener.sizes[0], order == StackComponent::FocusBeforePop ? 3 : 1);
        EXPECT_EQ(s.stack.getStackFocusIndex(), 0);
        EXPECT_TRUE(s.pages[0].isVisible());
    }
}

TEST(StackComponent, RelativeFocusOutsideTheStackIsIgnored)
{
    ThreePages s;
    RecordingListener listener;
    s.stack.addListener(&listener);
    // From index 2 one step up would be 3, outside the stack, and later one step down from 0 would
    // be -1. Both are ignored, so the one notice comes from the jump to 0.
    s.stack.setStackFocusRelative(1, false);
    s.stack.setStackFocusIndex(0, false);
    s.stack.setStackFocusRelative(-1, false);
    EXPECT_EQ(listener.events, std::vector<std::string>({ "focus 0 of 3" }));
    EXPECT_EQ(s.stack.indexOfContentComponent(&s.pages[1]), 1);
    EXPECT_EQ(s.stack.indexOfContentComponent(nullptr), -1);
    s.stack.popComponentsAbove(&s.pages[0], false, false);
    EXPECT_EQ(s.stack.getStackSize(), 1);
}

TEST(StackComponent, OnlyMarkedPagesAreDeletedOnPop)
{
    StackComponent stack;
    juce::Component unmarked;
    // SafePointer turns null when its component is deleted, which lets the test see a deletion
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> marked(new juce::Component());
    stack.push(&unmarked, false, true, false);
    stack.push(marked.getComponent(), true, true, false);
    EXPECT_TRUE(StackComponent::shouldContentComponentBeDeleted(marked.getComponent()));
    // The mark is stored as a property on the page itself and not in the stack.
    EXPECT_TRUE(static_cast<bool>(marked->getProperties()["StackComponent_Delete"]));
    stack.clearStack(false);
    EXPECT_EQ(marked.getComponent(), nullptr);
    EXPECT_EQ(unmarked.getParentComponent(), nullptr);
    EXPECT_FALSE(StackComponent::shouldContentComponentBeDeleted(&unmarked));
}

TEST(StackComponent, DestroyingTheStackDeletesMarkedPagesWithoutClosingThem)
{
    Page* page = new Page();
    juce::Component::SafePointer<juce::Component> weak(page);
    {
        StackComponent stack;
        stack.push(page, true, true, false);
    }
    // No pop or clear was called: leaving the block destroyed the stack, and that alone deleted
    // the marked page.
    EXPECT_EQ(weak.getComponent(), nullptr);
}

TEST(StackComponent, PageDeletedElsewhereStillCountsAsAnEmptyEntry)
{
    StackComponent stack;
    auto page = std::make_unique<juce::Component>();
    stack.push(page.get(), false, true, false);
    // The page dies without the stack being told. Its entry turns null but keeps its place until
    // it is popped, so the stack size can be larger than the number of living pages.
    page.reset();
    EXPECT_EQ(stack.getStackSize(), 1);
    EXPECT_EQ(stack.getContentComponentAtIndex(0), nullptr);
    stack.pop(1, false, false);
    EXPECT_EQ(stack.getStackSize(), 0);
}

TEST(StackComponentController, AttachSendsContentThenFocusOnce)
{
    ThreePages s;
    RecordingController controller;
    controller.setTargetStack(&s.stack);
    EXPECT_EQ(controller.events, std::vector<std::string>({ "content", "focus" }));
    // Setting the stack that is already the target sends nothing, so the count stays at 2.
    controller.setTargetStack(&s.stack);
    EXPECT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.getTargetStack(), &s.stack);
    {
        StackComponent other;
        // Attaching to the other stack adds two notices, which makes 4. That stack then dies at
        // the end of the block and the target becomes null.
        controller.setTargetStack(&other);
    }
    EXPECT_EQ(controller.getTargetStack(), nullptr);
    // Without a target this sends nothing, so the count is still 4.
    controller.refreshFocus();
    EXPECT_EQ(controller.events.size(), 4u);
}

TEST(StackComponent, AboutToClearStackClosesListeningPagesOnly)
{
    StackComponent stack;
    Page listening;
    juce::Component plain;
    stack.push(&listening, false, true, false);
    stack.push(&plain, false, true, false);
    // Tells the listening page that it is about to close; the plain one has no such call. Removing
    // the pages is left to clearStack.
    stack.aboutToClearStack();
    EXPECT_EQ(listening.closed, 1);
    stack.clearStack(false);
    EXPECT_EQ(StackComponent::findForContent(&listening), nullptr);
}

TEST(StackComponent, FindForContentWalksUpToTheStack)
{
    StackComponent stack;
    juce::Component page;
    juce::Component inner;
    // The inner component is a child of the page, not a page itself, so the stack has to be found
    // through its parents.
    page.addChildComponent(inner);
    stack.push(&page, false, true, false);
    EXPECT_EQ(StackComponent::findForContent(&inner), &stack);
    stack.clearStack(false);
}

TEST(SlidingStackComponent, PushedPageLiesRightAndSlidesInOnlyWithFocus)
{
    SlidingStackComponent stack;
    stack.setSize(200, 100);
    juce::Component first, second, third;
    stack.push(&first, false, true, false);
    stack.push(&second, false, false, true);
    // The page was pushed without the focus, so it waits just right of the 200 pixel wide stack,
    // and the animate flag has no effect.
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(200, 0, 200, 100));
    EXPECT_EQ(stack.getStackFocusIndex(), 0);
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating(&second));
    // The focus jumps from index 0 to 2. The new page slides to x 0 while the first one leaves to
    // the left, to x -200.
    stack.push(&third, false, true, true);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE(animator.isAnimating(&third));
    EXPECT_EQ(animator.getComponentDestination(&third), juce::Rectangle<int>(0, 0, 200, 100));
    EXPECT_EQ(animator.getComponentDestination(&first), juce::Rectangle<int>(-200, 0, 200, 100));
    // Ends the slide at its destination, so the final bounds can be checked at once.
    animator.cancelAllAnimations(true);
    EXPECT_EQ(third.getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
    stack.clearStack(false);
}

} // namespace
} // namespace oc
