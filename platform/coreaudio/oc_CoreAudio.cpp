/*
 * Turns the C-style calls of the hardware layer into calls on objects. A property call looks its
 * id up in AudioHardware, answers with a status code (or false) when the id or the address is no
 * good, and otherwise hands its arguments to the object. Listener calls go to PropertyNotifier,
 * and the I/O procedure calls go to the device that findDevice returns. The functions here keep no
 * state of their own, so whatever lasts between two calls lives in those classes.
 */
#include "coreaudio/oc_CoreAudio.h"

#include "coreaudio/oc_AudioHardware.h"
#include "coreaudio/oc_PropertyNotifier.h"

#include <cstring>

namespace oc
{

using coreaudio::AudioHardware;

namespace
{
// A device that went away still says so.
OSStatus readGoneDevice(AudioObjectID objectID, const AudioObjectPropertyAddress* address, uint32_t* ioDataSize,
                        void* outData)
{
    // The null test stands first because the selector test reads through the pointer. Scope and
    // element are not looked at, and an id that was never removed, or another selector, still ends
    // in '!obj'.
    if (address == nullptr || address->mSelector != kAudioDevicePropertyDeviceIsAlive ||
        !AudioHardware::instance().wasRemoved(objectID))
        return kAudioHardwareBadObjectError;
    // A larger buffer is accepted: with room for 8 bytes the caller gets 4 written and reads back
    // a size of 4.
    if (ioDataSize == nullptr || outData == nullptr || *ioDataSize < sizeof(uint32_t))
        return kAudioHardwareBadPropertySizeError;
    const uint32_t alive = 0;
    // Copied bytewise because outData is untyped and need not be aligned for a uint32_t.
    std::memcpy(outData, &alive, sizeof(alive));
    *ioDataSize = sizeof(alive);
    return noErr;
}
} // namespace

bool AudioObjectHasProperty(AudioObjectID objectID, const AudioObjectPropertyAddress* address)
{
    const auto object = AudioHardware::instance().findObject(objectID);
    // An unknown object and a null address both read as "does not have it"; a caller that must
    // tell them apart has to use one of the calls that return a status.
    return object && address != nullptr && object->hasProperty(*address);
}

OSStatus AudioObjectGetPropertyDataSize(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                        uint32_t qualifierDataSize, const void* qualifierData, uint32_t* outDataSize)
{
    const auto object = AudioHardware::instance().findObject(objectID);
    if (!object)
        return kAudioHardwareBadObjectError;
    // Tested after the lookup, so an unknown id together with a null address reports '!obj' and
    // not 'nope'.
    if (address == nullptr)
        return kAudioHardwareIllegalOperationError;
    return object->getPropertyDataSize(*address, qualifierDataSize, qualifierData, outDataSize);
}

OSStatus AudioObjectGetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                    uint32_t qualifierDataSize, const void* qualifierData, uint32_t* ioDataSize,
                                    void* outData)
{
    const auto object = AudioHardware::instance().findObject(objectID);
    // Only this call has an answer for a missing object, so that a caller still holding the id of
    // a removed device can read that it is no longer alive.
    if (!object)
        return readGoneDevice(objectID, address, ioDataSize, outData);
    if (address == nullptr)
        return kAudioHardwareIllegalOperationError;
    return object->getPropertyData(*address, qualifierDataSize, qualifierData, ioDataSize, outData);
}

OSStatus AudioObjectSetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                    uint32_t qualifierDataSize, const void* qualifierData, uint32_t dataSize,
                                    const void* data)
{
    const auto object = AudioHardware::instance().findObject(objectID);
    if (!object)
        return kAudioHardwareBadObjectError;
    if (address == nullptr)
        return kAudioHardwareIllegalOperationError;
    // The value's size and content are not checked here; that is left to the object.
    return object->setPropertyData(*address, qualifierDataSize, qualifierData, dataSize, data);
}

OSStatus AudioObjectAddPropertyListener(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                        AudioObjectPropertyListenerProc listener, void* clientData)
{
    if (address == nullptr)
        return kAudioHardwareIllegalOperationError;
    // The object has to exist only at this moment: the registration keeps the id, not the object.
    // The address is tested first here, unlike in the get and set calls.
    if (!AudioHardware::instance().findObject(objectID))
        return kAudioHardwareBadObjectError;
    return coreaudio::PropertyNotifier::instance().add(objectID, *address, listener, clientData);
}

// Also for an object that has gone, so its users can still unregister.
OSStatus AudioObjectRemovePropertyListener(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                           AudioObjectPropertyListenerProc listener, void* clientData)
{
    if (address == nullptr)
        return kAudioHardwareIllegalOperationError;
    // There is no lookup, so an unknown id is not reported as '!obj'; a registration that does not
    // exist gives 'nope' from the notifier.
    return coreaudio::PropertyNotifier::instance().remove(objectID, *address, listener, clientData);
}

bool AudioHardwareServiceHasProperty(AudioObjectID objectID, const AudioObjectPropertyAddress* address)
{
    return AudioObjectHasProperty(objectID, address);
}

OSStatus AudioHardwareServiceGetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                             uint32_t qualifierDataSize, const void* qualifierData,
                                             uint32_t* ioDataSize, void* outData)
{
    // Shares the path of the plain call, including its answer for a removed device.
    return AudioObjectGetPropertyData(objectID, address, qualifierDataSize, qualifierData, ioDataSize, outData);
}

OSStatus AudioHardwareServiceSetPropertyData(AudioObjectID objectID, const AudioObjectPropertyAddress* address,
                                             uint32_t qualifierDataSize, const void* qualifierData, uint32_t dataSize,
                                             const void* data)
{
    return AudioObjectSetPropertyData(objectID, address, qualifierDataSize, qualifierData, dataSize, data);
}

OSStatus AudioDeviceCreateIOProcID(AudioObjectID device, AudioDeviceIOProc proc, void* clientData,
                                   AudioDeviceIOProcID* outID)
{
    const auto d = AudioHardware::instance().findDevice(device);
    // The I/O procedure calls report '!dev' for a failed lookup, where the property calls report
    // '!obj'.
    return d ? d->createIOProc(proc, clientData, outID) : kAudioHardwareBadDeviceError;
}

OSStatus AudioDeviceDestroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID)
{
    const auto d = AudioHardware::instance().findDevice(device);
    return d ? d->destroyIOProc(procID) : kAudioHardwareBadDeviceError;
}

OSStatus AudioDeviceStart(AudioObjectID device, AudioDeviceIOProcID procID)
{
    const auto d = AudioHardware::instance().findDevice(device);
    return d ? d->start(procID) : kAudioHardwareBadDeviceError;
}

OSStatus AudioDeviceStop(AudioObjectID device, AudioDeviceIOProcID procID)
{
    const auto d = AudioHardware::instance().findDevice(device);
    // The lookup result stays in d until stop has returned, which by the header's contract can
    // mean waiting for the procedure.
    return d ? d->stop(procID) : kAudioHardwareBadDeviceError;
}

OSStatus AudioDeviceSetIOProcIdle(AudioObjectID device, AudioDeviceIOProcID procID, bool idle)
{
    const auto d = AudioHardware::instance().findDevice(device);
    return d ? d->setIdle(procID, idle) : kAudioHardwareBadDeviceError;
}

} // namespace oc
