#pragma once

#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTrackSourceGridItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceActions.h"

#include <vector>

namespace oc
{

// What the station, personal-radio and playlist cells share: the clickable name over a column of text
// lines, Play and Favorite, and the menus that run modally in a click while the overlay is held open. A
// modal run lets queued list notices rebuild the grid and delete the cell, so the actions take what they
// need into locals first and go on afterwards only while the cell exists.
class BrowseSourceGridItem : public BrowseDetailsTrackSourceGridItem, public juce::Button::Listener
{
public:
    using SourcePtr = BrowseSourceActions::SourcePtr;

    BrowseSourceGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);
    ~BrowseSourceGridItem() override;

    void resized() override;
    int getItemHeight(float width) const override;
    void lookAndFeelChanged() override;

    LabelButton name { "Name", {} };

protected:
    // A text line under the name; the gap follows it only where asked (the station's own description).
    void addTextLine(juce::Label& label, juce::Colour colour, bool gapAfter);
    // The overlay buttons in the given order, the cell listening to each, then the state drawn.
    void fillOverlay(std::initializer_list<IconLabelButton*> buttons);

    // The common clicks: the name, Play and Favorite. False for other buttons.
    bool handleCommonClick(juce::Button* button);
    // The record menu at the Record button, the overlay held open until its choice is done.
    void showRecordMenu();
    // The menu at the button with the overlay held open; 0 when dismissed or when the cell went meanwhile.
    // The overlay is let go as the menu closes unless asked to hold it.
    int showMenu(const juce::PopupMenu& menu, juce::Button& anchor, bool keepHolding);
    // Lets the overlay go and works out its visibility again; only while the cell exists.
    static void releaseOverlay(juce::Component::SafePointer<BrowseSourceGridItem> cell);
    void rename(juce::Button& anchor);
    void confirmDelete(juce::Button& anchor);

private:
    struct TextLine
    {
        juce::Label* label;
        bool gapAfter;
    };
    int textHeight(const juce::Component& text, int width) const;

    std::vector<TextLine> lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseSourceGridItem)
};

} // namespace oc
