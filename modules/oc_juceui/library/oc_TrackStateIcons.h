#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class ITrack;
class ITrackMedia;
class ITrackRef;

// Sets the button's picture, taking ownership of the drawing (the icon makers hand out new ones).
void setStateIconImage(juce::DrawableButton& button, juce::Drawable* drawing);

// The album picture of the track, or an invalid image when it has none.
juce::Image albumPictureOf(const ITrack* track);

// The state icons on the second line of a track's row in the now-playing and mini track lists. Rows are
// reused for other tracks, so each filling sets every icon's picture, tooltip and visibility anew.
struct TrackStateIcons
{
    juce::DrawableButton& streaming;
    juce::DrawableButton& deleted;
    juce::DrawableButton& pinned;
    juce::DrawableButton& trimmed;
    juce::DrawableButton& playStatus;
    juce::DrawableButton& exported;

    // Exported and pinned, and the mark of a duplicate the list will drop.
    void fillTrack(const ITrackRef* ref, const ITrack* track, juce::Colour colour) const;
    // Marked for deletion, trimmed, still streaming, and the play status when it is shown and the media is
    // not marked.
    void fillMedia(const ITrackMedia& media, juce::Colour colour, bool playStatusShown) const;
};

} // namespace oc
