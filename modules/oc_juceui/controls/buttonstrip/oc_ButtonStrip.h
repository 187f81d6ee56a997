#pragma once

#include "oc_juceui/controls/buttonstrip/oc_MouseEnterGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

// Lines up small controls from left to right at a fixed spacing and tells them whether the mouse is over
// the strip as a whole.
class ButtonStrip : public juce::Component, public MouseEnterGroup
{
public:
    // Every control in a strip implements this; it must also be a juce::Component.
    class IButtonStripItemComponent
    {
    public:
        virtual ~IButtonStripItemComponent() = default;
        virtual void setOwner(ButtonStrip* owner) = 0;
        virtual void setNewBounds(int x, int y, int width, int height) = 0;
        virtual bool getItemSize(int height, bool narrow, int& size) = 0;
        virtual void setNarrowVisibility(bool narrow) = 0;
        virtual void onMouseIsOverGroupChanged(bool isOver) = 0;
    };

    explicit ButtonStrip(int spacing);

    // The two arguments are the same object seen through its two bases; the strip does not own it.
    void addItem(IButtonStripItemComponent* item, juce::Component* component);
    void clearAllItems();

    void resized() override;
    void updateItemPositions();
    int getPreferedWidth(int height);
    void updateItemVisiblities(bool narrow);

    void onMouseEnterGroup(const juce::MouseEvent& e) override;
    void onMouseExitGroup(const juce::MouseEvent& e) override;

private:
    struct Item
    {
        IButtonStripItemComponent* item;
        juce::Component* component;
    };

    static int askSize(IButtonStripItemComponent& item, int height);
    void tellGroupState(bool isOver);

    int spacing;
    std::vector<Item> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButtonStrip)
};

} // namespace oc
