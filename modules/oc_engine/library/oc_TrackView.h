#pragma once

#include "oc_engine/library/oc_ITrackView.h"

namespace oc
{

class IAudioMixer;
class ILibrary;
class OCGuiCallQueue;

class TrackView : public ITrackView
{
public:
    // Registers with the library and the mixer on the GUI queue and starts the "Track View" worker.
    static ReferenceCountedObjectPtr<TrackView> New(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                                    ReferenceCountedObjectPtr<ILibrary> library);
};

} // namespace oc
