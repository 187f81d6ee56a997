#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

// Up to four overlay items in a 2 x 2 grid with hairlines between the cells.
class OverlayGridContainerComponent : public juce::Component
{
public:
    OverlayGridContainerComponent(const juce::String& name, bool roundTopCornersOnly);

    // The item becomes a visible child; it is not owned.
    void add(juce::Component& item);
    // Forgets the items; they stay children.
    void clear() { items.clear(); }
    void layout();

    void paint(juce::Graphics& g) override;

    const std::vector<juce::Component*>& getItems() const { return items; }

private:
    const bool roundTopCornersOnly;
    std::vector<juce::Component*> items;
};

} // namespace oc
