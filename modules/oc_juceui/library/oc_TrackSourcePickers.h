#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class CoreView;
class IOVNode;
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
};

} // namespace oc
