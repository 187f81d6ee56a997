#pragma once

#include "oc_engine/core/oc_ITransport.h"

namespace oc
{

class BufferPoolHolder;
class IAudioMixer;
class IEnvironmentTracker;
class ILibrary;
class IStreamManager;
class OCGuiCallQueue;

// The transport of the engine; it lives on the GUI call queue and owns no thread.
class Transport : public ITransport
{
public:
    static ReferenceCountedObjectPtr<Transport> New(OCGuiCallQueue& guiQueue, ILibrary& library, IAudioMixer& mixer,
                                                    IStreamManager& streamManager,
                                                    IEnvironmentTracker& environmentTracker,
                                                    BufferPoolHolder& blockPool);
};

} // namespace oc
