#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace oc
{

// A colour as SVG paint: eight hex digits RRGGBBAA, or "none" for the two fully transparent colours.
juce::String toSVGString(const juce::Colour& colour);

// The program's vector icons. Every create operation builds a new drawable that the caller owns,
// in the colours it is given, so that each theme and button state can share one piece of artwork.
// The SVG texts carry two placeholders, "#{fillColour}" and "#{strokeColour}"; each operation's
// comment group says which argument reaches which placeholder.
class OVIcons
{
public:
    // The type of every two-colour operation, accepted by the drawable cache and animated buttons.
    using IconFunction = juce::Drawable* (OVIcons::*)(juce::Colour, juce::Colour) const;

    juce::Drawable* createColouredDrawable(const juce::String& svgText, const juce::Colour& fill,
                                           const juce::Colour& stroke) const;
    juce::Drawable* createDrawable(const juce::String& svgText) const;

    // The top-bar menu icons by name prefix ("Settings…", "Help…"); empty when none matches.
    std::unique_ptr<juce::Drawable> createIcon(const std::string& name, const juce::Colour& first,
                                               const juce::Colour& second) const;

    juce::DrawablePath* createFavoriteShape(bool on, const juce::Colour& colour) const;
    juce::DrawableComposite* createMenuIcon(juce::Colour bars, juce::Colour circle) const;
    juce::DrawablePath* createPlaylistSyncIcon(juce::Colour colour) const;

    // The colour goes to the fill placeholder.
    juce::Drawable* createSleepTimerIcon(juce::Colour colour) const;
    juce::Drawable* createSuggestRadioIcon(juce::Colour colour) const;
    juce::Drawable* createGiveFeedbackIcon(juce::Colour colour) const;
    juce::Drawable* createSettingsIcon(juce::Colour colour) const;
    juce::Drawable* createHelpIcon(juce::Colour colour) const;
    juce::Drawable* createDeleteIcon(juce::Colour colour) const;
    juce::Drawable* createPlusIcon(juce::Colour colour) const;
    juce::Drawable* createBackArrowIcon(juce::Colour colour) const;
    juce::Drawable* createForwardArrowIcon(juce::Colour colour) const;
    juce::Drawable* createLoudspeakerIcon(juce::Colour colour) const;
    juce::Drawable* createLoudspeakerMutedIcon(juce::Colour colour) const;
    juce::Drawable* createStreamingIcon(juce::Colour colour) const;
    juce::Drawable* createStreamingPausedIcon(juce::Colour colour) const;
    juce::Drawable* createStorageLowIcon(juce::Colour colour) const;
    juce::Drawable* createNoInternetIcon(juce::Colour colour) const;
    juce::Drawable* createRecordingDisabledIcon(juce::Colour colour) const;
    juce::Drawable* createPlayStatusUnplayedIcon(juce::Colour colour) const;
    juce::Drawable* createPlayStatusStartedIcon(juce::Colour colour) const;
    juce::Drawable* createPinIcon(juce::Colour colour) const;
    juce::Drawable* createTrimIcon(juce::Colour colour) const;
    juce::Drawable* createSettingsControlsIcon(juce::Colour colour) const;

    // The colour goes to the stroke placeholder.
    juce::Drawable* createPlayOutlinedIcon(juce::Colour colour) const;
    juce::Drawable* createStopOutlinedIcon(juce::Colour colour) const;
    juce::Drawable* createPlusIconLight(juce::Colour colour) const;
    juce::Drawable* createFavoritesIcon(juce::Colour colour) const;
    juce::Drawable* createAirplayIcon(juce::Colour colour) const;
    juce::Drawable* createRecentlyPlayedIcon(juce::Colour colour) const;
    juce::Drawable* createPlaylistIcon(juce::Colour colour) const;
    juce::Drawable* createPopularIcon(juce::Colour colour) const;
    juce::Drawable* createRecommendedIcon(juce::Colour colour) const;
    juce::Drawable* createNewIcon(juce::Colour colour) const;
    juce::Drawable* createPersonalRadioOutlinedIcon(juce::Colour colour) const;
    juce::Drawable* createExportSettingsIcon(juce::Colour colour) const;
    juce::Drawable* createGeneralSettingsIcon(juce::Colour colour) const;
    juce::Drawable* createRecordingSettingsIcon(juce::Colour colour) const;
    juce::Drawable* createSwitchIcon(juce::Colour colour) const;
    juce::Drawable* createEditOutlinedIcon(juce::Colour colour) const;

    // The first colour goes to the stroke placeholder, the second to the fill placeholder.
    juce::Drawable* createPlayIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createPauseIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createStopIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createMenuWithLinesIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRenameIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createPlayNextIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createPlayPreviousIcon(juce::Colour first, juce::Colour second) const;

    // The first colour goes to the fill placeholder, the second to the stroke placeholder.
    juce::Drawable* createFavoriteIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createLogoRound(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createLogoRectangle(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createStationIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createPlaylistPlaceholder(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createStationPlaceholder(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createStationListPlaceholder(juce::Colour first, juce::Colour second) const;

    // The first colour goes to the stroke placeholder; the second is not used.
    juce::Drawable* createDeleteIconLight(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createMoreIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createJumpToLiveIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordContinuouslyIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordContinuouslyPausedIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordContinuouslyLightIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordAndSplitIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordAndSplitLightIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordAndSplitPausedIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createRecordModeIcon(juce::Colour first, juce::Colour second) const;

    // The second colour goes to the fill placeholder; the first is not used.
    juce::Drawable* createAddToPlaylistIcon(juce::Colour first, juce::Colour second) const;
    juce::Drawable* createSearchIcon(juce::Colour first, juce::Colour second) const;

    // The second colour goes to the stroke placeholder; the first is not used.
    juce::Drawable* createYourStationsIcon(juce::Colour first, juce::Colour second) const;
};

} // namespace oc
