/*
 * Declares a page stack with one focused page, a variant that slides between pages, and a
 * controller base for headers that track a stack. Subclasses change how pages appear by overriding
 * the layout hooks, while the base class keeps the list, the focus index and the notifications.
 * Page entries are weak, so a page deleted elsewhere leaves a null entry that still counts towards
 * the size.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

namespace StackComponentHelpers
{
// The delete-on-pop mark in a page's own property set.
extern const juce::Identifier deletionFlagId;
} // namespace StackComponentHelpers

// An ordered stack of pages that shows the page with the focus and tells its listeners when the stack or
// its focus changes. Pages are held weakly; only pages marked delete-on-pop are owned.
class StackComponent : public juce::Component
{
public:
    // Decides whether pop moves the focus while the outgoing pages are still in the stack or once
    // they are gone. It also sets the order in which listeners hear of the focus and the content.
    enum AutoFocusOrder
    {
        FocusBeforePop = 0,
        FocusAfterPop = 1,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void stackComponentContentChanged(StackComponent* stack) = 0;
        virtual void stackComponentFocusChanged(StackComponent* stack) = 0;
    };

    // The base of headers that follow one stack's title and focus.
    class Controller : public juce::Component, public Listener
    {
    public:
        ~Controller() override;

        void setTargetStack(StackComponent* stack);
        StackComponent* getTargetStack() const { return target.getComponent(); }
        // Replays the focus callback for the present target without any change in the stack.
        void refreshFocus();

    private:
        // Weak, because the stack and the controller can be destroyed in either order.
        juce::Component::SafePointer<StackComponent> target;
    };

    StackComponent() = default;
    ~StackComponent() override;

    void push(juce::Component* page, bool deleteOnPop, bool setFocus, bool animate);
    void pushAfterExisting(juce::Component* existing, juce::Component* page, bool deleteOnPop, bool animate,
                           bool setFocus);
    void pop(int count, bool setFocus, bool animate);
    void popComponentsAbove(juce::Component* page, bool setFocus, bool animate);
    // Keeps the page at the index itself; a negative index does nothing.
    void popComponentsAboveIndex(int index, bool setFocus, bool animate);
    void clearStack(bool animate);

    // Owners call it before clearStack and before deleting the stack.
    void aboutToClearStack();
    static void aboutToCloseComponent(juce::Component* page);

    int getStackSize() const { return static_cast<int>(pages.size()); }
    juce::Component* getContentComponentAtIndex(int index) const;
    int indexOfContentComponent(juce::Component* page) const;

    int getStackFocusIndex() const { return focusIndex; }
    // Null when the index lies past the top, as it can after a pop without setFocus, or when the
    // page has been deleted.
    juce::Component* getStackFocusContent() const { return getContentComponentAtIndex(focusIndex); }
    void setStackFocusIndex(int index, bool animate);
    void setStackFocusRelative(int delta, bool animate);
    void setStackFocusContent(juce::Component* page, bool animate);
    void setStackFocusToTop(bool animate);

    void setPopAutoFocusOrder(AutoFocusOrder order) { autoFocusOrder = order; }
    static bool shouldContentComponentBeDeleted(juce::Component* page);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    static StackComponent* findForContent(juce::Component* page);
    // Calls the listeners without checking that the focus moved.
    void stackFocusChanged();

    void resized() override;
    void lookAndFeelChanged() override;

    // The five methods below it in the override chain rely on this one to put the focused page on
    // screen; it must cope with null entries.
    virtual void refreshLayout();
    virtual void handleContentComponentAdded(juce::Component* page, int index, bool animate);
    // Runs after the page has left the list; an override must still pass the page to
    // removeAndDeleteIfMarked, or a marked page leaks.
    virtual void handleContentComponentRemoved(juce::Component* page, int index, bool animate);
    virtual void handleStackFocusChange(juce::Component* newFocusPage, int newIndex, int oldIndex, bool animate);

protected:
    void removeAndDeleteIfMarked(juce::Component* page);

private:
    void notifyContentChanged();

    std::vector<juce::Component::SafePointer<juce::Component>> pages;
    // Not adjusted by a pop without setFocus, so it can exceed the last index until the next focus
    // change or push.
    int focusIndex = 0;
    AutoFocusOrder autoFocusOrder = FocusBeforePop;
    // Not owned, and held as plain pointers: a listener must remove itself before it dies, as
    // Controller does in its destructor.
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StackComponent)
};

// A stack whose focus changes slide the pages sideways.
class SlidingStackComponent : public StackComponent
{
public:
    void setSlideDuration(int milliseconds, double startSpeed, double endSpeed);
    juce::Rectangle<int> getBoundsForContent(int index) const;

    void refreshLayout() override;
    void handleContentComponentAdded(juce::Component* page, int index, bool animate) override;
    void handleContentComponentRemoved(juce::Component* page, int index, bool animate) override;
    void handleStackFocusChange(juce::Component* newFocusPage, int newIndex, int oldIndex, bool animate) override;

private:
    // Milliseconds for a slide; the two speeds after it go to the animator as its start and end
    // speeds.
    int slideDuration = 400;
    double slideStartSpeed = 0.0;
    double slideEndSpeed = 0.0;
};

} // namespace oc
