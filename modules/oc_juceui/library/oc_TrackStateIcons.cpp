/*
 * Sets the small state icons of a reused track row from the track, its reference and its media.
 * fillTrack and fillMedia share the deleted button, so a row has to run fillTrack first: that
 * clears the button, and fillMedia can only turn it on. Pictures are made in the given colour just
 * for icons that show; a hidden button may keep an old one.
 */
#include "oc_juceui/library/oc_TrackStateIcons.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/library/oc_TrackListCell.h"
#include "oc_services/general/oc_OrvaImage.h"

#include <memory>

namespace oc
{

void setStateIconImage(juce::DrawableButton& button, juce::Drawable* drawing)
{
    // DrawableButton copies the images it is given, so the drawing can be deleted on return. It
    // must not be null, since JUCE asserts on a missing normal image.
    const std::unique_ptr<juce::Drawable> owned(drawing);
    button.setImages(owned.get());
}

juce::Image albumPictureOf(const ITrack* track)
{
    if (track == nullptr)
        return {};
    const auto album = track->getAlbum();
    if (album == nullptr)
        return {};
    return OrvaImage::LoadAlbumPicture(album->getPlaylistImagePath());
}

void TrackStateIcons::fillTrack(const ITrackRef* ref, const ITrack* track, juce::Colour colour) const
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const bool isExported = track != nullptr && track->getAlreadyExported();
    exported.setVisible(isExported);
    if (isExported)
        setStateIconImage(exported, icons.createExportSettingsIcon(colour));
    const bool isPinned = ref != nullptr && ref->getPinned();
    pinned.setVisible(isPinned);
    if (isPinned)
        setStateIconImage(pinned, icons.createPinIcon(colour));
    deleted.setVisible(false);
    deleted.setTooltip({});
    // A duplicate is marked only while the option is on, and being pinned exempts it: a pinned
    // duplicate shows the pin but no delete icon.
    if (Options::NoDuplicatesInPlaylists() && ref != nullptr && !isPinned && ref->getIsDuplicateInTrackList())
    {
        setStateIconImage(deleted, icons.createDeleteIcon(colour));
        deleted.setTooltip(
            Resources::JuceTranslate("The track will be removed from the playlist, it is a duplicate track"));
        deleted.setVisible(true);
    }
}

void TrackStateIcons::fillMedia(const ITrackMedia& media, juce::Colour colour, bool playStatusShown) const
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const bool marked = media.markedForDeletion();
    // There is no else branch: for unmarked media, a duplicate mark set by fillTrack has to stay.
    // For marked media, this tooltip replaces the one about duplicates.
    if (marked)
    {
        setStateIconImage(deleted, icons.createDeleteIcon(colour));
        deleted.setTooltip(deletionTooltip(media));
        deleted.setVisible(true);
    }
    const bool isTrimmed = media.getTrimmed();
    trimmed.setVisible(isTrimmed);
    if (isTrimmed)
        setStateIconImage(trimmed, icons.createTrimIcon(colour));
    const bool isStreaming = !media.getWritingHasFinished();
    streaming.setVisible(isStreaming);
    if (isStreaming)
        setStateIconImage(streaming, icons.createStreamingIcon(colour));

    // Hidden first, so that neither the early return nor the default case leaves the icon of the
    // row's previous track: a status of 2, for example, shows nothing.
    playStatus.setVisible(false);
    if (!playStatusShown || marked)
        return;
    switch (media.getPlayStatus())
    {
    case 1:
        setStateIconImage(playStatus, icons.createPlayStatusStartedIcon(colour));
        playStatus.setTooltip(Resources::JuceTranslate("The track has been given a quick listen"));
        playStatus.setVisible(true);
        break;
    case 0:
        setStateIconImage(playStatus, icons.createPlayStatusUnplayedIcon(colour));
        playStatus.setTooltip(Resources::JuceTranslate("The track has not been played yet"));
        playStatus.setVisible(true);
        break;
    default:
        break;
    }
}

} // namespace oc
