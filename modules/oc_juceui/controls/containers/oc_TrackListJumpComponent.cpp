/*
 * Shows a row such as Tracks (007/120), with buttons for the start, the current track and the end
 * of a list. The setters write the numbers into the button texts and lay the row out again,
 * because its widths depend on the text. Clicks go through callListeners() to the registered
 * listeners, which do the jumping. Styling and layout need an OVLookAndFeelBase and do nothing
 * without one.
 */
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

namespace
{
juce::String paddedNumber(int number)
{
    // 7 becomes 007, while 1234 stays as it is.
    return juce::String(number).paddedLeft('0', 3);
}

void placeCentred(juce::Component& child, int x, int width, int height, int parentHeight)
{
    child.setBounds(x, (parentHeight - height) / 2, width, height);
}
} // namespace

TrackListJumpComponent::TrackListJumpComponent()
    : tracksButton("Tracks", Resources::JuceTranslate("Show beginning of track list")),
      currentButton("Current", Resources::JuceTranslate("Show the currently playing track")),
      endButton("End", Resources::JuceTranslate("Show end of track list"))
{
    openingLabel.setText("(", juce::dontSendNotification);
    slashLabel.setText("/", juce::dontSendNotification);
    closingLabel.setText(")", juce::dontSendNotification);
    for (auto* button : { &tracksButton, &currentButton, &endButton })
        button->addListener(this);
    addAndMakeVisible(tracksButton);
    addAndMakeVisible(openingLabel);
    addAndMakeVisible(currentButton);
    addAndMakeVisible(slashLabel);
    addAndMakeVisible(endButton);
    addAndMakeVisible(closingLabel);
    // Fonts come first, since the two setters below measure text for the layout.
    style();
    // Zero hides the current number and the slash, so the row starts as Tracks (000).
    setCurrentTrackNumber(0);
    setNumberOfTracks(0);
}

TrackListJumpComponent::~TrackListJumpComponent()
{
    for (auto* button : { &tracksButton, &currentButton, &endButton })
        button->removeListener(this);
}

void TrackListJumpComponent::style()
{
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel());
    if (theme == nullptr)
        return;
    const juce::Font font = theme->getTableHeaderFont();
    const juce::Colour colour = theme->getTableHeaderTextColour();
    const juce::String tracks = Resources::JuceTranslate("Tracks");
    tracksButton.setButtonText(theme->getCapitalizeTableHeaders() ? tracks.toUpperCase() : tracks);
    for (auto* button : { &tracksButton, &currentButton, &endButton })
    {
        theme->prepareLabelButton(*button, font, colour);
        button->setJustificationType(juce::Justification::centred);
    }
    for (auto* label : { &openingLabel, &slashLabel, &closingLabel })
    {
        theme->prepareLabel(*label, font, colour);
        label->setJustificationType(juce::Justification::centred);
    }
    // Sized here because its text changes only here; resized() reads this size and does not
    // measure it again.
    tracksButton.setSize(theme->getWidthToFitText(tracksButton), theme->getHeightToFitText(tracksButton));
}

void TrackListJumpComponent::setCurrentTrackNumber(int number)
{
    currentTrackNumber = number;
    currentButton.setButtonText(paddedNumber(number));
    // Zero stands for no current track: (007/120) shrinks to (120).
    currentButton.setVisible(number != 0);
    slashLabel.setVisible(number != 0);
    resized();
}

void TrackListJumpComponent::setNumberOfTracks(int number)
{
    numberOfTracks = number;
    endButton.setButtonText(paddedNumber(number));
    resized();
}

void TrackListJumpComponent::showPosition(int currentNumber, int tracks)
{
    bool changed = false;
    // Unchanged numbers cost no layout, so this suits repeated calls.
    if (tracks != numberOfTracks)
    {
        setNumberOfTracks(tracks);
        changed = true;
    }
    if (currentNumber != currentTrackNumber)
    {
        setCurrentTrackNumber(currentNumber);
        changed = true;
    }
    if (changed)
        resized();
}

int TrackListJumpComponent::getPreferedHeight()
{
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel());
    if (theme == nullptr)
        return 0;
    // The tallest button decides; the punctuation labels are not counted.
    return std::max({ theme->getHeightToFitText(tracksButton), theme->getHeightToFitText(currentButton),
                      theme->getHeightToFitText(endButton) });
}

void TrackListJumpComponent::addListener(Listener* listener)
{
    // Null and repeated registrations are ignored, so a listener is called once per event.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void TrackListJumpComponent::removeListener(Listener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

// Last added first; a listener may remove itself (or an earlier one) while it is called.
void TrackListJumpComponent::callListeners(void (Listener::*event)())
{
    // With three listeners, if the first one called removes itself, i goes on to 2 and still fits.
    // If it removes two, the size is 1 and i = 2 is skipped.
    for (size_t i = listeners.size(); i > 0; --i)
    {
        if (i > listeners.size())
            continue;
        (listeners[i - 1]->*event)();
    }
}

void TrackListJumpComponent::buttonClicked(juce::Button* button)
{
    if (button == &tracksButton)
        callListeners(&Listener::onJumpToBegin);
    else if (button == &currentButton)
        callListeners(&Listener::onJumpToCurrent);
    else if (button == &endButton)
        callListeners(&Listener::onJumpToEnd);
}

void TrackListJumpComponent::lookAndFeelChanged()
{
    // Sets the button width that resized() relies on, so it must run first.
    style();
    resized();
}

void TrackListJumpComponent::resized()
{
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel());
    if (theme == nullptr)
        return;
    const int height = getHeight();
    // Places a label at x and hands back its width, so that the next part can start where it ends.
    const auto fitLabel = [&](juce::Label& label, int x)
    {
        const int width = theme->getWidthToFitText(label);
        placeCentred(label, x, width, theme->getHeightToFitText(label), height);
        return width;
    };
    const auto fitButton = [&](LabelButton& button, int x)
    {
        const int width = theme->getWidthToFitText(button);
        placeCentred(button, x, width, theme->getHeightToFitText(button), height);
        return width;
    };

    const int tracksWidth = tracksButton.getWidth();
    placeCentred(tracksButton, 0, tracksWidth, tracksButton.getHeight(), height);
    const int openingWidth = fitLabel(openingLabel, tracksWidth + 4);
    // With a 50 px first button and a 6 px bracket, the bracket covers 54 to 60 and the next part
    // starts at 59, one pixel closer.
    int x = tracksWidth + openingWidth + 3;
    // Hidden parts add no width, so the end number moves up to the bracket.
    if (currentButton.isVisible())
        x += fitButton(currentButton, x);
    if (slashLabel.isVisible())
        x += fitLabel(slashLabel, x);
    const int endWidth = fitButton(endButton, x);
    fitLabel(closingLabel, x + endWidth);
}

} // namespace oc
