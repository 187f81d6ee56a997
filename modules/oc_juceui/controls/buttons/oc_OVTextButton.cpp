/*
 * Centres a caption label in a button whose background the look-and-feel paints. Size and layout
 * both rest on the label's fitted width, the font height and the unit u.
 */
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

OVTextButton::OVTextButton(const juce::String& name) : OVButton(name)
{
    addAndMakeVisible(label);
}

int OVTextButton::fittedTextWidth()
{
    return OVLookAndFeelBase::of(*this).getWidthToFitText(label);
}

void OVTextButton::sizeToFitContent()
{
    const float u = unit();
    const float w = static_cast<float>(fittedTextWidth());
    // Leaves 3u at each side of the text and 2u above and below.
    setSize(static_cast<int>(w + 6.0f * u), static_cast<int>(fontHeight() + 4.0f * u));
}

void OVTextButton::resized()
{
    const int w = fittedTextWidth();
    label.setBounds((getWidth() - w) / 2, static_cast<int>(2.0f * unit()), w, static_cast<int>(fontHeight()));
}

void OVTextButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    OVLookAndFeelBase::of(*this).drawOVButton(g, *this, isMouseOver, isButtonDown);
}

void OVTextButton::buttonStateChanged()
{
    repaint();
    label.setEnabled(isEnabled());
    resized();
}

void OVTextButton::enablementChanged()
{
    OVButton::enablementChanged();
    // A virtual call, so a subclass's override also updates its own children when the button is
    // enabled or disabled.
    buttonStateChanged();
}

void OVTextButton::colourChanged()
{
    repaint();
}

} // namespace oc
