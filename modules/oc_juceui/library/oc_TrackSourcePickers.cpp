#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"

namespace oc
{

namespace
{

std::unique_ptr<juce::Component> sized(const juce::String& name, int width, int height)
{
    auto content = std::make_unique<juce::Component>(name);
    content->setSize(width, height);
    return content;
}

} // namespace

std::unique_ptr<juce::Component> TrackSourcePickers::createAddFeeds(CoreView&, ReferenceCountedObjectPtr<OVTrackSource>)
{
    return sized("Add Feeds", 400, 400);
}

std::unique_ptr<juce::Component> TrackSourcePickers::createFeedList(CoreView&, ReferenceCountedObjectPtr<OVTrackSource>)
{
    return sized("Feeds", 400, 400);
}

std::unique_ptr<juce::Component> TrackSourcePickers::createAddToPersonalRadio(CoreView&, ReferenceCountedObjectPtr<OVTrackSource>,
                                                                             ReferenceCountedObjectPtr<IOVNode>)
{
    return sized("Add To Personal Radio", 320, 320);
}

} // namespace oc
