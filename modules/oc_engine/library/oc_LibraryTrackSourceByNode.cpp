#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_engine/library/oc_LibraryImp.h"

namespace oc
{

void LibraryImp::getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetTrackSourceByNode", &LibraryImp::doGetTrackSourceByNode, context, node);
}

void LibraryImp::doGetTrackSourceByNode(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Checked, not cast: node data of a track-source kind need not be a track source object.
    TrackSourcePtr source;
    if (node != nullptr)
        if (const auto data = node->getData(); data != nullptr && data->isTrackSource())
            source = dynamic_cast<OVTrackSource*>(data.get());
    // Without a source the answer carries neither source nor list.
    doGetTrackSource(context, node, source);
}

} // namespace oc
