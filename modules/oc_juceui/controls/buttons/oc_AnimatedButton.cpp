/*
 * Shows one of up to eight drawings according to a button's enabled, pressed, hovered and toggled
 * state, and fades between them. setImages copies the drawings in as invisible children;
 * buttonStateChanged asks getCurrentImage which to show and either swaps at once or starts a fade.
 * After a fade, the outgoing drawing, which stayed visible beneath the new one, is hidden by
 * changeListenerCallback. TitlebarButton builds its images from the theme's colours in updateIcon,
 * which has to run again for new colours to show.
 */
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"

#include "oc_juceui/general/oc_OVLookAndFeel.h"

namespace oc
{

namespace
{
// One animator serves the whole desktop, so its change messages also arrive for animations of
// other components.
juce::ComponentAnimator& animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

} // namespace

AnimatedButton::AnimatedButton(const juce::String& name) : juce::Button(name)
{
    animator().addChangeListener(this);
}

AnimatedButton::~AnimatedButton()
{
    // The desktop's animator outlives the button, so the listener and running fades are taken off
    // it before the drawings go.
    animator().removeChangeListener(this);
    for (auto& drawing : drawings)
        if (drawing != nullptr)
            animator().cancelAnimation(drawing.get(), false);
}

// Copies are kept, so the caller still owns what it passed and may delete it afterwards. A null
// empties its slot, and the getters then fall back to another one.
void AnimatedButton::setImages(const juce::Drawable* normal, const juce::Drawable* over, const juce::Drawable* down,
                               const juce::Drawable* disabled, const juce::Drawable* normalOn,
                               const juce::Drawable* overOn, const juce::Drawable* downOn,
                               const juce::Drawable* disabledOn)
{
    const juce::Drawable* given[slotCount] = { normal, over, down, disabled, normalOn, overOn, downOn, disabledOn };
    for (int s = 0; s < slotCount; ++s)
    {
        // The assignment below deletes the old drawing, so its fade must end first.
        if (drawings[static_cast<size_t>(s)] != nullptr)
            animator().cancelAnimation(drawings[static_cast<size_t>(s)].get(), false);
        drawings[static_cast<size_t>(s)] = given[s] != nullptr ? given[s]->createCopy() : nullptr;
    }
    // Each goes behind the ones already there: the down drawing ends up frontmost.
    const Slot order[slotCount] = { downSlot,   downOnSlot,   overSlot,     overOnSlot,
                                    normalSlot, normalOnSlot, disabledSlot, disabledOnSlot };
    for (Slot s : order)
        if (auto* drawing = slot(s))
        {
            // Clicks and hovering must reach the button, not the drawing lying on it.
            drawing->setInterceptsMouseClicks(false, false);
            drawing->setAlpha(0.0f);
            addChildComponent(drawing, 0);
        }
    // The drawing it pointed to is gone. Null also makes buttonStateChanged treat the new image as
    // a change and show it.
    current = nullptr;
    resized();
    buttonStateChanged();
    repaint();
}

// The colours come in pairs for normal, over, down and disabled. The on slots stay empty, so a
// toggled button uses the getters' fallbacks.
void AnimatedButton::setImages(OVIcons::IconFunction icon, juce::Colour c1, juce::Colour c2, juce::Colour c3,
                               juce::Colour c4, juce::Colour c5, juce::Colour c6, juce::Colour c7, juce::Colour c8)
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    std::unique_ptr<juce::Drawable> normal((icons.*icon)(c1, c2));
    std::unique_ptr<juce::Drawable> over((icons.*icon)(c3, c4));
    std::unique_ptr<juce::Drawable> down((icons.*icon)(c5, c6));
    std::unique_ptr<juce::Drawable> disabled((icons.*icon)(c7, c8));
    setImages(normal.get(), over.get(), down.get(), disabled.get(), nullptr, nullptr, nullptr, nullptr);
}

// An icon function takes two colours, and the unwanted one is made transparent: the stroked form
// uses the first, the filled form the second. The choice is kept in strokedForm for a later
// rebuild.
void AnimatedButton::setFilledOrStroked(OVIcons::IconFunction icon, bool stroked, juce::Colour normal,
                                        juce::Colour over, juce::Colour down, juce::Colour disabled)
{
    const juce::Colour none = juce::Colours::transparentBlack;
    strokedForm = stroked;
    if (stroked)
        setImages(icon, normal, none, over, none, down, none, disabled, none);
    else
        setImages(icon, none, normal, none, over, none, down, none, disabled);
}

void AnimatedButton::setStrokedImages(OVIcons::IconFunction icon, juce::Colour normal, juce::Colour over,
                                      juce::Colour down, juce::Colour disabled)
{
    setFilledOrStroked(icon, true, normal, over, down, disabled);
}

void AnimatedButton::setFilledImages(OVIcons::IconFunction icon, juce::Colour normal, juce::Colour over,
                                     juce::Colour down, juce::Colour disabled)
{
    setFilledOrStroked(icon, false, normal, over, down, disabled);
}

// Without a theme nothing happens and the present images stay.
void AnimatedButton::setStrokedImages(OVIcons::IconFunction icon)
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        setStrokedImages(icon, theme->getTitlebarButtonNormalFillColour(),
                         theme->getTitlebarButtonMouseOverFillColour(), theme->getTitlebarButtonMouseDownFillColour(),
                         theme->getTitlebarButtonDisabledFillColour());
}

void AnimatedButton::setFilledImages(OVIcons::IconFunction icon)
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        setFilledImages(icon, theme->getTitlebarButtonNormalFillColour(), theme->getTitlebarButtonMouseOverFillColour(),
                        theme->getTitlebarButtonMouseDownFillColour(), theme->getTitlebarButtonDisabledFillColour());
}

void AnimatedButton::setEdgeIndent(int indent)
{
    // The indent applies on all four sides: a width of 40 with an indent of 5 leaves 30 for the
    // drawing.
    edgeIndent = indent;
    resized();
}

juce::Drawable* AnimatedButton::getNormalImage() const
{
    if (getToggleState() && slot(normalOnSlot) != nullptr)
        return slot(normalOnSlot);
    return slot(normalSlot);
}

// While toggled, even the normal on drawing wins over the plain over drawing, so hovering does not
// make a toggled button look untoggled.
juce::Drawable* AnimatedButton::getOverImage() const
{
    if (getToggleState())
    {
        if (slot(overOnSlot) != nullptr)
            return slot(overOnSlot);
        if (slot(normalOnSlot) != nullptr)
            return slot(normalOnSlot);
    }
    return slot(overSlot) != nullptr ? slot(overSlot) : slot(normalSlot);
}

juce::Drawable* AnimatedButton::getDownImage() const
{
    // The down drawing of the other toggle state is no substitute: a toggled button with an empty
    // downOnSlot goes on to getOverImage, which tries overOnSlot first.
    juce::Drawable* down = getToggleState() ? slot(downOnSlot) : slot(downSlot);
    return down != nullptr ? down : getOverImage();
}

juce::Drawable* AnimatedButton::getDisabledImage() const
{
    if (slot(disabledSlot) != nullptr)
        return slot(disabledSlot);
    if (getToggleState() && slot(normalOnSlot) != nullptr)
        return slot(normalOnSlot);
    return slot(normalSlot);
}

// Disabled comes before pressed and pressed before hovered, as a pressed button is usually hovered
// as well.
juce::Drawable* AnimatedButton::getCurrentImage() const
{
    if (!isEnabled())
        return slot(disabledSlot) != nullptr ? slot(disabledSlot) : getNormalImage();
    if (isDown())
        return getDownImage();
    if (isOver())
        return getOverImage();
    return getNormalImage();
}

void AnimatedButton::resized()
{
    const juce::Rectangle<float> area(static_cast<float>(edgeIndent), static_cast<float>(edgeIndent),
                                      static_cast<float>(getWidth() - 2 * edgeIndent),
                                      static_cast<float>(getHeight() - 2 * edgeIndent));
    // Drawings are scaled by a transform and keep their proportions, centred in the area.
    for (auto& drawing : drawings)
        if (drawing != nullptr)
            drawing->setTransformToFit(area, juce::RectanglePlacement::centred);
}

void AnimatedButton::hide(juce::Drawable* drawing)
{
    if (drawing == nullptr)
        return;
    // With alpha back at 0, the next fade of this drawing starts from nothing.
    drawing->setVisible(false);
    drawing->setAlpha(0.0f);
    drawing->toBack();
}

// Acts only when the chosen drawing differs from the shown one. Fades of both are cancelled
// without jumping to their end, so a quick move in and out goes on from the alpha reached.
void AnimatedButton::buttonStateChanged()
{
    juce::Drawable* target = getCurrentImage();
    if (target == current)
        return;
    if (target != nullptr)
        animator().cancelAnimation(target, false);
    if (current != nullptr)
        animator().cancelAnimation(current, false);
    juce::Drawable* const down = slot(downSlot);
    juce::Drawable* const disabled = slot(disabledSlot);
    // Going to or from the down or disabled drawing happens at once, so a press shows without
    // delay. An empty down or disabled slot also equals a null current, and then the first image
    // appears without a fade.
    const bool instant = target == down || current == down || target == disabled || current == disabled;
    juce::Drawable* const previous = current;
    current = target;
    if (instant)
    {
        hide(previous);
        if (target != nullptr)
        {
            target->toFront(false);
            target->setAlpha(1.0f);
            target->setVisible(true);
        }
        return;
    }
    // The old drawing keeps its alpha beneath, so the button does not go blank while the new one
    // fades in.
    if (previous != nullptr)
        previous->toBack();
    if (target != nullptr)
    {
        target->toFront(false);
        target->setVisible(true);
        // The target's own bounds are passed as the final ones, so just the alpha changes, at an
        // even speed.
        animator().animateComponent(target, target->getBounds(), 1.0f, transitionLength, false, 1.0, 1.0);
    }
}

void AnimatedButton::enablementChanged()
{
    juce::Button::enablementChanged();
    // This alpha covers the whole button on top of the drawing's own, so a button without a
    // disabled drawing still looks faded.
    setAlpha(isEnabled() ? 1.0f : 0.2f);
    buttonStateChanged();
}

// After a fade the drawings that were faded over are tidied away.
void AnimatedButton::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // While this button's own fade runs, the drawing beneath is still needed, whatever animation
    // the message was about.
    if (current != nullptr && animator().isAnimating(current))
        return;
    // Through the fallbacks a drawing can come up twice, or be null; hide copes with both.
    for (juce::Drawable* drawing : { getDownImage(), getOverImage(), getNormalImage(), getDisabledImage() })
        if (drawing != current)
            hide(drawing);
}

ButtonStripAnimatedButton::ButtonStripAnimatedButton(const juce::String& name) : AnimatedButton(name) {}

bool ButtonStripAnimatedButton::getItemSize(int height, bool, int& size)
{
    // Makes a square item: a height of 24 gives a size of 24.
    size = height;
    return true;
}

void ButtonStripAnimatedButton::onMouseIsOverGroupChanged(bool isOver)
{
    if (isOver == mouseIsOverGroup)
        return;
    mouseIsOverGroup = isOver;
    // Runs before buttonStateChanged, so whatever it changes is in place when the image is picked.
    setMouseIsOverGroup(isOver);
    buttonStateChanged();
}

TitlebarButton::TitlebarButton(const juce::String& name, const std::string& icon)
    : ButtonStripAnimatedButton(name), iconName(icon)
{
    // If no theme is found, updateIcon returns early and the button has no images until it is
    // called again or images are set.
    updateIcon();
}

TitlebarButton::TitlebarButton(const juce::String& name, OVIcons::IconFunction icon)
    : ButtonStripAnimatedButton(name), iconFunction(icon)
{
    // iconName stays empty here, which makes updateIcon take the branch for icon functions.
    updateIcon();
}

void TitlebarButton::updateIcon()
{
    auto* theme = OVLookAndFeelBase::find(*this);
    if (theme == nullptr)
        return;
    // The order matches the first four parameters of setImages, so made[1] below is the over
    // drawing.
    const juce::Colour colours[4] = { theme->getTitlebarButtonNormalFillColour(),
                                      theme->getTitlebarButtonMouseOverFillColour(),
                                      theme->getTitlebarButtonMouseDownFillColour(),
                                      theme->getTitlebarButtonDisabledFillColour() };
    if (iconName.empty())
    {
        // The form the owner chose stays: a stroke-only icon in the filled form draws nothing.
        if (iconFunction != nullptr && usesStrokedForm())
            setStrokedImages(iconFunction, colours[0], colours[1], colours[2], colours[3]);
        else if (iconFunction != nullptr)
            setFilledImages(iconFunction, colours[0], colours[1], colours[2], colours[3]);
        return;
    }
    const OVIcons& icons = OVLookAndFeel::getIcons();
    std::unique_ptr<juce::Drawable> made[4];
    for (int i = 0; i < 4; ++i)
        made[i] = icons.createIcon(iconName, juce::Colours::transparentBlack, colours[i]);
    setImages(made[0].get(), made[1].get(), made[2].get(), made[3].get(), nullptr, nullptr, nullptr, nullptr);
}

} // namespace oc
