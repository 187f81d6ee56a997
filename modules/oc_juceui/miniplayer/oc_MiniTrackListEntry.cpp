/*
 * Builds, fills and lays out one row of the mini track list. fill takes a track-view entry, sets
 * texts, colours, images and visibility, and ends in resized, which places the parts by what is
 * visible at that moment. The hover handlers swap the loudspeaker and the length for the action
 * button and run the same layout again. Playing and dragging go back to the owning list, by row
 * number and track reference, so both must be renewed through setReference when the row is reused.
 */
#include "oc_juceui/miniplayer/oc_MiniTrackListEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackActionPanel.h"
#include "oc_juceui/library/oc_TrackRefDrop.h"
#include "oc_juceui/library/oc_TrackStateIcons.h"
#include "oc_juceui/miniplayer/oc_MiniTrackList.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace oc
{

namespace
{
// Counts a hidden label as zero, so a row without a station line centres its title alone. A font
// 13.5 px high counts as 14.
int miniRowLineHeight(const juce::Label& label)
{
    return label.isVisible() ? static_cast<int>(std::ceil(label.getFont().getHeight())) : 0;
}
} // namespace

// Picture, placeholder, length and action button are added hidden; fill and the pointer decide
// when they show. The row has no text until fill has run.
MiniTrackListEntry::MiniTrackListEntry(MiniTrackList& owner, ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber)
    : MouseEnterGroup(static_cast<juce::Component&>(*this)), list(owner), trackRef(std::move(ref)), row(rowNumber)
{
    setName("Mini Tracklist Entry");
    addChildComponent(actionButton);
    // The picture, labels and icons are added after the button and would otherwise lie above it.
    actionButton.setAlwaysOnTop(true);
    albumPicture.setInterceptsMouseClicks(false, false);
    addChildComponent(albumPicture);
    placeholder.setEdgeIndent(0);
    placeholder.setInterceptsMouseClicks(false, false);
    addChildComponent(placeholder);
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(stationLabel);
    addChildComponent(lengthLabel);
    addIcons();
    // Labels pass clicks on to the row, which plays on double-click and drags.
    for (juce::Component* part : std::initializer_list<juce::Component*> { &titleLabel, &stationLabel, &lengthLabel })
        part->setInterceptsMouseClicks(false, false);
    actionButton.addListener(this);
    // Does nothing if no theme is found yet; lookAndFeelChanged runs it again later.
    style();
}

// The button is inherited and outlives this class's part of the object, so it must not keep a
// pointer to it as listener.
MiniTrackListEntry::~MiniTrackListEntry() { actionButton.removeListener(this); }

// Swaps only the reference and the row number. Texts, picture and icons stay those of the former
// track until fill is called.
void MiniTrackListEntry::setReference(ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber)
{
    if (ref != trackRef)
        trackRef = std::move(ref);
    row = rowNumber;
}

void MiniTrackListEntry::style()
{
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    OVLookAndFeelBase& theme = *found;
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const juce::Font font = theme.getRegularTextFont();
    theme.prepareLabel(titleLabel, font, theme.getPrimaryTextColor());
    theme.prepareLabel(stationLabel, font, theme.getSecondaryTextColor());
    theme.prepareLabel(lengthLabel, font, theme.getSecondaryTextColor());
    lengthLabel.setJustificationType(juce::Justification::centredRight);
    setStateIconImage(placeholder, icons.createLogoRectangle(theme.getPlaceholderBackgroundColor(),
                                                          theme.getPlaceholderStrokeColor()));
    styleIcons(theme, theme.getSecondaryTextColor());
}

void MiniTrackListEntry::lookAndFeelChanged() { style(); }

// At most one of picture and placeholder is visible. With the option off both are hidden, and
// resized then starts the text at the left edge.
void MiniTrackListEntry::fillPicture(const ReferenceCountedObjectPtr<ITrack>& track)
{
    const juce::Image picture = albumPictureOf(track.get());
    albumPicture.setImage(picture, nullptr, 3.0f);
    const bool shown = Options::ShowAlbumArtInNowPlaying();
    albumPicture.setVisible(shown && picture.isValid());
    placeholder.setVisible(shown && !picture.isValid());
}

// Visibility must be settled before the final resized, which gives room only to visible parts. A
// null track reference gives an empty title and no media line. Without a theme the row is left as
// it was.
void MiniTrackListEntry::fill(const ITrackView::Item& entry)
{
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    const OVLookAndFeelBase& theme = *found;
    const bool playing = entry.getIsPlaying();
    const juce::Colour textColour = playing ? theme.getHighlightTextColour() : theme.getPrimaryTextColor();
    const juce::Colour iconColour = playing ? theme.getHighlightTextColour() : theme.getSecondaryTextColor();
    const auto track = trackRef != nullptr ? trackRef->getITrack() : nullptr;

    fillPicture(track);
    titleLabel.setText(trackRef != nullptr
                           ? juce::String::fromUTF8(trackRef->getColumnString(TrackRefColumn::titleAndArtist).c_str())
                           : juce::String(),
                       juce::dontSendNotification);
    titleLabel.setColour(juce::Label::textColourId, textColour);
    stateIcons().fillTrack(trackRef.get(), track.get(), iconColour);

    if (trackRef != nullptr && trackRef->getITrackMedia() != nullptr)
        fillMediaLine(entry, iconColour);
    else
        clearMediaLine();
    // The row's own bounds have not changed, so JUCE would not call this by itself.
    resized();
}

// Needs a track reference with media, which fill has checked; the media is used here without a
// test.
void MiniTrackListEntry::fillMediaLine(const ITrackView::Item& entry, juce::Colour iconColour)
{
    const auto media = trackRef->getITrackMedia();
    stationLabel.setText(juce::String::fromUTF8(trackRef->getColumnString(TrackRefColumn::station).c_str()),
                         juce::dontSendNotification);
    stationLabel.setColour(juce::Label::textColourId, iconColour);
    stationLabel.setVisible(true);
    stateIcons().fillMedia(*media, iconColour, true);
    if (!media->markedForDeletion())
        playStatus = media->getPlayStatus();

    lengthLabel.setColour(juce::Label::textColourId, iconColour);
    // A length is shown only when the media is fully written and not a live stream.
    setLengthVisible(media->getWritingHasFinished() && !media->getIsLiveStreaming());
    if (media->getWritingHasFinished())
        lengthLabel.setText(StringUtils::getDurationString(media->getLengthInSeconds()), juce::dontSendNotification);

    // The loudspeaker is drawn anew only for a playing row, as it stays hidden on the others.
    if (entry.getIsPlaying())
        setStateIconImage(playingIcon, OVLookAndFeel::getIcons().createLoudspeakerIcon(iconColour));
    // Kept for paint and for the hover handlers, which have no entry to ask.
    isPlaying = entry.getIsPlaying();
    playingIcon.setVisible(isPlaying && !actionButton.isVisible());
}

void MiniTrackListEntry::paint(juce::Graphics& g)
{
    juce::Rectangle<int> area = getLocalBounds().withTrimmedLeft(4);
    if (auto* theme = OVLookAndFeelBase::find(*this))
        theme->drawNavigationEntryBackground(g, area, hover, pressed, isPlaying);
}

// Works from the visibility of the children, so it has to run after each change of it and not just
// after a change of size.
void MiniTrackListEntry::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    int x = 8;
    if (albumPicture.isVisible() || placeholder.isVisible())
    {
        // In a row 60 px high the picture is 52 px square and the text starts at 68; without
        // picture and placeholder it starts at 8.
        const int s = height - 8;
        albumPicture.setBounds(8, 4, s, s);
        placeholder.setBounds(8, (height - s) / 2, s, s);
        x = s + 16;
    }
    playingIcon.setBounds(width - 26, (height - 18) / 2, 18, 18);
    actionButton.setBounds(width - 30, (height - 22) / 2, 22, 22);
    // The text ends left of whatever stands at the right edge. In a row 300 px wide that is 270
    // with the action button, 296 without it, and 274 with the loudspeaker, which begins at 274.
    int right = actionButton.isVisible() ? width - 30 : width - 4;
    if (playingIcon.isVisible())
        right -= 22;

    const int h1 = miniRowLineHeight(titleLabel);
    const int h2 = miniRowLineHeight(stationLabel);
    // Centres the two lines as a block: two lines of 18 px in a 60 px row start at 12 and 30.
    // Lines too tall for the row start at 0 instead of above it.
    const int y = std::max(0, height - h1 - h2) / 2;
    titleLabel.setBounds(x, y, right - x, h1);
    const int y2 = y + h1;

    bool anyIcon = false;
    // Places the visible icons from left to right and moves x past each one; hidden icons leave no
    // hole. With the streaming and pinned icons, x goes from 68 to 83 to 100, and the gap below
    // makes it 104.
    const auto place = [&](juce::Component& icon, int dy, int size)
    {
        if (!icon.isVisible())
            return;
        icon.setBounds(x, y2 + dy, size, size);
        x += size;
        anyIcon = true;
    };
    place(streamingIcon, 3, 15);
    place(playStatusIcon, 2, 15);
    place(trimmedIcon, 2, 17);
    place(pinnedIcon, 2, 17);
    place(exportedIcon, 1, 17);
    place(deletedIcon, 3, 14);
    if (anyIcon)
        x += 4;
    lengthLabel.setBounds(x, y2, right - x, h2);
    // Both labels share the line: the length is right-aligned over all of it, and the station
    // stops 8 px before the length's text. With right 274, x 104 and a text 40 px wide the station
    // gets 122 px and ends at 226.
    const int stationWidth = lengthLabel.isVisible()
                                 ? right - lengthLabel.getFont().getStringWidth(lengthLabel.getText()) - x - 8
                                 : right - x;
    stationLabel.setBounds(x, y2, stationWidth, h2);
}

void MiniTrackListEntry::onMouseEnterGroup(const juce::MouseEvent&)
{
    // The action button stands where the loudspeaker and the length are; they give way while it shows.
    actionButton.setVisible(trackRef != nullptr);
    playingIcon.setVisible(isPlaying && !actionButton.isVisible());
    lengthLabel.setVisible(lengthVisible && !actionButton.isVisible());
    hover = true;
    repaint();
    // Runs after the visibility changes, because the right edge of the text depends on the button.
    resized();
}

// Restores the loudspeaker and the length from isPlaying and lengthVisible, not from what was
// visible on entering, so a row filled again under the pointer comes out right.
void MiniTrackListEntry::onMouseExitGroup(const juce::MouseEvent&)
{
    if (actionButton.isVisible())
        actionButton.setVisible(false);
    playingIcon.setVisible(isPlaying);
    lengthLabel.setVisible(lengthVisible);
    hover = false;
    repaint();
    resized();
}

void MiniTrackListEntry::playRow() { list.rowDoubleClicked(row); }

void MiniTrackListEntry::dragRow() { startTrackRefDrag(*this, list, trackRef, list.getLive()); }

// The panel gets the bounds of the whole row, not those of the button.
void MiniTrackListEntry::buttonClicked(juce::Button* button)
{
    if (button == &actionButton && trackRef != nullptr)
        TrackActionPanel::launchAsync(list.getCoreView(), { trackRef }, nullptr, getScreenBounds());
}

} // namespace oc
