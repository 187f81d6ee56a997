/*
 * Keeps a title bar in step with the page stack it controls. When the stack reports new content or
 * focus, the title is read from the focused page, and the Back button appears once a page lies
 * beneath it. Going back announces the closing pages, drains the core's queue and then pops them.
 * One shared glow effect marks the button under the mouse.
 */
#include "oc_juceui/library/oc_NavigationHeader.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/controls/stackcomponent/oc_PageText.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>

namespace oc
{

const juce::Identifier NavigationHeader::titleId("NavigationHeader_Title");
const juce::Identifier NavigationHeader::rightButtonTitleId("NavigationHeader_RightButtonTitle");

void NavigationHeader::setTitle(juce::Component* page, const juce::String& text)
{
    setPageText(page, titleId, text);
}

juce::String NavigationHeader::getTitle(juce::Component* page)
{
    return getPageText(page, titleId);
}

void NavigationHeader::setRightButtonTitle(juce::Component* page, const juce::String& text)
{
    setPageText(page, rightButtonTitleId, text);
}

juce::String NavigationHeader::getRightButtonTitle(juce::Component* page)
{
    return getPageText(page, rightButtonTitleId);
}

NavigationHeader::NavigationHeader(CoreView& view) : coreView(view)
{
    // The bar itself lets clicks through to what lies behind it, while its buttons still receive
    // them.
    setInterceptsMouseClicks(false, true);
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);

    title.setFont(theme.getPrimaryHeaderFont());
    title.setColour(LabelButton::textColourId, theme.getPrimaryHeaderColour());
    title.setMinimumHorizontalScale(1.0f);
    title.setBorderSize(juce::BorderSize<int>(0));
    title.setClickable(false);
    title.addListener(this);
    addAndMakeVisible(title);

    const auto arrow = std::unique_ptr<juce::Drawable>(
        OVLookAndFeel::getIcons().createBackArrowIcon(theme.getSecondaryIconNormalFillColour()));
    // The button keeps its own copy of the image, so the arrow can be dropped when the constructor
    // ends.
    backButton.setImages(arrow.get());
    backButton.setTooltip(Resources::JuceTranslate("Go Back"));
    backButton.setSize(10, 18);
    backButton.setEdgeIndent(0);
    backButton.addListener(this);
    // Added hidden, to match backButtonVisible, which starts as false.
    addChildComponent(backButton);

    rightButton.addListener(this);
    addChildComponent(rightButton);

    addAndMakeVisible(separator);
}

NavigationHeader::~NavigationHeader()
{
    // The buttons hold plain pointers to glow. It is declared after them and so destroyed before
    // them, which is why the pointers are cleared here.
    for (juce::Component* part : { static_cast<juce::Component*>(&title), static_cast<juce::Component*>(&backButton),
                                   static_cast<juce::Component*>(&rightButton) })
        part->setComponentEffect(nullptr);
}

void NavigationHeader::refreshTitles()
{
    StackComponent* stack = getTargetStack();
    if (stack != nullptr)
        if (juce::Component* page = stack->getStackFocusContent())
            title.setButtonText(getTitle(page));
    // The title's width follows its text, so the layout is redone after a change. Without a
    // focused page the old title stays.
    resized();
}

void NavigationHeader::stackComponentContentChanged(StackComponent*)
{
    refreshTitles();
}

void NavigationHeader::stackComponentFocusChanged(StackComponent* stack)
{
    refreshTitles();
    setBackButtonVisibility(stack != nullptr && stack->getStackFocusIndex() > 0);
}

void NavigationHeader::setBackButtonVisibility(bool visible)
{
    if (visible == backButtonVisible)
        return;
    backButtonVisible = visible;
    backButton.setVisible(visible);
    // The title acts as a second Back button, but only while there is a page to go back to.
    title.setClickable(visible);
    resized();
}

void NavigationHeader::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    backButton.setTopLeftPosition(0, (height - backButton.getHeight()) / 2);

    // With the 10 pixel arrow shown the title starts at 18, otherwise at the left edge.
    const int left = backButtonVisible ? backButton.getWidth() + 8 : 0;
    const juce::Font font = title.getFont();
    const int titleHeight = juce::roundToInt(font.getHeight());
    const int titleWidth = std::min(font.getStringWidth(title.getButtonText()) + 4, width - left);
    title.setBounds(left, (height - titleHeight) / 2, std::max(0, titleWidth), titleHeight);

    // The separator starts at the higher of the two lower edges. In a bar 44 high the arrow ends
    // at 31 and a title 20 high at 32, so the separator covers 31 to 44.
    const int separatorTop = std::min(backButton.getBottom(), title.getBottom());
    separator.setBounds(0, separatorTop, width, std::max(0, height - separatorTop));
}

void NavigationHeader::buttonClicked(juce::Button* button)
{
    if (button == &backButton || button == &title)
        goBack();
    else if (button == &rightButton)
    {
        StackComponent* stack = getTargetStack();
        juce::Component* page = stack != nullptr ? stack->getStackFocusContent() : nullptr;
        // A null page or one without the Listener interface gives null here, and the click is
        // ignored.
        if (auto* listener = dynamic_cast<Listener*>(page))
            listener->onRightButtonClicked();
    }
}

void NavigationHeader::goBack()
{
    StackComponent* stack = getTargetStack();
    if (stack == nullptr)
        return;
    const int focus = stack->getStackFocusIndex();
    if (focus <= 0)
        return;
    // Pages from the focused one to the top are told first, then the queue is flushed, then they
    // are popped, so queued work is handled while they still exist. With focus 2 of 4 pages, pages
    // 2 and 3 close and page 1 gets the focus.
    for (int i = focus; i < stack->getStackSize(); ++i)
        StackComponent::aboutToCloseComponent(stack->getContentComponentAtIndex(i));
    coreView.flush();
    stack->popComponentsAboveIndex(focus - 1, true, true);
}

void NavigationHeader::buttonStateChanged(juce::Button* button)
{
    // The effect is taken off all three first, since a single glow object serves them and may sit
    // on another button.
    for (juce::Component* part : { static_cast<juce::Component*>(&title), static_cast<juce::Component*>(&backButton),
                                   static_cast<juce::Component*>(&rightButton) })
        part->setComponentEffect(nullptr);
    const bool down = button->isDown();
    const bool over = button->isOver();
    if (!down && !over)
        return;
    const juce::Colour glowColour = OVLookAndFeelBase::of(*this).getThemeColour(ThemeColour::buttonGlow);
    glow.setShadowProperties(juce::DropShadow(glowColour.withAlpha(down ? 0.8f : 0.5f), 3, { 0, 0 }));
    // Pointing at the title lights the arrow instead, as both do the same thing.
    juce::Component* target = button == &title ? static_cast<juce::Component*>(&backButton) : button;
    target->setComponentEffect(&glow);
}

} // namespace oc
