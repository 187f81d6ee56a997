/*
 * Pages a browse query through its lookup object. The constructor compares the lookup's start
 * index and page size with the total to decide which buttons show; a click writes a new start
 * index into the same lookup and reports the change. The constructor sizes the buttons but does
 * not place them, so layout() has to follow.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowsePager.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

#include <algorithm>

namespace oc
{

BrowsePager::BrowsePager(juce::Component& owner, ReferenceCountedObjectPtr<BrowseDetailsLookup> lookup, int32_t total,
                         Style style)
    : params(std::move(lookup))
{
    previousButton.label.setText(Resources::JuceTranslate("Previous"), juce::dontSendNotification);
    nextButton.label.setText(Resources::JuceTranslate("Next"), juce::dontSendNotification);
    applyStyle(owner, style);
    for (OVTextButton* button : { &previousButton, &nextButton })
    {
        button->label.setJustificationType(juce::Justification::centred);
        // Fitted after the text and the style's font are set, as the width depends on both.
        button->sizeToFitContent();
        button->addListener(this);
        button->setWantsKeyboardFocus(false);
        owner.addChildComponent(*button);
    }
    const int start = params != nullptr ? params->getStartIndex() : 0;
    const int max = params != nullptr ? params->getMaxResults() : 0;
    // With start 50, page size 25 and total 80 both show, as 75 is below 80; at start 75 Next
    // goes, as 100 is not.
    previousButton.setVisible(start > 0);
    nextButton.setVisible(start + max < total);
}

BrowsePager::~BrowsePager()
{
    previousButton.removeListener(this);
    nextButton.removeListener(this);
}

void BrowsePager::applyStyle(juce::Component& owner, Style style)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(owner);
    for (OVTextButton* button : { &previousButton, &nextButton })
    {
        if (style == Style::primary)
            lf.preparePrimaryTextButton(*button, lf.getRegularTextFont());
        else
            lf.prepareSecondaryTextButton(*button, lf.getRegularTextFont());
    }
}

void BrowsePager::layout(int margin, int rowHeight)
{
    // A height of 90 gives a band of 60, so a button 24 high sits at y 18.
    const int band = 2 * (rowHeight / 3);
    previousButton.setTopLeftPosition(margin, (band - previousButton.getHeight()) / 2);
    // Without Previous, Next takes its place at the margin.
    const int nextX = previousButton.isVisible() ? previousButton.getWidth() + 30 : margin;
    nextButton.setTopLeftPosition(nextX, (band - nextButton.getHeight()) / 2);
}

void BrowsePager::buttonClicked(juce::Button* button)
{
    if (params == nullptr)
        return;
    // The row or cell is rebuilt with the next result; until then a second click must not move again.
    button->setEnabled(false);
    const int start = params->getStartIndex();
    const int max = params->getMaxResults();
    // Going back from 10 by 25 stops at 0 instead of -15.
    params->setStartIndex(button == &nextButton ? start + max : std::max(start - max, 0));
    params->paramsChanged();
}

} // namespace oc
