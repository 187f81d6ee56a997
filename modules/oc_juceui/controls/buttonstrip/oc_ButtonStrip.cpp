/*
 * Keeps pairs of item and component and lines up the visible ones, asking each for its width at
 * the strip's current height. Layout runs after an item is added, on a resize and after a switch
 * of narrow mode. The group's enter and exit callbacks are handed on to the items.
 */
#include "oc_juceui/controls/buttonstrip/oc_ButtonStrip.h"

#include <algorithm>

namespace oc
{

ButtonStrip::ButtonStrip(int itemSpacing) : MouseEnterGroup(static_cast<juce::Component&>(*this)), spacing(itemSpacing)
{
}

void ButtonStrip::addItem(IButtonStripItemComponent* item, juce::Component* component)
{
    item->setOwner(this);
    items.push_back({ item, component });
    addAndMakeVisible(component);
    updateItemPositions();
}

void ButtonStrip::clearAllItems()
{
    removeAllChildren();
    items.clear();
}

void ButtonStrip::resized()
{
    updateItemPositions();
}

int ButtonStrip::askSize(IButtonStripItemComponent& item, int height)
{
    // Stays 1 if the item leaves the reference untouched, since the returned flag is not looked
    // at.
    int size = 1;
    item.getItemSize(height, false, size);
    return size;
}

void ButtonStrip::updateItemPositions()
{
    const int height = getHeight();
    if (getWidth() <= 0 || height <= 0)
        return;
    int x = 0;
    for (const auto& entry : items)
    {
        if (!entry.component->isVisible())
            continue;
        const int size = askSize(*entry.item, height);
        // The size is a width but also caps the height: in a 20 px strip a size of 10 gives a 10 x
        // 10 box at y = 5, and a size of 60 gets the full height.
        const int h = std::min(size, height);
        entry.item->setNewBounds(x, (height - h) / 2, size, h);
        x += size + spacing;
    }
}

int ButtonStrip::getPreferedWidth(int height)
{
    int width = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!items[i].component->isVisible())
            continue;
        width += askSize(*items[i].item, height);
        if (i + 1 < items.size())
            width += spacing;
    }
    return width;
}

void ButtonStrip::updateItemVisiblities(bool narrow)
{
    for (const auto& entry : items)
        entry.item->setNarrowVisibility(narrow);
    updateItemPositions();
}

void ButtonStrip::onMouseEnterGroup(const juce::MouseEvent&)
{
    tellGroupState(true);
}

void ButtonStrip::onMouseExitGroup(const juce::MouseEvent&)
{
    tellGroupState(false);
}

void ButtonStrip::tellGroupState(bool isOver)
{
    for (const auto& entry : items)
        entry.item->onMouseIsOverGroupChanged(isOver);
}

} // namespace oc
