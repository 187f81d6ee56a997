/*
 * Builds the icons as JUCE drawables, mostly by putting colours into embedded SVG text and parsing
 * the result. Data runs from svgText, which reads a resource, through createColouredDrawable,
 * which swaps the placeholders for the paint that paintText writes, to createDrawable, which
 * parses the XML. The macros near the end generate the one-colour and two-colour operations over
 * that route and differ only in which argument reaches which placeholder. Three shapes, the
 * favourite star, the menu icon and the playlist sync arrows, are drawn from paths in code
 * instead.
 */
#include "oc_juceui/general/oc_OVIcons.h"

#include "oc_EmbeddedResources_icons.h"
#include "oc_basics/string/oc_StringUtils.h"

namespace oc
{

namespace
{
// Stands in for a placeholder that gets no colour from the caller: toSVGString turns it into the
// SVG keyword none, so that part is left unpainted.
const juce::Colour none = juce::Colours::transparentBlack;

// The explicit size bounds the read, so the resource bytes need no terminating zero.
juce::String svgText(const Icons::EmbeddedResource& resource)
{
    return juce::String::fromUTF8(reinterpret_cast<const char*>(resource.data), static_cast<int>(resource.size));
}

// Writes a colour as an SVG attribute value. Hex digits need a leading #, but the keyword must
// stay bare: opaque red becomes #FF0000FF, while transparent black stays none.
juce::String paintText(const juce::Colour& colour)
{
    const juce::String text = toSVGString(colour);
    return text == "none" ? text : "#" + text;
}

// Two sync arrows chasing each other round a circle, in a 24 x 24 box.
const char* const playlistSyncPath =
    "m 3.54 8.92 l 4.21 7.50 l 5.11 6.21 l 6.21 5.11 l 7.50 4.21 l 8.92 3.54 l 10.44 3.14 l 12.00 3.00 l 13.56 3.14 l "
    "15.08 3.54 l 16.50 4.21 l 17.79 5.11 l 18.89 6.21 l 20.89 4.54 l 19.32 9.62 l 14.91 9.56 l 16.90 7.89 l 16.11 "
    "7.10 l 15.20 6.46 l 14.19 5.99 l 13.11 5.70 l 12.00 5.60 l 10.89 5.70 l 9.81 5.99 l 8.80 6.46 l 7.89 7.10 l 7.10 "
    "7.89 l 6.46 8.80 l 5.99 9.81 z m 20.46 15.08 l 19.79 16.50 l 18.89 17.79 l 17.79 18.89 l 16.50 19.79 l 15.08 "
    "20.46 l 13.56 20.86 l 12.00 21.00 l 10.44 20.86 l 8.92 20.46 l 7.50 19.79 l 6.21 18.89 l 5.11 17.79 l 3.11 19.46 "
    "l 4.68 14.38 l 9.09 14.44 l 7.10 16.11 l 7.89 16.90 l 8.80 17.54 l 9.81 18.01 l 10.89 18.30 l 12.00 18.40 l 13.11 "
    "18.30 l 14.19 18.01 l 15.20 17.54 l 16.11 16.90 l 16.90 16.11 l 17.54 15.20 l 18.01 14.19 z";
} // namespace

juce::String toSVGString(const juce::Colour& colour)
{
    // Only these two exact values become none. Another colour with zero alpha, such as transparent
    // red, still gives digits: FF000000.
    if (colour == juce::Colours::transparentBlack || colour == juce::Colours::transparentWhite)
        return "none";
    // JUCE keeps alpha in the top byte, while SVG's eight-digit form has it last, so the bytes are
    // reassembled: opaque (255, 204, 15) gives FFCC0FFF. The casts come before the shifts because
    // a red of 128 or more shifted by 24 would not fit a signed int.
    const juce::uint32 value = (juce::uint32(colour.getRed()) << 24) | (juce::uint32(colour.getGreen()) << 16) |
                               (juce::uint32(colour.getBlue()) << 8) | juce::uint32(colour.getAlpha());
    // toHexString drops leading zeros, so opaque blue, 0x0000FFFF, comes out as ffff. Without the
    // padding, those four digits would be read as a different colour.
    return juce::String::toHexString(static_cast<juce::int64>(value)).paddedLeft('0', 8).toUpperCase();
}

// The parameter svgText hides the function of that name, so the text must arrive already read from
// its resource.
juce::Drawable* OVIcons::createColouredDrawable(const juce::String& svgText, const juce::Colour& fill,
                                                const juce::Colour& stroke) const
{
    // This is plain text replacement before parsing: every occurrence of a placeholder is
    // coloured, and a colour whose placeholder is absent from the text has no effect.
    const juce::String coloured =
        svgText.replace("#{fillColour}", paintText(fill)).replace("#{strokeColour}", paintText(stroke));
    return createDrawable(coloured);
}

juce::Drawable* OVIcons::createDrawable(const juce::String& svgText) const
{
    const std::unique_ptr<juce::XmlElement> svg = juce::XmlDocument(svgText).getDocumentElement();
    // Text that is not well-formed XML gives no element. createFromSVG can also return null, when
    // the root element is not svg, so callers must be ready for a null drawable.
    if (svg == nullptr)
        return nullptr;
    return juce::Drawable::createFromSVG(*svg).release();
}

std::unique_ptr<juce::Drawable> OVIcons::createIcon(const std::string& name, const juce::Colour& first,
                                                    const juce::Colour& second) const
{
    using OneColour = juce::Drawable* (OVIcons::*)(juce::Colour) const;
    struct Entry
    {
        const char* prefix;
        OneColour create;
    };
    // Entries are tried from top to bottom and the first match wins, so a prefix that begins with
    // another entry's prefix must stand above that entry.
    static const Entry table[] = {
        { "sleeptimer", &OVIcons::createSleepTimerIcon },
        { "SuggestRadio", &OVIcons::createSuggestRadioIcon },
        { "GiveFeedback", &OVIcons::createGiveFeedbackIcon },
        { "Settings", &OVIcons::createSettingsIcon },
        { "Help", &OVIcons::createHelpIcon },
    };
    if (name.empty())
        return nullptr;
    // The operation is a member pointer and so is called through this. It receives second as its
    // one colour, which goes to the fill placeholder, and its raw result is wrapped at once so
    // that ownership is never loose.
    for (const Entry& entry : table)
        if (StringUtils::StartsWithCi(name, entry.prefix))
            return std::unique_ptr<juce::Drawable>((this->*entry.create)(second));
    return nullptr;
}

juce::DrawablePath* OVIcons::createFavoriteShape(bool on, const juce::Colour& colour) const
{
    juce::Path star;
    // Five points round the origin, inner radius 1 and outer radius 3, with the first point
    // straight up at (0, -3). Part of the star has negative coordinates, so it has to be placed or
    // scaled before it fits an area that starts at 0, 0.
    star.addStar({ 0.0f, 0.0f }, 5, 1.0f, 3.0f, 0.0f);
    auto* shape = new juce::DrawablePath();
    shape->setPath(star);
    // The "on" state has a fixed yellow; the colour argument counts only when the star is off.
    shape->setFill(on ? juce::Colour(255, 204, 15) : colour);
    return shape;
}

juce::DrawableComposite* OVIcons::createMenuIcon(juce::Colour bars, juce::Colour circle) const
{
    auto* composite = new juce::DrawableComposite();

    juce::DrawablePath disc;
    juce::Path discPath;
    discPath.addEllipse(0.0f, 0.0f, 11.0f, 11.0f);
    disc.setPath(discPath);
    disc.setFill(circle);
    // The disc is a local object, so the composite gets a heap copy, which it deletes along with
    // its other children.
    composite->addAndMakeVisible(disc.createCopy().release());
    // Done while the disc is the only child, which makes the content area the disc's 11 x 11
    // square. The bars added below lie inside it.
    composite->resetContentAreaAndBoundingBoxToFitChildren();

    // The bars cover y 3 to 4, 5 to 6 and 7 to 8, and x 2.5 to 8.5, which centres them on the
    // disc's middle at 5.5. They are added after the disc so that they are drawn over it.
    for (const float y : { 3.0f, 5.0f, 7.0f })
    {
        juce::DrawablePath bar;
        juce::Path barPath;
        barPath.addRoundedRectangle(2.5f, y, 6.0f, 1.0f, 0.5f);
        bar.setPath(barPath);
        bar.setFill(bars);
        composite->addAndMakeVisible(bar.createCopy().release());
    }
    return composite;
}

juce::DrawablePath* OVIcons::createPlaylistSyncIcon(juce::Colour colour) const
{
    juce::Path path;
    // The text is in JUCE's own path notation, where lower-case m and l take absolute coordinates:
    // "m 3.54 8.92 l 4.21 7.50" is a line between those two points. SVG would read the second pair
    // as an offset, so this string must not be moved into an SVG file as it stands.
    path.restoreFromString(playlistSyncPath);
    auto* shape = new juce::DrawablePath();
    shape->setPath(path);
    shape->setFill(colour);
    return shape;
}

// One colour in the fill placeholder.
#define OC_ICON_FILL(operation, resource)                                                                              \
    juce::Drawable* OVIcons::operation(juce::Colour colour) const                                                      \
    {                                                                                                                  \
        return createColouredDrawable(svgText(Icons::resource), colour, none);                                         \
    }
// One colour in the stroke placeholder.
#define OC_ICON_STROKE(operation, resource)                                                                            \
    juce::Drawable* OVIcons::operation(juce::Colour colour) const                                                      \
    {                                                                                                                  \
        return createColouredDrawable(svgText(Icons::resource), none, colour);                                         \
    }
// Two colours: fill and stroke text built from the arguments named first and second.
#define OC_ICON_TWO(operation, resource, fillArgument, strokeArgument)                                                 \
    juce::Drawable* OVIcons::operation(juce::Colour first, juce::Colour second) const                                  \
    {                                                                                                                  \
        return createColouredDrawable(svgText(Icons::resource), fillArgument, strokeArgument);                         \
    }

// The macro chosen here fixes where a colour goes, so a change must be matched in the header's
// comment groups. OC_ICON_TWO pastes its last two arguments in as fill and stroke: with "second,
// first", createPlayIcon(red, blue) fills with blue and strokes with red, and with "none, first"
// only the stroke is coloured.
OC_ICON_FILL(createSleepTimerIcon, sleeptimer_svg)
OC_ICON_FILL(createSuggestRadioIcon, suggestradio_svg)
OC_ICON_FILL(createGiveFeedbackIcon, givefeedback_svg)
OC_ICON_FILL(createSettingsIcon, settings_svg)
OC_ICON_FILL(createHelpIcon, help_svg)
OC_ICON_FILL(createDeleteIcon, delete_svg)
OC_ICON_FILL(createPlusIcon, plus_svg)
OC_ICON_FILL(createBackArrowIcon, backarrow_svg)
OC_ICON_FILL(createForwardArrowIcon, forwardarrow_svg)
OC_ICON_FILL(createLoudspeakerIcon, loudspeaker_svg)
OC_ICON_FILL(createLoudspeakerMutedIcon, loudspeakermuted_svg)
OC_ICON_FILL(createStreamingIcon, streaming_svg)
OC_ICON_FILL(createStreamingPausedIcon, streamingpaused_svg)
OC_ICON_FILL(createStorageLowIcon, storagelow_svg)
OC_ICON_FILL(createNoInternetIcon, nointernet_svg)
OC_ICON_FILL(createRecordingDisabledIcon, recordingdisabled_svg)
OC_ICON_FILL(createPlayStatusUnplayedIcon, playstatusunplayed_svg)
OC_ICON_FILL(createPlayStatusStartedIcon, playstatusstarted_svg)
OC_ICON_FILL(createPinIcon, pin_svg)
OC_ICON_FILL(createTrimIcon, trim_svg)
OC_ICON_FILL(createSettingsControlsIcon, settingscontrols_svg)

OC_ICON_STROKE(createPlayOutlinedIcon, playoutlined_svg)
OC_ICON_STROKE(createStopOutlinedIcon, stopoutlined_svg)
OC_ICON_STROKE(createPlusIconLight, pluslight_svg)
OC_ICON_STROKE(createFavoritesIcon, favorites_svg)
OC_ICON_STROKE(createAirplayIcon, airplay_svg)
OC_ICON_STROKE(createRecentlyPlayedIcon, recentlyplayed_svg)
OC_ICON_STROKE(createPlaylistIcon, playlist_svg)
OC_ICON_STROKE(createPopularIcon, popular_svg)
OC_ICON_STROKE(createRecommendedIcon, recommended_svg)
OC_ICON_STROKE(createNewIcon, new_svg)
OC_ICON_STROKE(createPersonalRadioOutlinedIcon, personalradiooutlined_svg)
OC_ICON_STROKE(createExportSettingsIcon, exportsettings_svg)
OC_ICON_STROKE(createGeneralSettingsIcon, generalsettings_svg)
OC_ICON_STROKE(createRecordingSettingsIcon, recordingsettings_svg)
OC_ICON_STROKE(createSwitchIcon, switch_svg)
OC_ICON_STROKE(createEditOutlinedIcon, editoutlined_svg)

OC_ICON_TWO(createPlayIcon, play_svg, second, first)
OC_ICON_TWO(createPauseIcon, pause_svg, second, first)
OC_ICON_TWO(createStopIcon, stop_svg, second, first)
OC_ICON_TWO(createMenuWithLinesIcon, menuwithlines_svg, second, first)
OC_ICON_TWO(createRenameIcon, rename_svg, second, first)
OC_ICON_TWO(createPlayNextIcon, playnext_svg, second, first)
OC_ICON_TWO(createPlayPreviousIcon, playprevious_svg, second, first)

OC_ICON_TWO(createFavoriteIcon, favorite_svg, first, second)
OC_ICON_TWO(createLogoRound, logoround_svg, first, second)
OC_ICON_TWO(createLogoRectangle, logorectangle_svg, first, second)
OC_ICON_TWO(createStationIcon, station_svg, first, second)
OC_ICON_TWO(createPlaylistPlaceholder, playlistplaceholder_svg, first, second)
OC_ICON_TWO(createStationPlaceholder, stationplaceholder_svg, first, second)
OC_ICON_TWO(createStationListPlaceholder, stationlistplaceholder_svg, first, second)

OC_ICON_TWO(createDeleteIconLight, deletelight_svg, none, first)
OC_ICON_TWO(createMoreIcon, more_svg, none, first)
OC_ICON_TWO(createJumpToLiveIcon, jumptolive_svg, none, first)
OC_ICON_TWO(createRecordContinuouslyIcon, recordcontinuously_svg, none, first)
OC_ICON_TWO(createRecordContinuouslyPausedIcon, recordcontinuouslypaused_svg, none, first)
OC_ICON_TWO(createRecordContinuouslyLightIcon, recordcontinuouslylight_svg, none, first)
OC_ICON_TWO(createRecordAndSplitIcon, recordandsplit_svg, none, first)
OC_ICON_TWO(createRecordAndSplitLightIcon, recordandsplitlight_svg, none, first)
OC_ICON_TWO(createRecordAndSplitPausedIcon, recordandsplitpaused_svg, none, first)
OC_ICON_TWO(createRecordModeIcon, recordmode_svg, none, first)

OC_ICON_TWO(createAddToPlaylistIcon, addtoplaylist_svg, second, none)
OC_ICON_TWO(createSearchIcon, search_svg, second, none)

OC_ICON_TWO(createYourStationsIcon, yourstations_svg, none, second)

#undef OC_ICON_FILL
#undef OC_ICON_STROKE
#undef OC_ICON_TWO

} // namespace oc
