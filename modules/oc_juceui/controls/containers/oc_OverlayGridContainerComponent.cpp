/*
 * Collects items as children and gives them equal cells when layout() is called. Painting fills
 * the background and draws one vertical and one horizontal line in the gaps between the cells.
 * Neither add() nor a resize lays the items out, so the caller runs layout() after both.
 */
#include "oc_juceui/controls/containers/oc_OverlayGridContainerComponent.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

OverlayGridContainerComponent::OverlayGridContainerComponent(const juce::String& name, bool roundTopCornersOnly)
    : juce::Component(name), roundTopCornersOnly(roundTopCornersOnly)
{
}

void OverlayGridContainerComponent::add(juce::Component& item)
{
    items.push_back(&item);
    addAndMakeVisible(item);
}

void OverlayGridContainerComponent::layout()
{
    using Track = juce::Grid::TrackInfo;
    juce::Grid grid;
    grid.templateRows = { Track(juce::Grid::Fr(1)), Track(juce::Grid::Fr(1)) };
    grid.templateColumns = { Track(juce::Grid::Fr(1)), Track(juce::Grid::Fr(1)) };
    grid.rowGap = juce::Grid::Px(2);
    grid.columnGap = juce::Grid::Px(2);
    // Cells fill row by row, so the first two items form the top row.
    for (auto* item : items)
        grid.items.add(juce::GridItem(*item));
    grid.performLayout(getLocalBounds());
}

void OverlayGridContainerComponent::paint(juce::Graphics& g)
{
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel());
    if (theme == nullptr)
        return;
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    g.setColour(theme->getOverlayMenuBackgroundColor());
    if (roundTopCornersOnly)
    {
        juce::Path background;
        background.addRoundedRectangle(0.0f, 0.0f, width, height, 4.0f, 4.0f, true, true, false, false);
        g.fillPath(background);
    }
    else
    {
        g.fillAll();
    }
    g.setColour(theme->getOverlayMenuStrokeColor());
    // In a width of 202 the columns are 100 wide and this line takes x = 100, the first pixel of
    // the gap.
    g.fillRect(getWidth() / 2 - 1, 0, 1, getHeight());
    g.fillRect(0, getHeight() / 2 - 1, getWidth(), 1);
}

} // namespace oc
