#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/controls/labels/oc_HighlightedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class BrowseDetailsLookup;
class NavigationTree;

// The search row of a browse column: Return writes the field's text into the query's search text and runs
// the query again; leaving the field only stores a changed text for the next query.
class BrowseSearchEntry : public juce::Component, public juce::TextEditor::Listener
{
public:
    BrowseSearchEntry(NavigationTree& tree, ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup);
    ~BrowseSearchEntry() override;

    // What the creating item does at once: the field's font, the node's tooltip shown while it is empty,
    // and the query's current search text.
    void setUp(const IOVListView::Entry& entry);

    void resized() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    juce::TextEditor& getTextField() { return textField; }

protected:
    juce::String fieldText() const { return textField.getText(); }
    NavigationTree& tree;
    ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup;

private:
    HighlightedTextEditor textField { {}, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseSearchEntry)
};

} // namespace oc
