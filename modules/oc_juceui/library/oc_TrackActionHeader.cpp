/*
 * Keeps a call-out's header in step with its page stack. When the stack reports a change of focus,
 * the header shows the Back arrow if the focus is above the first page, reads the focused page's
 * title from a property on that page, and lays itself out again. Clicks go the other way: Back or
 * the title pops pages off the stack, and Done ends the call-out's modal state. Because titles
 * live on the pages, a page should have its title before it is pushed.
 */
#include "oc_juceui/library/oc_TrackActionHeader.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/controls/stackcomponent/oc_PageText.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

const juce::Identifier TrackActionHeader::contentTitlePropertyId("TrackActionHeader_Title");

void TrackActionHeader::setStackContentTitle(juce::Component* page, const juce::String& text)
{
    setPageText(page, contentTitlePropertyId, text);
}

juce::String TrackActionHeader::getStackContentTitle(juce::Component* page)
{
    return getPageText(page, contentTitlePropertyId);
}

TrackActionHeader::TrackActionHeader(CoreView& view) : coreView(view)
{
    // The bare header lets clicks through to what lies behind it, while its buttons still get
    // them.
    setInterceptsMouseClicks(false, true);
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);

    const auto arrow = std::unique_ptr<juce::Drawable>(
        OVLookAndFeel::getIcons().createBackArrowIcon(theme.getSecondaryIconNormalFillColour()));
    // The button makes its own copies of the drawable, so the arrow may go at the end of the
    // constructor.
    backButton.setImages(arrow.get());
    backButton.setTooltip(Resources::JuceTranslate("Go Back"));
    backButton.setSize(12, 18);
    backButton.setEdgeIndent(0);
    backButton.addListener(this);
    backButton.setWantsKeyboardFocus(false);
    addChildComponent(backButton);

    addChildComponent(doneButton);
    doneButton.setSize(60, 22);
    doneButton.addListener(this);
    doneButton.setWantsKeyboardFocus(false);
    doneButton.setButtonText(Resources::JuceTranslate("Done"));

    title.setFont(theme.getDialogCaptionFont());
    title.setColour(LabelButton::textColourId, theme.getDialogCaptionTextColour());
    title.setMinimumHorizontalScale(1.0f);
    title.setBorderSize(juce::BorderSize<int>(0));
    title.setClickable(false);
    title.addListener(this);
    title.setWantsKeyboardFocus(false);
    addAndMakeVisible(title);
}

void TrackActionHeader::setBackButtonVisibility(bool visible)
{
    // The flag starts false, like the hidden button, so the two agree from the start. The title is
    // clickable only along with the arrow, and the layout shifts to make room for it.
    if (visible == backButtonVisible)
        return;
    backButtonVisible = visible;
    backButton.setVisible(visible);
    title.setClickable(visible);
    resized();
}

void TrackActionHeader::setDoneButtonVisibility(bool visible)
{
    if (visible == doneButtonVisible)
        return;
    doneButtonVisible = visible;
    doneButton.setVisible(visible);
    resized();
}

void TrackActionHeader::refreshTitles()
{
    // Without a stack or a focused page the old title stays.
    if (StackComponent* stack = getTargetStack())
        if (juce::Component* page = stack->getStackFocusContent())
            title.setButtonText(getStackContentTitle(page));
    resized();
}

void TrackActionHeader::stackComponentContentChanged(StackComponent*)
{
    refreshTitles();
}

void TrackActionHeader::stackComponentFocusChanged(StackComponent* stack)
{
    setBackButtonVisibility(stack != nullptr && stack->getStackFocusIndex() > 0);
    refreshTitles();
}

void TrackActionHeader::buttonClicked(juce::Button* button)
{
    if (button == &backButton || button == &title)
        goBack();
    else if (button == &doneButton)
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->exitModalState(0);
}

void TrackActionHeader::goBack()
{
    StackComponent* stack = getTargetStack();
    if (stack == nullptr)
        return;
    const int focus = stack->getStackFocusIndex();
    if (focus <= 0)
        return;
    // The pages about to go are told first and the queue is drained while they still exist; then
    // they are popped. With the focus at 1 of two pages, page 1 goes and page 0 remains.
    for (int i = focus; i < stack->getStackSize(); ++i)
        StackComponent::aboutToCloseComponent(stack->getContentComponentAtIndex(i));
    coreView.flush();
    stack->popComponentsAboveIndex(focus - 1, true, true);
}

void TrackActionHeader::paint(juce::Graphics& g)
{
    if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
        theme->drawDialogTitleSeparator(g, 20, getHeight() - 1, getWidth() - 40, getHeight());
}

void TrackActionHeader::lookAndFeelChanged()
{
    if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
        title.setFont(theme->getDialogCaptionFont());
    resized();
    repaint();
}

void TrackActionHeader::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const juce::Font font = title.getFont();
    // Sizes follow the title font: at a height of 22 the arrow is 18 high and 12 wide, and in a
    // header 45 high it sits at 13.
    const int f = static_cast<int>(font.getHeight() + 0.5f);
    const int backHeight = f - 4;
    backButton.setBounds(20, (height - backHeight) / 2, static_cast<int>(backHeight / 18.0 * 12.0), backHeight);

    const int titleX = backButtonVisible ? backButton.getWidth() + 28 : 20;
    const int rightRoom = doneButtonVisible ? doneButton.getWidth() + 24 : 8;
    // At width 320 with that arrow and no Done button, the title starts at 40 and may take up to
    // 320 - 40 - 8 = 272; a text 100 wide takes 124. Too little room gives 0 rather than a
    // negative width.
    const int titleWidth = std::min(font.getStringWidth(title.getButtonText()) + 24, width - titleX - rightRoom);
    title.setBounds(titleX, (height - f) / 2, std::max(0, titleWidth), f);

    if (doneButtonVisible)
        doneButton.setTopLeftPosition(width - doneButton.getWidth() - 8, (height - 15 - backButton.getHeight()) / 2);
}

} // namespace oc
