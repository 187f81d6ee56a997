/*
 * Hands the drawing of a text editor's background and outline to the program's look-and-feel. The
 * fill is painted in paint(), below the text, and the outline in paintOverChildren(), above it, so
 * scrolled text cannot cover the outline.
 */
#include "oc_juceui/controls/labels/oc_HighlightedTextEditor.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

HighlightedTextEditor::HighlightedTextEditor(const juce::String& name, juce::juce_wchar passwordCharacter)
    : juce::TextEditor(name, passwordCharacter)
{
    // JUCE draws none of its own outline or background: the look-and-feel draws both.
    setColour(outlineColourId, juce::Colours::transparentBlack);
    setColour(focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour(backgroundColourId, juce::Colours::transparentBlack);
    setColour(highlightedTextColourId, OVLookAndFeelBase::of(*this).getHighlightTextColour());
}

void HighlightedTextEditor::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    // A colour set on the component itself overrides the look-and-feel's, so the one from the
    // constructor would stay after a theme switch unless set again here.
    setColour(highlightedTextColourId, OVLookAndFeelBase::of(*this).getHighlightTextColour());
    repaint();
}

void HighlightedTextEditor::paint(juce::Graphics& g)
{
    OVLookAndFeelBase::of(*this).fillHighlightedTextEditorBackground(g, getWidth(), getHeight(), *this);
}

void HighlightedTextEditor::paintOverChildren(juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren(g);
    OVLookAndFeelBase::of(*this).drawHighlightedTextEditorOutline(g, getWidth(), getHeight(), *this);
}

} // namespace oc
