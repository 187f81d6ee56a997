#pragma once

#include "oc_services/entities/oc_Log.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace oc
{

// The table of the log screen: time, category, source and text of each entry of the last answer. A cell
// cut off by its column shows its whole text as a tooltip. Message thread only.
class BrowseLogDetailsPanel : public juce::TableListBox, public juce::TableListBoxModel
{
public:
    BrowseLogDetailsPanel();
    ~BrowseLogDetailsPanel() override;

    // Replaces the rows.
    void update(const std::vector<Log>& rows);
    const std::vector<Log>& getRows() const { return rows; }

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked(int, int, const juce::MouseEvent&) override {}
    juce::String getCellTooltip(int row, int columnId) override;
    void lookAndFeelChanged() override;

private:
    void applyTextColour();

    std::vector<Log> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseLogDetailsPanel)
};

} // namespace oc
