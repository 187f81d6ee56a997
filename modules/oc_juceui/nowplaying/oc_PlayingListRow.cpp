/*
 * Supplies the parts that list rows have in common, leaving layout, playing and dragging to the
 * derived row. The constructor sets tooltips and edge indents only; a derived class calls addIcons
 * to make the icons children and styleIcons to give them pictures, again whenever the theme
 * colours change. Filling a row then switches single icons on, and clearMediaLine takes a reused
 * row back towards empty. Mouse events either update the pressed flag and repaint, or go to the
 * virtual playRow and dragRow.
 */
#include "oc_juceui/nowplaying/oc_PlayingListRow.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <memory>

namespace oc
{

PlayingListRow::PlayingListRow()
{
    actionButton.setTooltip(Resources::JuceTranslate("Show the track action menu"));
    playingIcon.setTooltip(Resources::JuceTranslate("The track is currently playing"));
    streamingIcon.setTooltip(Resources::JuceTranslate("The track is currently streaming"));
    pinnedIcon.setTooltip(Resources::JuceTranslate("The track is pinned to this playlist"));
    trimmedIcon.setTooltip(Resources::JuceTranslate("The track was manually trimmed"));
    exportedIcon.setTooltip(Resources::JuceTranslate("The track has been exported already"));
    streamingIcon.setEdgeIndent(1);
    deletedIcon.setEdgeIndent(1);
    pinnedIcon.setEdgeIndent(2);
    trimmedIcon.setEdgeIndent(2);
    playStatusIcon.setEdgeIndent(2);
    exportedIcon.setEdgeIndent(0);
}

void PlayingListRow::addIcons()
{
    // addChildComponent leaves visibility alone, and a JUCE component starts out hidden, so these
    // six stay unseen until a filling shows them. The play status icon below is visible from the
    // start.
    for (auto* icon : { &playingIcon, &streamingIcon, &deletedIcon, &pinnedIcon, &trimmedIcon, &exportedIcon })
        addChildComponent(*icon);
    addAndMakeVisible(playStatusIcon);
}

TrackStateIcons PlayingListRow::stateIcons()
{
    // The six icons have the same type, so swapping two of them would still compile and show the
    // wrong mark. The loudspeaker is not part of the set.
    return { streamingIcon, deletedIcon, pinnedIcon, trimmedIcon, playStatusIcon, exportedIcon };
}

void PlayingListRow::styleIcons(const OVLookAndFeelBase& theme, juce::Colour marks)
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    setStateIconImage(playingIcon, icons.createLoudspeakerIcon(theme.getHighlightTextColour()));
    setStateIconImage(streamingIcon, icons.createStreamingIcon(marks));
    setStateIconImage(deletedIcon, icons.createDeleteIcon(marks));
    setStateIconImage(pinnedIcon, icons.createPinIcon(marks));
    setStateIconImage(trimmedIcon, icons.createTrimIcon(marks));
    setStateIconImage(playStatusIcon, icons.createPlayStatusUnplayedIcon(marks));
    setStateIconImage(exportedIcon, icons.createExportSettingsIcon(marks));

    const juce::Colour bars = theme.getHighlightTextColour();
    // These three drawables belong to this function and are freed when it returns. They differ
    // only in the fill colour behind the same bars.
    const std::unique_ptr<juce::Drawable> normal(icons.createMenuIcon(bars, theme.getTitlebarButtonNormalFillColour()));
    const std::unique_ptr<juce::Drawable> over(icons.createMenuIcon(bars, theme.getTitlebarButtonMouseOverFillColour()));
    const std::unique_ptr<juce::Drawable> down(icons.createMenuIcon(bars, theme.getTitlebarButtonMouseDownFillColour()));
    actionButton.setImages(normal.get(), over.get(), down.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PlayingListRow::clearMediaLine()
{
    // The element type is spelled out because the list mixes a label with buttons, from which no
    // common pointer type can be deduced.
    for (juce::Component* hidden : std::initializer_list<juce::Component*> {
             &stationLabel, &deletedIcon, &pinnedIcon, &streamingIcon, &trimmedIcon, &playStatusIcon, &playingIcon })
        hidden->setVisible(false);
    // Goes through the setter so that the remembered wish is cleared as well as the label.
    setLengthVisible(false);
    isPlaying = false;
}

void PlayingListRow::setLengthVisible(bool v)
{
    lengthVisible = v;
    // The action button's visibility is read only at this moment. Whoever shows or hides the
    // button has to call this again, passing lengthVisible to keep the earlier wish.
    lengthLabel.setVisible(v && !actionButton.isVisible());
}

void PlayingListRow::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PlayingListRow::mouseUp(const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void PlayingListRow::mouseDoubleClick(const juce::MouseEvent&) { playRow(); }

// JUCE sends this repeatedly while the mouse moves with the button down, so dragRow has to cope
// with being called again during one drag.
void PlayingListRow::mouseDrag(const juce::MouseEvent&) { dragRow(); }

} // namespace oc
