/*
 * Connects a text field to the filter text of a shared lookup. setUp() fills the field from the
 * lookup and the two editor callbacks write the text back, but just the Return callback also calls
 * paramsChanged().
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

BrowseSearchEntry::BrowseSearchEntry(NavigationTree& owner, ReferenceCountedObjectPtr<BrowseDetailsLookup> params)
    : tree(owner), lookup(std::move(params))
{
    textField.setIndents(10, 4);
    textField.addListener(this);
    addAndMakeVisible(textField);
}

BrowseSearchEntry::~BrowseSearchEntry()
{
    textField.removeListener(this);
}

void BrowseSearchEntry::setUp(const IOVListView::Entry& entry)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    textField.setFont(lf.getRegularTextFont());
    const auto node = entry.getIOVNode();
    // An entry without a node or data leaves the hint empty.
    const auto data = node != nullptr ? node->getData() : nullptr;
    const std::string tooltip = data != nullptr ? data->getTooltip() : std::string();
    textField.setTextToShowWhenEmpty(juce::String::fromUTF8(tooltip.c_str()), lf.getSecondaryTextColor());
    if (lookup != nullptr)
        textField.setText(juce::String::fromUTF8(lookup->getFilterText().c_str()), true);
}

void BrowseSearchEntry::resized()
{
    // Below a width of 20 the field gets width 0, not a negative one.
    textField.setBounds(10, 0, std::max(0, getWidth() - 20), getHeight());
}

void BrowseSearchEntry::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (lookup == nullptr)
        return;
    // Stored before paramsChanged(), so that the query it starts reads the new text.
    lookup->setFilterText(fieldText().toStdString());
    lookup->paramsChanged();
}

void BrowseSearchEntry::textEditorFocusLost(juce::TextEditor&)
{
    const std::string text = fieldText().toStdString();
    if (lookup != nullptr && text != lookup->getFilterText())
        lookup->setFilterText(text);
}

} // namespace oc
