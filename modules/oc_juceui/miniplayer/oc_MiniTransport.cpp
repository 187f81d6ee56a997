/*
 * Frames the mini player's controls: the inner component is stretched over the whole area, and
 * closing and the chosen track view are passed straight to it.
 */
#include "oc_juceui/miniplayer/oc_MiniTransport.h"

namespace oc
{

MiniTransport::MiniTransport(CoreView& coreView) : view(coreView), component(coreView)
{
    addAndMakeVisible(component);
}

void MiniTransport::resized() { component.setBounds(0, 0, getWidth(), getHeight()); }

void MiniTransport::aboutToClose() { component.aboutToClose(); }

void MiniTransport::selectTrackView(ReferenceCountedObjectPtr<ITrackView> trackView)
{
    component.selectTrackView(std::move(trackView));
}

} // namespace oc
