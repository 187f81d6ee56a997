#pragma once

#include "coreaudio/oc_CoreAudioTypes.h"

// The calls of the hardware layer. Every call may be made from any thread; status noErr or a four-character
// error code ('who?' for a property the object does not have, '!obj' for an unknown object).
namespace oc
{

bool AudioObjectHasProperty(AudioObjectID objectID, const AudioObjectPropertyAddress* address);

OSStatus AudioObjectGetPropertyDataSize(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                        uint32_t qualifierDataSize, const void* qualifierData, uint32_t* outDataSize);

// ioDataSize holds the room at outData and receives the bytes written.
OSStatus AudioObjectGetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                    uint32_t qualifierDataSize, const void* qualifierData, uint32_t* ioDataSize,
                                    void* outData);

OSStatus AudioObjectSetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                    uint32_t qualifierDataSize, const void* qualifierData, uint32_t dataSize,
                                    const void* data);

// Listeners run on the layer's one notification thread, never under the layer's locks. A listener registered
// twice with the same proc, address and client data is one listener. Removing one returns only after a call
// to it in progress has ended (unless the removal is made from within a listener).
OSStatus AudioObjectAddPropertyListener(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                        AudioObjectPropertyListenerProc listener, void* clientData);
OSStatus AudioObjectRemovePropertyListener(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                           AudioObjectPropertyListenerProc listener, void* clientData);

// The same properties, as the volume services reach them.
bool AudioHardwareServiceHasProperty(AudioObjectID objectID, const AudioObjectPropertyAddress* address);
OSStatus AudioHardwareServiceGetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                             uint32_t qualifierDataSize, const void* qualifierData,
                                             uint32_t* ioDataSize, void* outData);
OSStatus AudioHardwareServiceSetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                             uint32_t qualifierDataSize, const void* qualifierData, uint32_t dataSize,
                                             const void* data);

// I/O procedures. A started procedure runs on a thread of its own (at the best priority the normal scheduler
// allows) and gets, for every cycle, one interleaved float buffer per stream of exactly the frame size.
// AudioDeviceStop returns once the procedure is no longer called (at once when called from within it).
OSStatus AudioDeviceCreateIOProcID(AudioObjectID device, AudioDeviceIOProc proc, void* clientData,
                                   AudioDeviceIOProcID* outID);
OSStatus AudioDeviceDestroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID);
OSStatus AudioDeviceStart(AudioObjectID device, AudioDeviceIOProcID procID);
OSStatus AudioDeviceStop(AudioObjectID device, AudioDeviceIOProcID procID);
// Not a Core Audio call: the owner's hint that the procedure would render only silence. While it holds, a
// device paced by its own clock or by its card stops calling the procedure (its thread sleeps, a card plays
// out what it was given); withdrawing it calls the procedure again at once. The procedure keeps the hint
// across stops and starts; a new one starts without it.
OSStatus AudioDeviceSetIOProcIdle(AudioObjectID device, AudioDeviceIOProcID procID, bool idle);

} // namespace oc
