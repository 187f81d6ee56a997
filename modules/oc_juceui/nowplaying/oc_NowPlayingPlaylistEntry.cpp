/*
 * Shows one track of the playing list and turns mouse actions on it into calls on the list.
 * setReference() points the row at a list position, fill() then reads the view's entry there and
 * sets texts, colours, icons and visibility, and ends in resized(), which places the parts from
 * what is visible. Hovering swaps the loudspeaker and the length for the action button. isPlaying
 * and lengthVisible keep what the last filling decided, so that leaving the row can restore it.
 */
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylistEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackActionPanel.h"
#include "oc_juceui/library/oc_TrackRefDrop.h"
#include "oc_juceui/library/oc_TrackStateIcons.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylist.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace oc
{

namespace
{
int nowPlayingEntryLineHeight(const juce::Font& font, const juce::Component& component)
{
    // A hidden label counts as 0 pixels, so the remaining lines are centred as one block.
    return component.isVisible() ? static_cast<int>(std::ceil(font.getHeight())) : 0;
}
} // namespace

NowPlayingPlaylistEntry::NowPlayingPlaylistEntry(NowPlayingPlaylist& owner, ReferenceCountedObjectPtr<ITrackRef> ref,
                                                 int rowNumber)
    : MouseEnterGroup(static_cast<juce::Component&>(*this)), list(owner), reference(std::move(ref)), row(rowNumber)
{
    setName("Now Playing Playlist Entry");
    actionButton.setSize(32, 32);
    // Clicks on the picture pass through to the row, so it can be double-clicked or dragged there
    // as well.
    albumArt.setInterceptsMouseClicks(false, false);
    placeholder.setInterceptsMouseClicks(false, false);

    addChildComponent(albumArt);
    albumArt.setVisible(Options::ShowAlbumArtInNowPlaying());
    addChildComponent(placeholder);
    addAndMakeVisible(titleButton);
    addAndMakeVisible(artistLabel);
    addAndMakeVisible(stationLabel);
    addChildComponent(lengthLabel);
    addIcons();
    addChildComponent(actionButton);
    // The button shares the right edge with the loudspeaker and the length, so it has to lie above
    // them.
    actionButton.setAlwaysOnTop(true);

    updateLookAndFeel();
    titleButton.addListener(this);
    actionButton.addListener(this);
}

NowPlayingPlaylistEntry::~NowPlayingPlaylistEntry()
{
    titleButton.removeListener(this);
    actionButton.removeListener(this);
}

// Stores the position and nothing more: what is on screen still belongs to the former row until
// fill() runs. The row number matters most, as fill() fetches the reference again by it and
// playRow() plays by it.
void NowPlayingPlaylistEntry::setReference(ReferenceCountedObjectPtr<ITrackRef> ref, int rowNumber)
{
    reference = std::move(ref);
    row = rowNumber;
}

void NowPlayingPlaylistEntry::fillColours(bool playing, juce::Colour& primary, juce::Colour& secondary) const
{
    auto& theme = OVLookAndFeelBase::of(const_cast<NowPlayingPlaylistEntry&>(*this));
    // A playing row uses the highlight colour for both, so its secondary texts do not stand apart
    // from the title.
    primary = playing ? theme.getHighlightTextColour() : theme.getPrimaryTextColor();
    secondary = playing ? theme.getHighlightTextColour() : theme.getSecondaryTextColor();
}

void NowPlayingPlaylistEntry::updateLookAndFeel()
{
    // Also runs from the constructor, before the row has a parent. Without a theme the styles stay
    // as they are.
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    OVLookAndFeelBase& theme = *found;
    const OVIcons& icons = OVLookAndFeel::getIcons();
    bool playing = false;
    // Asked from the view because the constructor gets here before any filling. The view can be
    // missing, or have no entry at this row.
    if (auto view = list.getTrackView())
        if (auto* entry = view->getEntry(row))
            playing = entry->getIsPlaying();
    juce::Colour primary, secondary;
    fillColours(playing, primary, secondary);

    const juce::Font font = theme.getRegularTextFont();
    theme.prepareLabelButton(titleButton, font, primary);
    theme.prepareLabel(artistLabel, font, primary);
    theme.prepareLabel(stationLabel, font, secondary);
    theme.prepareLabel(lengthLabel, font, secondary);
    lengthLabel.setJustificationType(juce::Justification::centredRight);

    // The colours are drawn into the placeholder, so a new one is made whenever the theme changes.
    placeholder.setImage({}, std::shared_ptr<juce::Drawable>(icons.createLogoRectangle(
                                 theme.getPlaceholderBackgroundColor(), theme.getPlaceholderStrokeColor())),
                         6.0f);
    styleIcons(theme, secondary);
}

void NowPlayingPlaylistEntry::fillPicture(const ReferenceCountedObjectPtr<ITrack>& track)
{
    const juce::Image picture = albumPictureOf(track.get());
    albumArt.setImage(picture, nullptr, 6.0f);
    const bool shown = Options::ShowAlbumArtInNowPlaying();
    // At most one of the two is visible: the picture if there is a valid one, else the
    // placeholder. With album art switched off both are hidden, and resized() starts the text
    // further left.
    albumArt.setVisible(shown && picture.isValid());
    placeholder.setVisible(shown && !picture.isValid());
}

void NowPlayingPlaylistEntry::fill()
{
    auto view = list.getTrackView();
    auto* entry = view != nullptr ? view->getEntry(row) : nullptr;
    // With no entry at this position the row keeps its former contents.
    if (entry == nullptr)
        return;
    reference = entry->getITrackRef();
    const bool playing = entry->getIsPlaying();
    const auto track = reference != nullptr ? reference->getITrack() : nullptr;
    juce::Colour primary, secondary;
    fillColours(playing, primary, secondary);

    fillPicture(track);
    titleButton.setButtonText(track != nullptr ? juce::String::fromUTF8(track->getTitle().c_str()) : juce::String());
    titleButton.setColour(LabelButton::textColourId, primary);
    juce::String artist;
    if (track != nullptr)
        if (const auto a = track->getArtist())
            artist = juce::String::fromUTF8(a->Name().c_str());
    // Set even when the artist is empty, as a reused row would otherwise keep the artist of its
    // former track.
    artistLabel.setText(artist, juce::dontSendNotification);
    artistLabel.setColour(juce::Label::textColourId, primary);
    stateIcons().fillTrack(reference.get(), track.get(), secondary);

    if (reference != nullptr && reference->getITrackMedia() != nullptr)
        fillMediaLine(playing, secondary);
    else
        clearMediaLine();
    // The bounds depend on which icons are visible and on the widths of the texts, both changed
    // above, and the row's size may be the same as before, so no other call would place them anew.
    resized();
}

// Needs a reference with media. fill() checks both before it calls this.
void NowPlayingPlaylistEntry::fillMediaLine(bool playing, juce::Colour secondary)
{
    const auto media = reference->getITrackMedia();
    stationLabel.setText(juce::String::fromUTF8(reference->getColumnString(TrackRefColumn::station).c_str()),
                         juce::dontSendNotification);
    stationLabel.setColour(juce::Label::textColourId, secondary);
    stationLabel.setVisible(true);
    // The loudspeaker stands in for the play status while the track plays.
    stateIcons().fillMedia(*media, secondary, !playing);

    lengthLabel.setColour(juce::Label::textColourId, secondary);
    // A length is shown for finished recordings that are not live streams. While writing goes on
    // the text is left alone, as it is not shown.
    setLengthVisible(media->getWritingHasFinished() && !media->getIsLiveStreaming());
    if (media->getWritingHasFinished())
        lengthLabel.setText(StringUtils::getDurationString(media->getLengthInSeconds()), juce::dontSendNotification);

    if (playing)
        setStateIconImage(playingIcon, OVLookAndFeel::getIcons().createLoudspeakerIcon(secondary));
    // Kept for paint(), which passes it to the background, and for onMouseExitGroup(), which
    // brings the loudspeaker back by it.
    isPlaying = playing;
    playingIcon.setVisible(playing);
}

void NowPlayingPlaylistEntry::paint(juce::Graphics& g)
{
    juce::Rectangle<int> area = getLocalBounds().withTrimmedLeft(8).withTrimmedRight(4);
    if (auto* theme = OVLookAndFeelBase::find(*this))
        theme->drawNavigationEntryBackground(g, area, mouseOver, pressed, isPlaying);
}

void NowPlayingPlaylistEntry::resized()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    const int height = getHeight();
    int x = 24;
    if (albumArt.isVisible() || placeholder.isVisible())
    {
        // In a row 82 pixels high the picture is 70 square at y 6, and the text starts at x 94.
        // Without a picture it starts at 24.
        const int s = height - 12;
        albumArt.setBounds(16, 6, s, s);
        placeholder.setBounds(16, (height - s) / 2, s, s);
        x = s + 24;
    }
    const int right = width - 8;
    playingIcon.setBounds(right - 18, (height - 18) / 2, 18, 18);
    actionButton.setBounds(width - 40, (height - 32) / 2, 32, 32);

    const int h1 = nowPlayingEntryLineHeight(titleButton.getFont(), titleButton);
    const int h2 = nowPlayingEntryLineHeight(artistLabel.getFont(), artistLabel);
    const int h3 = nowPlayingEntryLineHeight(stationLabel.getFont(), stationLabel);
    // Three lines of 18 pixels in a height of 82 leave 28, so the first starts at 14. When the
    // lines need more than the height, the block starts at 0.
    int y = std::max(0, height - h1 - h2 - h3) / 2;
    // The button is no wider than its title, so a click beside the text falls on the row and not
    // on the title link.
    titleButton.setBounds(x, y, std::min(theme.getWidthToFitText(titleButton), right - x), h1);
    y += h1;
    // The artist stops at the loudspeaker: in a row 300 wide with x at 94 it gets 180 pixels
    // instead of 198.
    const int artistWidth = playingIcon.isVisible() ? playingIcon.getX() - x : right - x;
    artistLabel.setBounds(x, y, artistWidth, h2);
    y += h2;

    bool anyIcon = false;
    // Visible icons line up from the left and hidden ones take no space. The offsets shift an icon
    // without changing the advance: from x 94, icons of 15 and 17 pixels move x to 126, and the
    // gap below makes it 128.
    const auto place = [&](juce::Component& icon, int dx, int dy, int size)
    {
        if (!icon.isVisible())
            return;
        icon.setBounds(x + dx, y + dy, size, size);
        x += size;
        anyIcon = true;
    };
    if (streamingIcon.isVisible())
    {
        streamingIcon.setBounds(x - 2, y + 2, 16, 16);
        x += 16;
        anyIcon = true;
    }
    place(playStatusIcon, 0, 2, 15);
    place(trimmedIcon, 0, 2, 17);
    place(pinnedIcon, 0, 2, 17);
    place(exportedIcon, 0, 1, 17);
    place(deletedIcon, 0, 3, 14);
    if (anyIcon)
        x += 2;
    lengthLabel.setBounds(x, y, right - x, h3);
    // The station ends 8 pixels before the right-aligned length. With a width of 300 and a length
    // text of 40 pixels it ends at 244, and the text begins near 252.
    const int stationWidth =
        lengthLabel.isVisible() ? width - lengthLabel.getFont().getStringWidth(lengthLabel.getText()) - x - 16 : right - x;
    stationLabel.setBounds(x, y, stationWidth, h3);
}

void NowPlayingPlaylistEntry::onMouseEnterGroup(const juce::MouseEvent&)
{
    actionButton.setVisible(true);
    // isPlaying and lengthVisible are left untouched here, since the exit handler restores from
    // them.
    playingIcon.setVisible(false);
    lengthLabel.setVisible(false);
    mouseOver = true;
    repaint();
}

void NowPlayingPlaylistEntry::onMouseExitGroup(const juce::MouseEvent&)
{
    actionButton.setVisible(false);
    playingIcon.setVisible(isPlaying);
    lengthLabel.setVisible(lengthVisible);
    mouseOver = false;
    repaint();
}

void NowPlayingPlaylistEntry::playRow() { list.rowDoubleClicked(row); }

void NowPlayingPlaylistEntry::dragRow() { startTrackRefDrag(*this, list, reference, list.getLive()); }

void NowPlayingPlaylistEntry::buttonClicked(juce::Button* button)
{
    // The menu gets the row's screen area. A title click goes to the list, which ignores a null
    // reference.
    if (button == &actionButton)
        TrackActionPanel::launchAsync(list.getCoreView(), { reference }, nullptr, getScreenBounds());
    else if (button == &titleButton)
        list.onTitleClicked(reference);
}

} // namespace oc
