#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class CoreView;
class IOVNode;
class IOVNodeData;
class OVTrackSource;

// The station pickers of a personal radio, made, sized and set up for a call-out box.
struct TrackSourcePickers
{
    // Stations to add to the personal radio, from the library's root 3; 400 x 400.
    static std::unique_ptr<juce::Component> createAddFeeds(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source);
    // The personal radio's stations, to show and remove; 400 x 400.
    static std::unique_ptr<juce::Component> createFeedList(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source);
    // The personal radios the station can join, listed under the prepared node; 320 x 320.
    static std::unique_ptr<juce::Component> createAddToPersonalRadio(CoreView& coreView,
                                                                     ReferenceCountedObjectPtr<OVTrackSource> source,
                                                                     ReferenceCountedObjectPtr<IOVNode> node);
    // The personal-radio picker for the station in a call-out box at the anchor; nothing for a station the
    // library's node data does not hold as a track source.
    static void showAddToPersonalRadio(CoreView& coreView, const ReferenceCountedObjectPtr<IOVNodeData>& station,
                                       ReferenceCountedObjectPtr<IOVNode> node, juce::Rectangle<int> anchorArea);
    // Whether a prepared node the library answers with is the personal-radio selection that askedBy asked for:
    // the library answers every listener, each with the context its request gave.
    static bool isPersonalRadioSelectionFor(const void* askedBy, const void* context,
                                            const ReferenceCountedObjectPtr<IOVNode>& prepared);
};

} // namespace oc
