/*
 * Keeps the implementation class out of sight of its callers: New hands out the view as a
 * reference-counted pointer, and forward declarations suffice for the mixer, library and queue.
 */
#pragma once

#include "oc_engine/library/oc_ISectionedTrackView.h"

namespace oc
{

class IAudioMixer;
class ILibrary;
class OCGuiCallQueue;

class SectionedTrackView : public ISectionedTrackView
{
public:
    // Registers nothing and starts no thread before aboutToOpen.
    static ReferenceCountedObjectPtr<SectionedTrackView> New(OCGuiCallQueue* guiQueue,
                                                             ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                                             ReferenceCountedObjectPtr<ILibrary> library);
};

} // namespace oc
