/*
 * Shows a station by copying its texts into labels once, in the constructor, and by arranging them
 * beside the logo. The layout measures each text and stacks it under the one before, then puts the
 * button row level with the logo's lower edge and the track table below. A theme change reloads
 * the logo, and a click on the homepage link opens the station's address.
 */
#include "oc_juceui/library/oc_InternetRadioPanel.h"

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackSourceButtons.h"
#include "workspace/oc_Workspace.h"

#include <algorithm>
#include <cmath>

namespace oc
{

InternetRadioPanel::InternetRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                                       ReferenceCountedObjectPtr<TrackList> trackList)
    : TrackSourcePanel(coreView, std::move(source), std::move(trackList))
{
    for (juce::Component* child : std::initializer_list<juce::Component*> { &homepage, &description, &genres, &format })
        addAndMakeVisible(*child);
    homepage.addListener(this);
    // With a source that is not a station the texts stay empty and the page still works, as
    // setLogo() then passes an empty address.
    if (const Radio* radio = station())
    {
        homepage.setButtonText(juce::String::fromUTF8(radio->Homepage().c_str()));
        description.setText(juce::String::fromUTF8(radio->getColumnString(RadioColumn::description).c_str()),
                            juce::dontSendNotification);
        genres.setText(juce::String::fromUTF8(radio->getColumnString(RadioColumn::genres).c_str()),
                       juce::dontSendNotification);
        format.setText(juce::String::fromUTF8(radio->getColumnString(RadioColumn::formatAndBitRate).c_str()),
                       juce::dontSendNotification);
    }
    setLogo(false);
    updatePanel(false);
}

// Null when the source is missing or of another type, so callers test the result.
Radio* InternetRadioPanel::station() const { return dynamic_cast<Radio*>(source.get()); }

void InternetRadioPanel::setLogo(bool force)
{
    const Radio* radio = station();
    setArtwork(radio != nullptr ? radio->getLogoUrl() : std::string(), radio != nullptr ? radio->getLogoPath() : File::nonexistent,
               &OVIcons::createStationPlaceholder, force);
}

void InternetRadioPanel::lookAndFeelChanged()
{
    TrackSourcePanel::lookAndFeelChanged();
    // The station is the same as before, so the reload has to be forced for the new theme.
    setLogo(true);
}

void InternetRadioPanel::buttonClicked(juce::Button* button)
{
    if (button != &homepage)
    {
        TrackSourcePanel::buttonClicked(button);
        return;
    }
    // The address comes from the web directory or a stream header: only a web address is opened, never
    // through a shell.
    if (const Radio* radio = station())
        platform::Workspace::openWebAddress(radio->Homepage());
}

void InternetRadioPanel::resized()
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    // At a width of 600 the logo is (600 - 40) / 2 = 280 wide and 157.5, rounded up to 158, high.
    // The cap of 320 is reached at a width of 680.
    const int logoWidth = std::min(320, static_cast<int>(std::ceil((width - 40) * 0.5)));
    const int logoHeight = static_cast<int>(std::ceil(logoWidth * 9.0 / 16.0));
    logo.setBounds(10, 15, std::max(0, logoWidth), std::max(0, logoHeight));

    const int x = logoWidth + 30;
    // At a width of 600 the text column starts at 310 and may be 280 wide, which leaves 10 pixels
    // at the right edge.
    const int maxWidth = width - 40 - logoWidth;
    int fitWidth = 0, fitHeight = 0;
    // Returns the lower edge of the placed label, which is the top of the next one.
    auto placeLabel = [&](juce::Label& label, int y)
    {
        lookAndFeel.getDimensionsToFit(label, maxWidth, fitWidth, fitHeight);
        label.setBounds(x, y, fitWidth, fitHeight);
        return y + fitHeight;
    };
    int y = placeLabel(title, 15);
    // An empty homepage or description takes no height, so the lines below move up.
    if (homepage.getButtonText().isNotEmpty())
    {
        lookAndFeel.getDimensionsToFit(homepage, maxWidth, fitWidth, fitHeight);
        homepage.setBounds(x, y, fitWidth, fitHeight);
        y += fitHeight;
    }
    if (description.getText().isNotEmpty())
        y = placeLabel(description, y);
    y = placeLabel(genres, y + 10);
    placeLabel(format, y);

    // The play button is sized first because its height decides where the row starts.
    playButton.sizeToFitContent();
    TrackSourceButtons::layOutRow(x, logo.getBottom() - playButton.getHeight(), playButton, recordButton, favoriteButton,
                                  moreButton);
    if (trackTable != nullptr)
        trackTable->setBounds(7, logo.getBottom() + 20, width - 30, std::max(0, getHeight() - logo.getBottom() - 20));
}

} // namespace oc
