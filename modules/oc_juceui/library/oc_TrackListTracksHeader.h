#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;
class ITrackView;

// The strip over the title column of a track table: the track counter with its jump links and the search
// button. It only reads the view; the table listens to its buttons.
class TrackListTracksHeader : public juce::Component
{
public:
    explicit TrackListTracksHeader(CoreView& coreView);

    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> view);
    // Brings the counter's numbers up to date with the view.
    void refreshCaption();

    void paint(juce::Graphics& g) override;
    void resized() override;

    TitlebarButton& getSearchButton() { return searchButton; }
    TrackListJumpComponent& getTrackCounter() { return trackCounter; }

private:
    static constexpr int buttonSize = 18;
    CoreView& coreView;
    TitlebarButton searchButton;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    TrackListJumpComponent trackCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackListTracksHeader)
};

} // namespace oc
