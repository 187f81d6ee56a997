/*
 * Defines the property interface through which callers query and set the system object and the
 * devices alike, without knowing which one an id led to.
 */
#pragma once

#include "coreaudio/oc_CoreAudioTypes.h"

namespace oc::coreaudio
{

// One object of the layer (the system object or a device), answering property calls.
class AudioObject
{
public:
    virtual ~AudioObject() = default;

    virtual bool hasProperty(const AudioObjectPropertyAddress& address) = 0;
    virtual OSStatus getPropertyDataSize(const AudioObjectPropertyAddress& address, uint32_t qualifierSize,
                                         const void* qualifier, uint32_t* outSize) = 0;
    // In SystemObject, ioSize holds the buffer's capacity on entry and the bytes written on
    // success.
    virtual OSStatus getPropertyData(const AudioObjectPropertyAddress& address, uint32_t qualifierSize,
                                     const void* qualifier, uint32_t* ioSize, void* out) = 0;
    virtual OSStatus setPropertyData(const AudioObjectPropertyAddress& address, uint32_t qualifierSize,
                                     const void* qualifier, uint32_t size, const void* data) = 0;
};

} // namespace oc::coreaudio
