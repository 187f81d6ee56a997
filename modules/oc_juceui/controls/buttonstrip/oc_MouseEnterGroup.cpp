/*
 * Each enter or exit overwrites the latest state and asks for an asynchronous update, which
 * compares it with the state last reported. Leaving one child for another yields an exit and an
 * enter before that update runs, so they cancel out.
 */
#include "oc_juceui/controls/buttonstrip/oc_MouseEnterGroup.h"

namespace oc
{

MouseEnterGroup::MouseEnterGroup(juce::Component& watched)
    : watchedComponent(watched), helper(std::make_unique<Helper>(*this))
{
}

MouseEnterGroup::~MouseEnterGroup() = default;

void MouseEnterGroup::updateState()
{
    if (latestState == reportedState || lastEvent == nullptr)
        return;
    // Stored before the callback, so an updateState() call from inside it does nothing.
    reportedState = latestState;
    if (reportedState)
        onMouseEnterGroup(*lastEvent);
    else
        onMouseExitGroup(*lastEvent);
}

MouseEnterGroup::Helper::Helper(MouseEnterGroup& owner) : group(owner), watched(&owner.watchedComponent)
{
    // True also brings in events from nested children.
    watched->addMouseListener(this, true);
}

MouseEnterGroup::Helper::~Helper()
{
    cancelPendingUpdate();
    if (auto* component = watched.getComponent())
        component->removeMouseListener(this);
}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& e)
{
    record(e, true);
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& e)
{
    record(e, false);
}

void MouseEnterGroup::Helper::record(const juce::MouseEvent& e, bool over)
{
    group.latestState = over;
    auto* component = watched.getComponent();
    // Kept as a copy, since the event is gone when the update runs.
    group.lastEvent = std::make_unique<juce::MouseEvent>(component != nullptr ? e.getEventRelativeTo(component) : e);
    triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    group.updateState();
}

} // namespace oc
