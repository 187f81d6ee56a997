/*
 * Shows log entries in a table whose cells are labels, not painted text. The object is its own
 * model: update() stores the rows and makes the table ask for its cells again, and
 * refreshComponentForCell() fills a reused or new label for each. Tooltips are worked out from
 * those same labels, so they depend on the font and width the cell has at that moment.
 */
#include "oc_juceui/library/BrowseLog/oc_BrowseLogDetailsPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_juceui/controls/containers/oc_TableColumns.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{

// The first value is the column id that comes back as columnId and goes on to
// Log::getColumnText(), so an added column needs an id known there.
constexpr TableColumn logTableColumns[] = {
    { Log::TimeColumn, "Time", 160 },
    { Log::CategoryColumn, "Category", 120 },
    { Log::SourceColumn, "Source", 160 },
    { Log::MessageColumn, "Text", 400 },
};

} // namespace

BrowseLogDetailsPanel::BrowseLogDetailsPanel() : juce::TableListBox("BrowseLogDetailsPanel", nullptr)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The model base is built after the table: it can be handed over only now.
    setModel(this);
    setMultipleSelectionEnabled(true);
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    setRowHeight(lookAndFeel.getTableRowHeight());
    setHeaderHeight(lookAndFeel.getTableHeaderHeight());
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    applyTextColour();
    addTableColumns(*this, logTableColumns);
}

BrowseLogDetailsPanel::~BrowseLogDetailsPanel()
{
    // Detached while the rows and the model base still exist; both are destroyed before the table
    // base, which would otherwise hold a dangling model.
    setModel(nullptr);
}

void BrowseLogDetailsPanel::applyTextColour()
{
    setColour(juce::ListBox::textColourId, OVLookAndFeelBase::of(*this).getPrimaryTextColor());
}

void BrowseLogDetailsPanel::update(const std::vector<Log>& newRows)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The rows have to be in place before updateContent(), which asks the model for their number
    // and for the cells.
    rows = newRows;
    updateContent();
    repaint();
}

int BrowseLogDetailsPanel::getNumRows()
{
    return static_cast<int>(rows.size());
}

void BrowseLogDetailsPanel::paintRowBackground(juce::Graphics& g, int, int width, int height, bool selected)
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    lookAndFeel.drawListEntryBackground(g, { 0, 0, width, height }, false, selected, false,
                                        lookAndFeel.getListEntryBackgroundPlayingFillColour(),
                                        lookAndFeel.getListEntryBackgroundPlayingStrokeColour(),
                                        lookAndFeel.getListEntryBackgroundOnFillColour(),
                                        lookAndFeel.getListEntryBackgroundOnStrokeColour());
}

// The table owns what is returned here. An existing component that is not handed back has to be
// deleted in this method, or it leaks.
juce::Component* BrowseLogDetailsPanel::refreshComponentForCell(int row, int columnId, bool selected,
                                                                juce::Component* existing)
{
    // The table may ask for rows past the end, for example after the list got shorter; the
    // leftover cell is dropped.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    auto* label = dynamic_cast<juce::Label*>(existing);
    if (label == nullptr)
    {
        delete existing;
        label = new juce::Label();
        // Keeps the text from being squeezed to fit, so a long one is cut off and getCellTooltip()
        // has something to show.
        label->setMinimumHorizontalScale(1.0f);
        label->setBorderSize({ 0, 4, 0, 4 });
        label->setJustificationType(juce::Justification::centredLeft);
        // The mouse goes through to the row below, which handles the selection and asks for the
        // cell tooltip.
        label->setInterceptsMouseClicks(false, false);
    }
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    // Font, text and colour are set on every call, not just for a new label, since a label is
    // reused for other rows, selection states and looks.
    label->setFont(lookAndFeel.getRegularTextFont());
    const juce::String text = juce::String::fromUTF8(rows[static_cast<size_t>(row)].getColumnText(columnId).c_str());
    label->setText(text, juce::dontSendNotification);
    label->setTooltip(text);
    label->setColour(juce::Label::textColourId,
                     selected ? lookAndFeel.getHighlightTextColour() : findColour(juce::ListBox::textColourId));
    return label;
}

// A text that needs 430 pixels in a label 400 wide gets a tooltip; one that needs exactly 400 gets
// none. A cell without a component at present gives an empty string.
juce::String BrowseLogDetailsPanel::getCellTooltip(int row, int columnId)
{
    auto* label = dynamic_cast<juce::Label*>(getCellComponent(columnId, row));
    if (label == nullptr)
        return {};
    // Only a text its column cuts off.
    if (label->getWidth() < OVLookAndFeelBase::of(*this).getWidthToFitText(*label))
        return label->getText();
    return {};
}

void BrowseLogDetailsPanel::lookAndFeelChanged()
{
    juce::TableListBox::lookAndFeelChanged();
    // Has to come before updateContent(), as the refreshed cells read this colour through
    // findColour().
    applyTextColour();
    updateContent();
    repaint();
}

} // namespace oc
