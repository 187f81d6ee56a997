#pragma once

#include "oc_juceui/library/oc_NavigationListEntry.h"

namespace oc
{

class PersonalRadioSelectionTree;

// A row of the personal-radio picker, in the dialog's text colours. "New Personal Radio..." slides in the
// creation panel; a personal radio takes the station.
class PersonalRadioSelectionListEntry : public NavigationListEntry
{
public:
    PersonalRadioSelectionListEntry(PersonalRadioSelectionTree& owner, const IOVListView::Entry& entry);

    // The dialog colours stay as the row set them.
    void update(const IOVListView::Entry& entry) override;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void buttonClicked(juce::Button* button) override;
    bool getShowPlayButton() override { return false; }
    bool getShowFavoriteButton() override { return false; }

    const juce::Label& getNameLabel() const { return nameLabel; }
    const juce::Label& getDescription1() const { return description1; }
    const juce::Label& getDescription2() const { return description2; }

private:
    void applyDialogColours();

    PersonalRadioSelectionTree& tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PersonalRadioSelectionListEntry)
};

} // namespace oc
