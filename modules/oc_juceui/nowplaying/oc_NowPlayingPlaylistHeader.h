#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class ITrackView;

// The bar above the now-playing list: the track counter with its jump links and the search button. Its
// owner listens to both.
class NowPlayingPlaylistHeader : public juce::Component
{
public:
    NowPlayingPlaylistHeader();

    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> view);
    // Brings the counter's numbers up to date with the view.
    void refreshCaption();
    int getPreferedHeight();
    void resized() override;

    TitlebarButton& getSearchButton() { return searchButton; }
    TrackListJumpComponent& getTrackCounter() { return trackCounter; }

private:
    static constexpr int buttonSize = 18;
    TitlebarButton searchButton;
    TrackListJumpComponent trackCounter;
    ReferenceCountedObjectPtr<ITrackView> trackView;
};

} // namespace oc
