#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_engine/library/oc_TrackView.h"

namespace oc
{

ReferenceCountedObjectPtr<ITrackView> LibraryImp::createITrackView(OCGuiCallQueue& guiQueue,
                                                                   ReferenceCountedObjectPtr<IAudioMixer> mixer)
{
    return TrackView::New(guiQueue, std::move(mixer), ReferenceCountedObjectPtr<ILibrary>(this));
}

} // namespace oc
