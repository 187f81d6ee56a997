/*
 * Keeps an ordered list of pages, shows the one at the focus index and tells listeners about
 * changes to either. Push and pop first change the list, then call a virtual hook that adds,
 * removes or lays out the page, then notify. Focus changes go through setStackFocusIndex, which
 * calls its own hook before the listeners. The sliding variant overrides the hooks to animate, and
 * a Controller follows one stack as a listener.
 */
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"

#include "oc_juceui/general/oc_ListeningComponent.h"

#include <algorithm>

namespace oc
{

const juce::Identifier StackComponentHelpers::deletionFlagId("StackComponent_Delete");

StackComponent::~StackComponent()
{
    // Marked pages go with the stack; nobody is told.
    listeners.clear();
    while (!pages.empty())
    {
        // The entry leaves the list before the page is deleted. Unmarked pages are only detached
        // and live on with their owner.
        juce::Component* page = pages.back().getComponent();
        pages.pop_back();
        removeAndDeleteIfMarked(page);
    }
}

void StackComponent::push(juce::Component* page, bool deleteOnPop, bool setFocus, bool animate)
{
    if (page == nullptr)
        return;
    // The size before the push is also the new page's index, which the hook receives.
    const int previousSize = getStackSize();
    // The page must be in the list before the hook runs, because refreshLayout walks the list.
    pages.emplace_back(page);
    // Passing false does not clear a mark that an earlier push left on the page.
    if (deleteOnPop)
        page->getProperties().set(StackComponentHelpers::deletionFlagId, true);
    handleContentComponentAdded(page, previousSize, animate);
    notifyContentChanged();
    // The first page gets index 0, which focusIndex already holds, so no focus change is reported
    // for it; the added hook has to lay it out.
    if (setFocus)
        setStackFocusIndex(getStackSize() - 1, animate);
}

void StackComponent::pushAfterExisting(juce::Component* existing, juce::Component* page, bool deleteOnPop, bool animate,
                                       bool setFocus)
{
    // If the existing page is not in the stack nothing is popped, and the new page simply goes on
    // top.
    popComponentsAbove(existing, false, animate);
    push(page, deleteOnPop, setFocus, animate);
}

void StackComponent::pop(int count, bool setFocus, bool animate)
{
    // Clamps the count to the stack. With 3 pages and a count of 5, all 3 go and newTop is -1,
    // which setStackFocusIndex ignores, so focusIndex keeps its old value.
    const int n = std::max(0, std::min(getStackSize(), count));
    const int newTop = getStackSize() - n - 1;
    const bool focusMoves = n > 0 && setFocus && newTop != focusIndex;
    // In this order the outgoing page is still in the list when the focus hook looks it up by its
    // old index, so it can take part in the slide.
    if (focusMoves && autoFocusOrder == FocusBeforePop)
        setStackFocusIndex(newTop, animate);
    for (int i = 0; i < n; ++i)
    {
        juce::Component* page = pages.back().getComponent();
        pages.pop_back();
        // The size after pop_back equals the index the page had: the top page of 3 is reported
        // with index 2.
        handleContentComponentRemoved(page, getStackSize(), animate);
    }
    if (n > 0)
        notifyContentChanged();
    // Here the pages above newTop are gone, so a lookup of an old focus among them yields null.
    if (focusMoves && autoFocusOrder == FocusAfterPop)
        setStackFocusIndex(newTop, animate);
}

void StackComponent::popComponentsAbove(juce::Component* page, bool setFocus, bool animate)
{
    const int index = indexOfContentComponent(page);
    // With 4 pages and the given page at index 1, this pops 2 and leaves that page on top.
    if (index >= 0)
        pop(getStackSize() - index - 1, setFocus, animate);
}

void StackComponent::popComponentsAboveIndex(int index, bool setFocus, bool animate)
{
    // An index past the top gives a negative count, which pop clamps to 0.
    if (index >= 0)
        pop(getStackSize() - index - 1, setFocus, animate);
}

void StackComponent::clearStack(bool animate)
{
    pop(getStackSize(), false, animate);
}

void StackComponent::aboutToClearStack()
{
    // Only announces the closing to the pages that implement IListeningComponent; nothing leaves
    // the stack here.
    for (const auto& page : pages)
        aboutToCloseComponent(page.getComponent());
}

void StackComponent::aboutToCloseComponent(juce::Component* page)
{
    if (auto* listening = dynamic_cast<IListeningComponent*>(page))
        listening->aboutToClose();
}

juce::Component* StackComponent::getContentComponentAtIndex(int index) const
{
    if (index < 0 || index >= getStackSize())
        return nullptr;
    return pages[static_cast<size_t>(index)].getComponent();
}

int StackComponent::indexOfContentComponent(juce::Component* page) const
{
    // Entries are weak and read as null once their page is deleted, so a null argument would
    // otherwise match a dead entry.
    if (page == nullptr)
        return -1;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getComponent() == page)
            return static_cast<int>(i);
    return -1;
}

// Ignores an unchanged or out-of-range index.
void StackComponent::setStackFocusIndex(int index, bool animate)
{
    if (index == focusIndex || index < 0 || index >= getStackSize())
        return;
    const int oldIndex = focusIndex;
    // Must be set before the hook, since the layout code reads the focus index; listeners come
    // last and see the finished layout.
    focusIndex = index;
    handleStackFocusChange(getContentComponentAtIndex(index), index, oldIndex, animate);
    stackFocusChanged();
}

void StackComponent::setStackFocusRelative(int delta, bool animate)
{
    // A step past either end is dropped; the focus does not wrap round.
    const int target = focusIndex + delta;
    if (target >= 0 && target < getStackSize())
        setStackFocusIndex(target, animate);
}

void StackComponent::setStackFocusContent(juce::Component* page, bool animate)
{
    setStackFocusIndex(indexOfContentComponent(page), animate);
}

void StackComponent::setStackFocusToTop(bool animate)
{
    setStackFocusIndex(getStackSize() - 1, animate);
}

bool StackComponent::shouldContentComponentBeDeleted(juce::Component* page)
{
    // A page without the property yields an empty var, which converts to false.
    return page != nullptr && static_cast<bool>(page->getProperties()[StackComponentHelpers::deletionFlagId]);
}

void StackComponent::addListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void StackComponent::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

StackComponent* StackComponent::findForContent(juce::Component* page)
{
    if (page == nullptr)
        return nullptr;
    // The search starts at the page's parent, so a page that is itself a stack does not find
    // itself.
    return page->findParentComponentOfClass<StackComponent>();
}

// Last added first; the count is read again after each call so that a listener may remove itself.
void StackComponent::stackFocusChanged()
{
    // With three listeners, if the one at index 2 removes itself, the next i is min(2, 2) and
    // index 1 follows, so none is skipped.
    for (size_t i = listeners.size(); i > 0; i = std::min(i - 1, listeners.size()))
        listeners[i - 1]->stackComponentFocusChanged(this);
}

void StackComponent::notifyContentChanged()
{
    for (size_t i = listeners.size(); i > 0; i = std::min(i - 1, listeners.size()))
        listeners[i - 1]->stackComponentContentChanged(this);
}

void StackComponent::resized()
{
    refreshLayout();
}

void StackComponent::lookAndFeelChanged()
{
    for (const auto& page : pages)
        if (auto* component = page.getComponent())
            component->lookAndFeelChanged();
}

void StackComponent::refreshLayout()
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (auto* page = pages[i].getComponent())
        {
            page->setBounds(getLocalBounds());
            page->setVisible(static_cast<int>(i) == focusIndex);
        }
}

void StackComponent::handleContentComponentAdded(juce::Component* page, int, bool)
{
    // Makes the page visible for a moment; refreshLayout hides it again unless it has the focus.
    addAndMakeVisible(page);
    refreshLayout();
}

void StackComponent::handleContentComponentRemoved(juce::Component* page, int, bool)
{
    removeAndDeleteIfMarked(page);
}

void StackComponent::handleStackFocusChange(juce::Component*, int, int, bool)
{
    refreshLayout();
}

void StackComponent::removeAndDeleteIfMarked(juce::Component* page)
{
    if (page == nullptr)
        return;
    removeChildComponent(page);
    if (shouldContentComponentBeDeleted(page))
        delete page;
}

StackComponent::Controller::~Controller()
{
    // The stack may have died first; the weak pointer is then null and there is nothing to leave.
    if (auto* stack = target.getComponent())
        stack->removeListener(this);
}

void StackComponent::Controller::setTargetStack(StackComponent* stack)
{
    if (stack == target.getComponent())
        return;
    if (auto* old = target.getComponent())
        old->removeListener(this);
    target = stack;
    if (stack == nullptr)
        return;
    stack->addListener(this);
    // Both callbacks run at once, so a controller attached late catches up with the stack's
    // present state. Detaching with null triggers neither.
    stackComponentContentChanged(stack);
    stackComponentFocusChanged(stack);
}

void StackComponent::Controller::refreshFocus()
{
    if (auto* stack = target.getComponent())
        stackComponentFocusChanged(stack);
}

void SlidingStackComponent::setSlideDuration(int milliseconds, double startSpeed, double endSpeed)
{
    slideDuration = milliseconds;
    slideStartSpeed = startSpeed;
    slideEndSpeed = endSpeed;
}

juce::Rectangle<int> SlidingStackComponent::getBoundsForContent(int index) const
{
    // Places a page by its distance from the focus. At width 300 with focus 1, page 0 lies at x
    // -300 and page 2 at x 300.
    return { getWidth() * (index - getStackFocusIndex()), 0, getWidth(), getHeight() };
}

void SlidingStackComponent::refreshLayout()
{
    for (int i = 0; i < getStackSize(); ++i)
        if (auto* page = getContentComponentAtIndex(i))
        {
            if (i == getStackFocusIndex())
            {
                page->setBounds(getLocalBounds());
                page->setVisible(true);
            }
            else
            {
                // Hidden pages keep their old bounds, as the animated focus change sets fresh ones
                // before it starts.
                page->setVisible(false);
            }
        }
}

void SlidingStackComponent::handleContentComponentAdded(juce::Component* page, int index, bool)
{
    addAndMakeVisible(page);
    page->setBounds(getBoundsForContent(index));
}

void SlidingStackComponent::handleContentComponentRemoved(juce::Component* page, int index, bool animate)
{
    if (page != nullptr && animate)
        juce::Desktop::getInstance().getAnimator().fadeOut(page, 200);
    StackComponent::handleContentComponentRemoved(page, index, animate);
}

void SlidingStackComponent::handleStackFocusChange(juce::Component* newFocusPage, int newIndex, int oldIndex,
                                                   bool animate)
{
    if (!animate)
    {
        refreshLayout();
        return;
    }
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const int w = getWidth();
    const int h = getHeight();
    // Null when a pop has already taken the old page off; then only the new one slides.
    if (auto* oldPage = getContentComponentAtIndex(oldIndex))
    {
        oldPage->setBounds(0, 0, w, h);
        oldPage->setVisible(true);
        // Moving from page 0 to 1 at width 300, the old page goes to x -300 while the new one
        // comes in from 300; going back mirrors this. The final alpha of 0 leaves the old page
        // hidden when the proxy is done.
        animator.animateComponent(oldPage, { oldIndex < newIndex ? -w : w, 0, w, h }, 0.0f, slideDuration, true,
                                  slideStartSpeed, slideEndSpeed);
    }
    if (newFocusPage != nullptr)
    {
        newFocusPage->setBounds(newIndex > oldIndex ? w : -w, 0, w, h);
        newFocusPage->setVisible(true);
        animator.animateComponent(newFocusPage, { 0, 0, w, h }, 1.0f, slideDuration, true, slideStartSpeed,
                                  slideEndSpeed);
    }
}

} // namespace oc
