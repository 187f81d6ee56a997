#pragma once

#include "oc_juceui/miniplayer/oc_MiniTransportComponent.h"

namespace oc
{

// The frame of the mini player's controls; the inner component fills it.
class MiniTransport : public juce::Component
{
public:
    explicit MiniTransport(CoreView& view);

    void resized() override;
    void aboutToClose();
    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> trackView);

    MiniTransportComponent& getComponent() { return component; }

private:
    CoreView& view;
    MiniTransportComponent component;
};

} // namespace oc
