/*
 * Creates the track, sectioned and feed views and returns them as interface types, giving each a
 * counted reference to this library, so the library stays alive while a view holds it.
 */
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/library/oc_FeedView.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_engine/library/oc_SectionedTrackView.h"
#include "oc_engine/library/oc_TrackView.h"

namespace oc
{

ReferenceCountedObjectPtr<ITrackView> LibraryImp::createITrackView(OCGuiCallQueue& guiQueue,
                                                                   ReferenceCountedObjectPtr<IAudioMixer> mixer)
{
    return TrackView::New(guiQueue, std::move(mixer), ReferenceCountedObjectPtr<ILibrary>(this));
}

// Takes the queue as a pointer, unlike the other two, and passes it on as given.
ReferenceCountedObjectPtr<ISectionedTrackView>
LibraryImp::createISectionedTrackView(OCGuiCallQueue* guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer)
{
    return SectionedTrackView::New(guiQueue, std::move(mixer), ReferenceCountedObjectPtr<ILibrary>(this));
}

ReferenceCountedObjectPtr<IFeedView> LibraryImp::createIFeedView(OCGuiCallQueue& guiQueue)
{
    return FeedView::New(guiQueue, ReferenceCountedObjectPtr<ILibrary>(this));
}

} // namespace oc
