/*
 * Builds the components with which feeds and stations are picked for a personal radio, and
 * recognises the library's answer to such a request. The create functions cast the source to the
 * kind they serve and return null for a different one, so callers must test the result. Otherwise
 * they return a sized component, owned by the caller, with its tree root already selected where it
 * has one.
 */
#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_FeedSelectionPanel.h"
#include "oc_juceui/library/oc_PersonalRadioFeedListBox.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionPanel.h"

namespace oc
{

namespace
{

// Gives null when the source is null or of a different kind; otherwise the result is a further
// counted reference to the same object.
template <typename Kind> ReferenceCountedObjectPtr<Kind> as(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    return ReferenceCountedObjectPtr<Kind>(dynamic_cast<Kind*>(source.get()));
}

// Null when the view has no core; the panels' selectRoot then receives a null library.
ReferenceCountedObjectPtr<ILibrary> pickerLibraryOf(CoreView& coreView)
{
    return coreView.core != nullptr ? coreView.core->getLibrary() : nullptr;
}

} // namespace

std::unique_ptr<juce::Component> TrackSourcePickers::createAddFeeds(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source)
{
    auto personalRadio = as<OVPersonalRadio>(source);
    if (personalRadio == nullptr)
        return nullptr;
    auto panel = std::make_unique<FeedSelectionPanel>(coreView, personalRadio);
    panel->setSize(400, 400);
    panel->selectRoot(coreView, pickerLibraryOf(coreView), FeedSelectionPanel::stationSelectionTree);
    return panel;
}

std::unique_ptr<juce::Component> TrackSourcePickers::createFeedList(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source)
{
    auto personalRadio = as<OVPersonalRadio>(source);
    if (personalRadio == nullptr)
        return nullptr;
    auto list = std::make_unique<PersonalRadioFeedListBox>(coreView, personalRadio);
    list->setSize(400, 400);
    return list;
}

// Here the source must be a station, the reverse of the two functions above: the station is given
// and the personal radio is picked from the tree under node.
std::unique_ptr<juce::Component> TrackSourcePickers::createAddToPersonalRadio(CoreView& coreView,
                                                                             ReferenceCountedObjectPtr<OVTrackSource> source,
                                                                             ReferenceCountedObjectPtr<IOVNode> node)
{
    auto station = as<Radio>(source);
    if (station == nullptr)
        return nullptr;
    auto panel = std::make_unique<PersonalRadioSelectionPanel>(coreView, station);
    panel->setSize(320, 320);
    panel->selectRoot(coreView, pickerLibraryOf(coreView), node);
    return panel;
}

void TrackSourcePickers::showAddToPersonalRadio(CoreView& coreView, const ReferenceCountedObjectPtr<IOVNodeData>& station,
                                                ReferenceCountedObjectPtr<IOVNode> node, juce::Rectangle<int> anchorArea)
{
    auto source = ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(station.get()));
    // The call-out box takes over the panel and deletes it when dismissed, so this returns at
    // once. With no parent component, anchorArea must be in screen coordinates. If station is null
    // or not a Radio, nothing opens.
    if (auto panel = createAddToPersonalRadio(coreView, source, std::move(node)))
        juce::CallOutBox::launchAsynchronously(std::move(panel), anchorArea, nullptr);
}

// The context is compared as an address and never dereferenced. The null test on askedBy matters
// because a request without context would otherwise match a null asker.
bool TrackSourcePickers::isPersonalRadioSelectionFor(const void* askedBy, const void* context,
                                                     const ReferenceCountedObjectPtr<IOVNode>& prepared)
{
    if (askedBy == nullptr || context != askedBy || prepared == nullptr)
        return false;
    const auto data = prepared->getData();
    return data != nullptr && data->getKind() == NodeKind::addToPersonalRadio;
}

} // namespace oc
