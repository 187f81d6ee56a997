/*
 * Sizes, lays out and drives a grid cell made of a logo, a clickable name and a list of text lines
 * below it. Lines are measured in getItemHeight and placed in resized by the same walk over the
 * same list, so a change of gaps or order in one has to be made in the other too. Clicks are
 * turned into calls on TrackSourceActionHandler with the cell's source. After a menu has run,
 * members are touched only once a SafePointer has shown that the cell is still there.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceGridItem.h"

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"

#include <cmath>

namespace oc
{

BrowseSourceGridItem::BrowseSourceGridItem(BrowseDetailsGrid& grid, const IOVListView::Entry& entry, int index)
    : BrowseDetailsTrackSourceGridItem(grid, entry, index)
{
    BrowseSourceActions::styleName(OVLookAndFeelBase::of(*this), name);
    name.addListener(this);
    addAndMakeVisible(name);
}

BrowseSourceGridItem::~BrowseSourceGridItem() = default;

void BrowseSourceGridItem::addTextLine(juce::Label& label, juce::Colour colour, bool gapAfter)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareLabel(label, lf.getRegularTextFont(), colour);
    addAndMakeVisible(label);
    // Only the pointer is kept, so the label has to live as long as the cell uses its lines. The
    // order of the calls is the order from top to bottom.
    lines.push_back({ &label, gapAfter });
}

void BrowseSourceGridItem::fillOverlay(std::initializer_list<IconLabelButton*> buttons)
{
    for (IconLabelButton* button : buttons)
    {
        getOverlay().add(*button);
        // Removing first leaves a single registration when the same button is put into the overlay
        // again.
        button->removeListener(this);
        button->addListener(this);
    }
}

// Anything that is not a juce::Label is measured as the name, so the name is the only other
// component to pass in. The const_cast is there because the look and feel is looked up from a
// non-const component.
int BrowseSourceGridItem::textHeight(const juce::Component& text, int width) const
{
    auto& self = const_cast<BrowseSourceGridItem&>(*this);
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(self);
    int w = 0;
    int h = 0;
    if (const auto* label = dynamic_cast<const juce::Label*>(&text))
        lf.getDimensionsToFit(*label, width, w, h);
    else
        lf.getDimensionsToFit(name, width, w, h);
    return h;
}

int BrowseSourceGridItem::getItemHeight(float width) const
{
    // The logo is 16:9 inside the side margins, rounded up: 320 pixels between the margins give
    // 180, and 321 give 181 (from 180.56).
    const int logoHeight = static_cast<int>(std::ceil((static_cast<double>(width) - 2.0 * margin) * 9.0 / 16.0));
    // Two margins on each side, as in resized(); with another width the text would wrap
    // differently there and the height would not fit.
    const int textWidth = static_cast<int>(width) - 4 * margin;
    int height = logoHeight + gap + textHeight(name, textWidth) + smallGap;
    for (const TextLine& line : lines)
        if (line.label->isVisible())
            height += textHeight(*line.label, textWidth) + (line.gapAfter ? smallGap : 0);
    return height + 2 * gap;
}

void BrowseSourceGridItem::resized()
{
    layOutLogoArea();
    const int x = 2 * margin;
    // A cell narrower than four margins, such as one not sized yet, gets a text width of 0 and not
    // a negative one.
    const int textWidth = std::max(0, getWidth() - 4 * margin);
    // Read from the placed logo, so layOutLogoArea() has to run first.
    int y = getLogo().getBottom() + gap;
    const int nameHeight = textHeight(name, textWidth);
    name.setBounds(x, y, textWidth, nameHeight);
    y += nameHeight + smallGap;
    for (const TextLine& line : lines)
    {
        if (!line.label->isVisible())
            continue;
        const int h = textHeight(*line.label, textWidth);
        line.label->setBounds(x, y, textWidth, h);
        y += h + (line.gapAfter ? smallGap : 0);
    }
}

void BrowseSourceGridItem::lookAndFeelChanged()
{
    update(getEntry());
}

bool BrowseSourceGridItem::handleCommonClick(juce::Button* button)
{
    if (button == &name)
    {
        // Without a list view nothing is selected, yet the click still counts as handled.
        if (auto listView = getOwner().getListView())
            listView->selectNode(getEntry().getIOVNode());
        return true;
    }
    if (button == &getPlayButton())
    {
        TrackSourceActionHandler(getOwner().getCoreView(), getSource()).handlePlay(nullptr);
        return true;
    }
    if (button == &getFavoriteButton())
    {
        TrackSourceActionHandler(getOwner().getCoreView(), getSource()).handleFavorite(nullptr);
        return true;
    }
    return false;
}

int BrowseSourceGridItem::showMenu(const juce::PopupMenu& menu, juce::Button& anchor, bool keepHolding)
{
    const juce::Component::SafePointer<BrowseSourceGridItem> alive(this);
    setMenuShowing(true);
    const int item = BrowseSourceActions::showMenuAt(menu, anchor);
    // The same 0 as for a dismissed menu. There is no overlay left to release, as it went with the
    // cell.
    if (alive == nullptr)
        return 0;
    if (!keepHolding)
        releaseOverlay(alive);
    return item;
}

// Static and given a SafePointer, so it can be called after a step that may have deleted the cell.
void BrowseSourceGridItem::releaseOverlay(juce::Component::SafePointer<BrowseSourceGridItem> cell)
{
    if (cell == nullptr)
        return;
    cell->setMenuShowing(false);
    // The visibility is worked out from the message loop later, not inside the click that is still
    // running.
    cell->triggerAsyncUpdate();
}

void BrowseSourceGridItem::showRecordMenu()
{
    // The entry may go with the grid during the menu: nothing is read from it afterwards.
    const SourcePtr source = getSource();
    // Taken before the menu runs, because getOwner() cannot be called once the cell is gone.
    CoreView& view = getOwner().getCoreView();
    const juce::PopupMenu menu = BrowseSourceActions::createRecordMenu(BrowseSourceActions::transportOf(view), source);
    if (menu.getNumItems() == 0 || source == nullptr)
        return;
    const juce::Component::SafePointer<BrowseSourceGridItem> alive(this);
    // The overlay stays held after the menu closes, so each path from here has to end in
    // releaseOverlay() or with the cell gone.
    const int item = showMenu(menu, getRecordButton(), true);
    if (alive == nullptr)
        return;
    // A page item of 0 performs nothing; the overlay is released either way.
    if (const int pageItem = BrowseSourceActions::pageRecordItem(*source, item))
        TrackSourceActionHandler(view, source).performRecordItem(pageItem);
    releaseOverlay(alive);
}

// Does nothing for an entry without a source. No member is read after performMoreItem, so the cell
// may go while it runs; confirmDelete keeps to the same order.
void BrowseSourceGridItem::rename(juce::Button& anchor)
{
    const SourcePtr source = getSource();
    if (source != nullptr)
        TrackSourceActionHandler(getOwner().getCoreView(), source)
            .performMoreItem(TrackSourceActionHandler::renameSource, OVLookAndFeelBase::of(*this), &anchor, nullptr);
}

void BrowseSourceGridItem::confirmDelete(juce::Button& anchor)
{
    const SourcePtr source = getSource();
    if (source != nullptr)
        TrackSourceActionHandler(getOwner().getCoreView(), source)
            .performMoreItem(TrackSourceActionHandler::deleteSource, OVLookAndFeelBase::of(*this), &anchor, nullptr);
}

} // namespace oc
