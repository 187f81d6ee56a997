/*
 * Keeps two lists of Core Audio devices, one for input and one for output, and turns device names
 * into open-ready device objects. A scan asks the system object for device ids and files each
 * named device under the directions in which it has channels. Within a direction, a name and its
 * id share one index, and the lookups and device creation depend on that pairing. A property
 * listener repeats the scan for as long as the object lives. Construction itself does not scan, so
 * the lists stay empty until scanForDevices or the first notification runs.
 */
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudioIODeviceType.h"

#include "oc_basics/audio/audio_devices/native/oc_mac_AudioIODeviceCombiner.h"
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudio.h"

#include "coreaudio/oc_CoreAudio.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace oc
{

AudioIODeviceType* AudioIODeviceType::createAudioIODeviceType_CoreAudio()
{
    return new CoreAudioClasses::CoreAudioIODeviceType();
}

namespace CoreAudioClasses
{

namespace
{

const AudioObjectPropertyAddress devicesAddress { kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeWildcard,
                                                  kAudioObjectPropertyElementWildcard };

// Leaves name untouched on failure, so a caller must check the result before using it.
bool readDeviceName(AudioObjectID device, std::string& name)
{
    const AudioObjectPropertyAddress a { kAudioDevicePropertyDeviceName, kAudioObjectPropertyScopeWildcard,
                                         kAudioObjectPropertyElementMaster };
    char text[1024] = {};
    // Offering one byte less than the zero-filled buffer holds keeps the last byte zero. The call
    // then overwrites size with the length it delivered.
    uint32_t size = sizeof(text) - 1;
    if (AudioObjectGetPropertyData(device, &a, 0, nullptr, &size, text) != noErr)
        return false;
    name.assign(text, strnlen(text, std::min<size_t>(size, sizeof(text) - 1)));
    return true;
}

// The sum of the channels of the direction's streams; 0 when the query fails.
int countChannels(AudioObjectID device, bool input)
{
    const AudioObjectPropertyAddress a { kAudioDevicePropertyStreamConfiguration,
                                         input ? kAudioDevicePropertyScopeInput : kAudioDevicePropertyScopeOutput,
                                         kAudioObjectPropertyElementMaster };
    uint32_t size = 0;
    if (AudioObjectGetPropertyDataSize(device, &a, 0, nullptr, &size) != noErr || size < audioBufferListSize(0))
        return 0;
    std::vector<uint8_t> block(size, 0);
    if (AudioObjectGetPropertyData(device, &a, 0, nullptr, &size, block.data()) != noErr ||
        size < audioBufferListSize(0))
        return 0;
    const auto* list = reinterpret_cast<const AudioBufferList*>(block.data());
    // Counts the entries that fit in the bytes actually delivered, so the loop cannot run past the
    // block if mNumberBuffers claims more. With an 8-byte header and 16-byte entries, a size of 40
    // gives room for 2.
    const auto room = static_cast<uint32_t>((size - offsetof(AudioBufferList, mBuffers)) / sizeof(AudioBuffer));
    int channels = 0;
    for (uint32_t i = 0; i < std::min(list->mNumberBuffers, room); ++i)
        channels += static_cast<int>(list->mBuffers[i].mNumberChannels);
    return channels;
}

int indexOfName(const std::vector<std::string>& names, const std::string& name)
{
    if (name.empty())
        return -1; // no device asked for
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// Accepts the -1 of a failed name lookup and gives 0, which this code uses as "no device".
AudioObjectID idAt(const Array<AudioObjectID>& ids, int index)
{
    return index >= 0 && index < ids.size() ? ids[index] : 0;
}

} // namespace

CoreAudioIODeviceType::CoreAudioIODeviceType() : AudioIODeviceType("CoreAudio")
{
    // The this pointer comes back as clientData in hardwareListenerProc. Removal has to pass the
    // same address, procedure and pointer, because together they identify the registration.
    AudioObjectAddPropertyListener(kAudioObjectSystemObject, &devicesAddress, &hardwareListenerProc, this);
}

CoreAudioIODeviceType::~CoreAudioIODeviceType()
{
    // Returns once a notification in progress has ended.
    AudioObjectRemovePropertyListener(kAudioObjectSystemObject, &devicesAddress, &hardwareListenerProc, this);
}

OSStatus CoreAudioIODeviceType::hardwareListenerProc(AudioObjectID, uint32_t, const AudioObjectPropertyAddress*,
                                                     void* clientData)
{
    auto* type = static_cast<CoreAudioIODeviceType*>(clientData);
    // The scan comes first so that listeners who query the lists see the new devices. It has
    // released listLock by the time they are called.
    type->scanForDevices();
    type->callDeviceChangeListeners();
    return noErr;
}

CoreAudioIODeviceType::DeviceLists CoreAudioIODeviceType::readDeviceLists()
{
    DeviceLists found;
    uint32_t size = 0;
    if (AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &devicesAddress, 0, nullptr, &size) != noErr)
        return found;
    // The extra element keeps the vector non-empty when no device is reported. The second call may
    // deliver fewer bytes than the first announced, so the resize goes by the updated size: with
    // 4-byte ids, 12 bytes announced allocate 4 entries, and 8 delivered leave 2.
    std::vector<AudioObjectID> ids(size / sizeof(AudioObjectID) + 1, 0);
    if (AudioObjectGetPropertyData(kAudioObjectSystemObject, &devicesAddress, 0, nullptr, &size, ids.data()) != noErr)
        return found;
    ids.resize(std::min<size_t>(ids.size(), size / sizeof(AudioObjectID)));
    for (const AudioObjectID id : ids)
    {
        std::string name;
        // A device whose name cannot be read is left out of both lists.
        if (!readDeviceName(id, name))
            continue;
        if (countChannels(id, true) > 0)
        {
            found.inputDeviceNames.push_back(name);
            found.inputIds.add(id);
        }
        if (countChannels(id, false) > 0)
        {
            found.outputDeviceNames.push_back(name);
            found.outputIds.add(id);
        }
    }
    return found;
}

void CoreAudioIODeviceType::scanForDevices()
{
    // A failed query yields empty lists, and these replace the previous ones too. Because found is
    // declared before the guard, the old lists are destroyed after the lock is released.
    DeviceLists found = readDeviceLists();
    std::lock_guard<RecursiveMutex> guard(listLock);
    std::swap(lists, found);
}

std::vector<std::string> CoreAudioIODeviceType::getDeviceNames(bool wantInputNames) const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return wantInputNames ? lists.inputDeviceNames : lists.outputDeviceNames;
}

std::vector<std::string> CoreAudioIODeviceType::getTransportTypeNames(bool wantInputNames) const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    const Array<AudioObjectID>& ids = wantInputNames ? lists.inputIds : lists.outputIds;
    std::vector<std::string> names;
    for (const AudioObjectID id : ids)
    {
        const AudioObjectPropertyAddress a { kAudioDevicePropertyTransportType, kAudioObjectPropertyScopeGlobal,
                                             kAudioObjectPropertyElementMaster };
        uint32_t transport = 0;
        uint32_t size = sizeof(transport);
        // A failed read still adds an entry, "Unknown", so the result keeps the same indices as
        // getDeviceNames for the same lists.
        if (AudioObjectGetPropertyData(id, &a, 0, nullptr, &size, &transport) != noErr || size != sizeof(transport))
            transport = 0;
        names.push_back(CoreAudioInternal::transportTypeName(transport));
    }
    return names;
}

int CoreAudioIODeviceType::getDefaultDeviceIndex(bool forInput) const
{
    const AudioObjectPropertyAddress a { forInput ? kAudioHardwarePropertyDefaultInputDevice
                                                  : kAudioHardwarePropertyDefaultOutputDevice,
                                         kAudioObjectPropertyScopeWildcard, kAudioObjectPropertyElementMaster };
    AudioObjectID deviceID = 0;
    uint32_t size = sizeof(deviceID);
    if (AudioObjectGetPropertyData(kAudioObjectSystemObject, &a, 0, nullptr, &size, &deviceID) != noErr ||
        size != sizeof(deviceID))
        return 0;
    std::lock_guard<RecursiveMutex> guard(listLock);
    const Array<AudioObjectID>& ids = forInput ? lists.inputIds : lists.outputIds;
    for (int i = ids.size(); --i >= 0;)
        if (ids[i] == deviceID)
            return i;
    // Also reached when the list is empty, so 0 is not proof that a device exists at that index.
    return 0;
}

// Reads the index stored in the device instead of searching the lists. A null or foreign device
// gives -1.
int CoreAudioIODeviceType::getIndexOfDevice(AudioIODevice* device, bool asInput) const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    if (auto* coreAudioDevice = dynamic_cast<CoreAudioIODevice*>(device))
        return asInput ? coreAudioDevice->inputIndex : coreAudioDevice->outputIndex;
    if (auto* combiner = dynamic_cast<AudioIODeviceCombiner*>(device))
        for (AudioIODevice* member : combiner->getDevices())
        {
            // Re-enters this method with listLock held, which works only because the mutex is
            // recursive. A member serving just the other direction carries -1 and is passed over.
            const int index = getIndexOfDevice(member, asInput);
            if (index >= 0)
                return index;
        }
    return -1;
}

AudioIODevice* CoreAudioIODeviceType::createDevice(const std::string& outputDeviceName,
                                                   const std::string& inputDeviceName)
{
    int inputIndex = -1, outputIndex = -1;
    AudioObjectID inputID = 0, outputID = 0;
    {
        // Names and ids are read under one lock, since a scan in between could make an index point
        // at another device. The devices are built after it is released.
        std::lock_guard<RecursiveMutex> guard(listLock);
        inputIndex = indexOfName(lists.inputDeviceNames, inputDeviceName);
        outputIndex = indexOfName(lists.outputDeviceNames, outputDeviceName);
        inputID = idAt(lists.inputIds, inputIndex);
        outputID = idAt(lists.outputIds, outputIndex);
    }
    // A name that was not found counts like one not asked for: if the other direction was found, a
    // device for that direction alone is returned.
    if (inputID == 0 && outputID == 0)
        return nullptr;

    const std::string combinedName = outputDeviceName.empty() ? inputDeviceName : outputDeviceName;
    // Equal ids are non-zero here, so one device serves both directions. Ids 42 and 42 give a
    // single device, 42 and 0 an input-only one, 42 and 57 a combined one.
    if (inputID == outputID)
        return new CoreAudioIODevice(combinedName, inputID, inputIndex, outputID, outputIndex);

    // Held by unique_ptr so that the input device is freed if constructing the output device
    // throws.
    std::unique_ptr<CoreAudioIODevice> inputDevice, outputDevice;
    if (inputID != 0)
        inputDevice = std::make_unique<CoreAudioIODevice>(inputDeviceName, inputID, inputIndex, 0, -1);
    if (outputID != 0)
        outputDevice = std::make_unique<CoreAudioIODevice>(outputDeviceName, 0, -1, outputID, outputIndex);
    if (outputDevice == nullptr)
        return inputDevice.release();
    if (inputDevice == nullptr)
        return outputDevice.release();

    auto* combiner = new AudioIODeviceCombiner(combinedName);
    combiner->addDevice(inputDevice.release(), true, false);
    combiner->addDevice(outputDevice.release(), false, true);
    return combiner;
}

} // namespace CoreAudioClasses
} // namespace oc
