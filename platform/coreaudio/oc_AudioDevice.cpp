/*
 * Answers the Core Audio property calls for one device and keeps the I/O procedures registered on
 * it. Properties live in desc under stateLock: readProperty turns one into bytes for the has, size
 * and get calls, and setProperty changes it and then tells the listeners. Procedures live in procs
 * under procLock; start gets a runner from the subclass, and stop, destroyIOProc and shutDown take
 * it out again. A subclass may take stateLock while procLock is held, so code that holds stateLock
 * must not take procLock.
 */
#include "coreaudio/oc_AudioDevice.h"

#include "coreaudio/oc_PropertyNotifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace oc::coreaudio
{

namespace
{

// Copies the object's memory as it stands, so T must be a plain type without pointers to owned
// data.
template <typename T> void appendValue(std::vector<uint8_t>& bytes, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

void appendText(std::vector<uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The terminator counts in the size reported to callers, and getPropertyData relies on it to
    // read the text back.
    bytes.push_back(0);
}

void appendRanges(std::vector<uint8_t>& bytes, const std::vector<AudioValueRange>& ranges)
{
    for (const auto& r : ranges)
        appendValue(bytes, r);
}

// The global scope is neither input nor output, so properties that differ by direction are refused
// for it.
bool isDirection(AudioObjectPropertyScope scope)
{
    return scope == kAudioObjectPropertyScopeInput || scope == kAudioObjectPropertyScopeOutput;
}

// A value has to fit a single range, and an empty list accepts nothing. With a tolerance of 2, a
// range of exactly 44100 accepts 44101.5 but not 44103.
bool withinRanges(const std::vector<AudioValueRange>& ranges, double value, double tolerance)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const AudioValueRange& r)
                       { return r.mMinimum - tolerance <= value && value <= r.mMaximum + tolerance; });
}

// The room includes the terminator: "Default" in 4 bytes becomes "Def" with 4 written, and in 16
// bytes it is whole with 8 written. With no room at all the output is not touched.
void copyText(const std::string& text, void* out, uint32_t room, uint32_t* written)
{
    if (room == 0)
    {
        *written = 0;
        return;
    }
    const auto n = static_cast<uint32_t>(std::min<size_t>(text.size(), room - 1));
    std::memcpy(out, text.data(), n);
    static_cast<char*>(out)[n] = 0;
    *written = n + 1;
}

} // namespace

// The I/O copies are made from desc, because the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so desc has to be declared before them.
AudioDevice::AudioDevice(AudioObjectID id, AudioDeviceDescription description)
    : desc(std::move(description)), objectID(id), ioInputStreams(desc.inputStreams),
      ioOutputStreams(desc.outputStreams), ioFrameSize(desc.frameSize), ioSampleRate(desc.nominalSampleRate)
{
}

AudioDevice::~AudioDevice() = default;

AudioDeviceDescription AudioDevice::description() const
{
    // Returns a copy, so the caller can go on using it after the lock is released.
    std::lock_guard<std::mutex> guard(stateLock);
    return desc;
}

// The caller must hold stateLock for as long as it uses the pointer, which leads into desc. Null
// means no sources in that direction, or a scope that is no direction.
const std::vector<AudioDeviceDescription::DataSource>* AudioDevice::dataSourcesFor(AudioObjectPropertyScope scope) const
{
    if (scope == kAudioObjectPropertyScopeInput)
        return desc.inputDataSources.empty() ? nullptr : &desc.inputDataSources;
    if (scope == kAudioObjectPropertyScopeOutput)
        return desc.outputDataSources.empty() ? nullptr : &desc.outputDataSources;
    return nullptr;
}

// Under stateLock. The bytes of every property except the name translation.
OSStatus AudioDevice::readProperty(const AudioObjectPropertyAddress& a, std::vector<uint8_t>& bytes,
                                   uint32_t qualifierSize, const void* qualifier) const
{
    // Any scope other than input selects the output side here, so the cases that need a real
    // direction check the scope themselves.
    const bool input = a.mScope == kAudioObjectPropertyScopeInput;
    const auto& streams = input ? desc.inputStreams : desc.outputStreams;
    switch (a.mSelector)
    {
    case kAudioDevicePropertyDeviceName:
        appendText(bytes, desc.name);
        return noErr;
    case kAudioDevicePropertyDeviceIsAlive:
        appendValue(bytes, uint32_t { 1 });
        return noErr;
    case kAudioDevicePropertyDeviceIsRunning:
        // The counter is atomic and read without procLock, which must not be taken while stateLock
        // is held. Idle procedures count as running.
        appendValue(bytes, uint32_t { runningProcs.load() > 0 ? 1u : 0u });
        return noErr;
    case kAudioDevicePropertyNominalSampleRate:
        appendValue(bytes, desc.nominalSampleRate);
        return noErr;
    case kAudioDevicePropertyAvailableNominalSampleRates:
        appendRanges(bytes, desc.sampleRateRanges);
        return noErr;
    case kAudioDevicePropertyBufferFrameSize:
        appendValue(bytes, desc.frameSize);
        return noErr;
    case kAudioDevicePropertyBufferFrameSizeRange:
        appendRanges(bytes, desc.frameSizeRanges);
        return noErr;
    case kAudioDevicePropertyTransportType:
        appendValue(bytes, desc.transportType);
        return noErr;
    case kAudioDevicePropertyLatency:
        if (!isDirection(a.mScope))
            return kAudioHardwareUnknownPropertyError;
        appendValue(bytes, input ? desc.inputLatency : desc.outputLatency);
        return noErr;
    case kAudioDevicePropertyStreamConfiguration:
    {
        if (!isDirection(a.mScope))
            return kAudioHardwareUnknownPropertyError;
        const auto count = static_cast<uint32_t>(streams.size());
        // The list has a variable length, one buffer for each stream, and starts zeroed, so the
        // data pointers are null and only the channel counts are filled in. A stereo and a mono
        // stream give two buffers with 2 and 1 channels; a direction without streams gives an
        // empty list, not an error.
        bytes.assign(audioBufferListSize(count), 0);
        auto* list = reinterpret_cast<AudioBufferList*>(bytes.data());
        list->mNumberBuffers = count;
        for (uint32_t i = 0; i < count; ++i)
            list->mBuffers[i].mNumberChannels = streams[i];
        return noErr;
    }
    case kAudioObjectPropertyElementName:
    {
        // Channels count from 1, so element 1 reads the first name. Element 0 stands for the whole
        // device and has no channel name.
        if (!isDirection(a.mScope) || a.mElement == 0)
            return kAudioHardwareUnknownPropertyError;
        const auto& names = input ? desc.inputChannelNames : desc.outputChannelNames;
        if (a.mElement > names.size() || names[a.mElement - 1].empty())
            return kAudioHardwareUnknownPropertyError;
        appendText(bytes, names[a.mElement - 1]);
        return noErr;
    }
    case kAudioStreamPropertyPhysicalFormat:
    {
        if (!isDirection(a.mScope) || streams.empty())
            return kAudioHardwareUnknownPropertyError;
        // Only the first stream of the direction is described.
        AudioStreamBasicDescription format;
        format.mSampleRate = desc.nominalSampleRate;
        format.mFormatID = kAudioFormatLinearPCM;
        format.mFormatFlags = kAudioFormatFlagIsFloat;
        format.mFramesPerPacket = 1;
        format.mChannelsPerFrame = streams.front();
        format.mBitsPerChannel = desc.bitsPerChannel;
        // Bits are rounded up to whole bytes: 24 bits take 3 bytes, so a stereo frame takes 6, and
        // with 32 bits it takes 8. A packet is one frame, hence the same size for both.
        format.mBytesPerFrame = format.mBytesPerPacket = streams.front() * ((desc.bitsPerChannel + 7) / 8);
        appendValue(bytes, format);
        return noErr;
    }
    case kAudioDevicePropertyDataSources:
    {
        const auto* sources = dataSourcesFor(a.mScope);
        if (sources == nullptr)
            return kAudioHardwareUnknownPropertyError;
        for (const auto& s : *sources)
            appendValue(bytes, s.id);
        return noErr;
    }
    case kAudioDevicePropertyDataSource:
    {
        if (a.mScope != kAudioObjectPropertyScopeOutput || desc.outputDataSources.empty())
            return kAudioHardwareUnknownPropertyError;
        // Having sources but none selected is a valid state and answers with zero bytes.
        for (const uint32_t id : desc.selectedOutputDataSources)
            appendValue(bytes, id);
        return noErr;
    }
    case kAudioDevicePropertyVolumeScalar:
    {
        // Volumes exist only for the elements the description lists, so a device may have a master
        // volume and none for its channels, or the reverse.
        const auto found = desc.volumeScalars.find(a.mElement);
        if (a.mScope != kAudioObjectPropertyScopeOutput || found == desc.volumeScalars.end())
            return kAudioHardwareUnknownPropertyError;
        appendValue(bytes, found->second);
        return noErr;
    }
    case kAudioHardwareServiceDeviceProperty_VirtualMasterVolume:
        if (a.mScope != kAudioObjectPropertyScopeOutput || !desc.virtualMasterVolume)
            return kAudioHardwareUnknownPropertyError;
        appendValue(bytes, *desc.virtualMasterVolume);
        return noErr;
    default:
        return kAudioHardwareUnknownPropertyError;
    }
}

bool AudioDevice::hasProperty(const AudioObjectPropertyAddress& address)
{
    // The value is built and thrown away, so this cannot disagree with what getPropertyData would
    // answer.
    std::vector<uint8_t> bytes;
    std::lock_guard<std::mutex> guard(stateLock);
    // The name translation needs an id from the caller, so readProperty does not handle it and the
    // three public readers each treat it apart.
    if (address.mSelector == kAudioDevicePropertyDataSourceNameForID)
        return dataSourcesFor(address.mScope) != nullptr;
    return readProperty(address, bytes, 0, nullptr) == noErr;
}

OSStatus AudioDevice::getPropertyDataSize(const AudioObjectPropertyAddress& address, uint32_t qualifierSize,
                                          const void* qualifier, uint32_t* outSize)
{
    if (outSize == nullptr)
        return kAudioHardwareIllegalOperationError;
    if (address.mSelector == kAudioDevicePropertyDataSourceNameForID)
    {
        std::lock_guard<std::mutex> guard(stateLock);
        if (dataSourcesFor(address.mScope) == nullptr)
            return kAudioHardwareUnknownPropertyError;
        *outSize = sizeof(AudioValueTranslation);
        return noErr;
    }
    // The size comes from the value itself and may be outdated by the time the caller fetches the
    // data, if a list changes in between.
    std::vector<uint8_t> bytes;
    std::lock_guard<std::mutex> guard(stateLock);
    const OSStatus status = readProperty(address, bytes, qualifierSize, qualifier);
    if (status == noErr)
        *outSize = static_cast<uint32_t>(bytes.size());
    return status;
}

OSStatus AudioDevice::getPropertyData(const AudioObjectPropertyAddress& address, uint32_t qualifierSize,
                                      const void* qualifier, uint32_t* ioSize, void* out)
{
    if (ioSize == nullptr || out == nullptr)
        return kAudioHardwareIllegalOperationError;
    std::lock_guard<std::mutex> guard(stateLock);
    if (address.mSelector == kAudioDevicePropertyDataSourceNameForID)
    {
        const auto* sources = dataSourcesFor(address.mScope);
        if (sources == nullptr)
            return kAudioHardwareUnknownPropertyError;
        if (*ioSize < sizeof(AudioValueTranslation))
            return kAudioHardwareBadPropertySizeError;
        // Here the caller's buffer is input as well as output: it brings a pointer to the source
        // id and a pointer to the room for the name.
        auto* translation = static_cast<AudioValueTranslation*>(out);
        if (translation->mInputData == nullptr || translation->mInputDataSize < sizeof(uint32_t) ||
            translation->mOutputData == nullptr)
            return kAudioHardwareIllegalOperationError;
        uint32_t id = 0;
        // Copied bytewise, because nothing guarantees that the caller's untyped pointer is aligned
        // for an integer.
        std::memcpy(&id, translation->mInputData, sizeof(id));
        const auto found = std::find_if(sources->begin(), sources->end(), [&](const auto& s) { return s.id == id; });
        if (found == sources->end())
            return kAudioHardwareIllegalOperationError;
        uint32_t written = 0;
        copyText(found->name, translation->mOutputData, translation->mOutputDataSize, &written);
        // The caller's room is replaced by the bytes used, terminator included. A name that does
        // not fit is cut, not refused.
        translation->mOutputDataSize = written;
        *ioSize = sizeof(AudioValueTranslation);
        return noErr;
    }
    std::vector<uint8_t> bytes;
    const OSStatus status = readProperty(address, bytes, qualifierSize, qualifier);
    if (status != noErr)
        return status;
    const bool isText =
        address.mSelector == kAudioDevicePropertyDeviceName || address.mSelector == kAudioObjectPropertyElementName;
    if (isText)
    {
        // The room is passed by value and the same variable then receives the length written.
        // Texts are cut to fit and do not fail for lack of room.
        copyText(std::string(reinterpret_cast<const char*>(bytes.data())), out, *ioSize, ioSize);
        return noErr;
    }
    // Only these four lists may be returned in part: two ranges of 16 bytes each in a room of 16
    // give the first one. A single value or a stream configuration would be useless when cut, so
    // too little room is an error.
    if (*ioSize < bytes.size() &&
        (address.mSelector != kAudioDevicePropertyAvailableNominalSampleRates &&
         address.mSelector != kAudioDevicePropertyBufferFrameSizeRange &&
         address.mSelector != kAudioDevicePropertyDataSources && address.mSelector != kAudioDevicePropertyDataSource))
        return kAudioHardwareBadPropertySizeError;
    // Lists are cut to the room given, as the size may have changed since it was asked.
    const auto n = static_cast<uint32_t>(std::min<size_t>(*ioSize, bytes.size()));
    std::memcpy(out, bytes.data(), n);
    *ioSize = n;
    return noErr;
}

// The path for clients, which respects the device's ranges and refusals. The qualifier is ignored.
OSStatus AudioDevice::setPropertyData(const AudioObjectPropertyAddress& address, uint32_t, const void*, uint32_t size,
                                      const void* data)
{
    return setProperty(address, size, data, false);
}

// Skips the range and refusal checks, and is the one way to change the transport type. Sizes and
// impossible values, such as a frame size of 0, are still checked.
OSStatus AudioDevice::forcePropertyData(const AudioObjectPropertyAddress& address, uint32_t size, const void* data)
{
    return setProperty(address, size, data, true);
}

// Accepts every volume without doing anything, so for a device that does not override it the value
// lives in desc alone.
OSStatus AudioDevice::applyVolume(AudioObjectPropertySelector, uint32_t, float)
{
    return noErr;
}

OSStatus AudioDevice::setProperty(const AudioObjectPropertyAddress& a, uint32_t size, const void* data, bool force)
{
    if (data == nullptr)
        return kAudioHardwareIllegalOperationError;
    // A lock that can be released early: each case lets go of it before notifying, so a listener
    // that reads the device from within the call does not block on it.
    std::unique_lock<std::mutex> guard(stateLock);
    switch (a.mSelector)
    {
    case kAudioDevicePropertyNominalSampleRate:
    {
        if (size != sizeof(double))
            return kAudioHardwareBadPropertySizeError;
        double rate = 0;
        std::memcpy(&rate, data, sizeof(rate));
        // The tolerance of 2 Hz lets a slightly uneven rate through. It is then stored as given,
        // not moved to the range's edge.
        if (!force && (desc.refusesSampleRate || !withinRanges(desc.sampleRateRanges, rate, 2.0)))
            return kAudioHardwareIllegalOperationError;
        // This matters most for a forced rate, which has not been held against any range.
        if (rate <= 0 || !std::isfinite(rate))
            return kAudioHardwareIllegalOperationError;
        const bool changed = rate != desc.nominalSampleRate;
        desc.nominalSampleRate = rate;
        // A second copy in an atomic, so the rate can be read without stateLock. It has to change
        // together with the one in desc.
        ioSampleRate.store(rate, std::memory_order_release);
        guard.unlock();
        if (changed)
            notifyChange(a.mSelector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMaster);
        return noErr;
    }
    case kAudioDevicePropertyBufferFrameSize:
    {
        if (size != sizeof(uint32_t))
            return kAudioHardwareBadPropertySizeError;
        uint32_t frames = 0;
        std::memcpy(&frames, data, sizeof(frames));
        // Frame sizes get no tolerance: with a largest size of 8192, 8193 is refused.
        if (!force && (desc.refusesFrameSize || !withinRanges(desc.frameSizeRanges, frames, 0.0)))
            return kAudioHardwareIllegalOperationError;
        if (frames == 0)
            return kAudioHardwareIllegalOperationError;
        const bool changed = frames != desc.frameSize;
        desc.frameSize = frames;
        ioFrameSize.store(frames, std::memory_order_release);
        guard.unlock();
        // Setting the value it already has succeeds but tells nobody.
        if (changed)
            notifyChange(a.mSelector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMaster);
        return noErr;
    }
    case kAudioDevicePropertyTransportType:
    {
        // Only the hardware changes it (a test describing the machine's built-in output).
        if (!force)
            return kAudioHardwareIllegalOperationError;
        if (size != sizeof(uint32_t))
            return kAudioHardwareBadPropertySizeError;
        uint32_t transport = 0;
        std::memcpy(&transport, data, sizeof(transport));
        const bool changed = transport != desc.transportType;
        desc.transportType = transport;
        guard.unlock();
        if (changed)
            notifyChange(a.mSelector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMaster);
        return noErr;
    }
    case kAudioDevicePropertyDataSource:
    {
        if (a.mScope != kAudioObjectPropertyScopeOutput || desc.outputDataSources.empty())
            return kAudioHardwareUnknownPropertyError;
        if (size % sizeof(uint32_t) != 0)
            return kAudioHardwareBadPropertySizeError;
        // The new list replaces the whole selection: 8 bytes select two sources and 0 bytes select
        // none. Listeners are told each time, even when the same list is set again.
        std::vector<uint32_t> ids(size / sizeof(uint32_t));
        std::memcpy(ids.data(), data, size);
        desc.selectedOutputDataSources = ids;
        guard.unlock();
        notifyChange(a.mSelector, a.mScope, kAudioObjectPropertyElementMaster);
        return noErr;
    }
    case kAudioDevicePropertyVolumeScalar:
    case kAudioHardwareServiceDeviceProperty_VirtualMasterVolume:
    {
        if (size != sizeof(float))
            return kAudioHardwareBadPropertySizeError;
        const bool isVirtual = a.mSelector == kAudioHardwareServiceDeviceProperty_VirtualMasterVolume;
        // A set can change an existing volume but cannot create one, so an element missing from
        // the description stays unknown.
        const bool present =
            isVirtual ? desc.virtualMasterVolume.has_value() : desc.volumeScalars.count(a.mElement) > 0;
        if (a.mScope != kAudioObjectPropertyScopeOutput || !present)
            return kAudioHardwareUnknownPropertyError;
        float value = 0;
        std::memcpy(&value, data, sizeof(value));
        // Values outside are limited, not refused: 1.5 is applied, stored and announced as 1.
        value = std::clamp(value, 0.0f, 1.0f);
        // The virtual master belongs to the whole device, so the element in the address is ignored
        // for it.
        const uint32_t element = isVirtual ? kAudioObjectPropertyElementMaster : a.mElement;
        // Applying may take time, as with a mixer that has to be opened, and an override may want
        // description(), which takes this lock.
        guard.unlock();
        const OSStatus applied = applyVolume(a.mSelector, element, value);
        if (applied != noErr)
            return applied;
        // desc is updated only after the hardware took the value, so a failure leaves the old
        // volume readable and sends no notification.
        guard.lock();
        if (isVirtual)
            desc.virtualMasterVolume = value;
        else
            desc.volumeScalars[element] = value;
        guard.unlock();
        notifyChange(a.mSelector, a.mScope, element);
        return noErr;
    }
    default:
    {
        // Tells a property that exists but is read-only from one the device does not have.
        // stateLock is still held, as readProperty requires.
        std::vector<uint8_t> bytes;
        return readProperty(a, bytes, 0, nullptr) == noErr ? kAudioHardwareIllegalOperationError
                                                           : kAudioHardwareUnknownPropertyError;
    }
    }
}

void AudioDevice::notifyChange(AudioObjectPropertySelector selector, AudioObjectPropertyScope scope,
                               uint32_t element) const
{
    // Called without stateLock. The object's id is all the notifier needs from the device.
    PropertyNotifier::instance().notify(objectID, { selector, scope, element });
}

OSStatus AudioDevice::createIOProc(AudioDeviceIOProc proc, void* clientData, AudioDeviceIOProcID* outID)
{
    if (proc == nullptr || outID == nullptr)
        return kAudioHardwareIllegalOperationError;
    std::lock_guard<std::mutex> guard(procLock);
    // After shutDown no new procedure is taken, so nothing can be registered on a removed device.
    if (gone)
        return kAudioHardwareBadDeviceError;
    // Each registration gets its own id, so the same function can be registered twice with
    // different client data and run independently.
    const AudioDeviceIOProcID id = nextProcID++;
    procs[id] = { proc, clientData, nullptr, false };
    *outID = id;
    return noErr;
}

OSStatus AudioDevice::destroyIOProc(AudioDeviceIOProcID procID)
{
    std::shared_ptr<IORunner> runner;
    {
        std::lock_guard<std::mutex> guard(procLock);
        const auto found = procs.find(procID);
        if (found == procs.end())
            return kAudioHardwareIllegalOperationError;
        // Moving the runner out leaves the slot without one, so of two threads stopping the same
        // procedure only one gets it and lowers the counter.
        runner = std::move(found->second.runner);
        if (runner)
            --runningProcs;
        procs.erase(found);
    }
    // Stopped after procLock is released: the procedure may be in the middle of a call into this
    // device that needs the lock, and waiting for it here could then deadlock.
    if (runner)
        runner->stop();
    return noErr;
}

OSStatus AudioDevice::start(AudioDeviceIOProcID procID)
{
    std::lock_guard<std::mutex> guard(procLock);
    if (gone)
        return kAudioHardwareBadDeviceError;
    const auto found = procs.find(procID);
    if (found == procs.end())
        return kAudioHardwareIllegalOperationError;
    // Starting twice is no error and makes no second runner, so a single stop is enough.
    if (found->second.runner)
        return noErr;
    try
    {
        // The slot carries the idle state too, so a procedure set idle before its start begins
        // idle.
        found->second.runner = startRunner(procID, found->second);
    }
    catch (...)
    {
        found->second.runner = nullptr;
    }
    if (!found->second.runner)
        return kAudioHardwareUnspecifiedError;
    ++runningProcs;
    return noErr;
}

OSStatus AudioDevice::stop(AudioDeviceIOProcID procID)
{
    std::shared_ptr<IORunner> runner;
    {
        std::lock_guard<std::mutex> guard(procLock);
        const auto found = procs.find(procID);
        if (found == procs.end())
            return kAudioHardwareIllegalOperationError;
        // The slot itself stays registered, so the same id can be started again later. Stopping
        // one that is not running succeeds without effect.
        runner = std::move(found->second.runner);
        if (runner)
            --runningProcs;
    }
    if (runner)
        runner->stop();
    return noErr;
}

OSStatus AudioDevice::setIdle(AudioDeviceIOProcID procID, bool idle)
{
    std::lock_guard<std::mutex> guard(procLock);
    const auto found = procs.find(procID);
    if (found == procs.end())
        return kAudioHardwareIllegalOperationError;
    // Kept in the slot even without a runner, for the next start to pick up. A running one is told
    // at once.
    found->second.idle = idle;
    if (found->second.runner)
        found->second.runner->setIdle(idle);
    return noErr;
}

bool AudioDevice::isRunning() const
{
    return runningProcs.load() > 0;
}

void AudioDevice::shutDown()
{
    std::vector<std::shared_ptr<IORunner>> runners;
    {
        std::lock_guard<std::mutex> guard(procLock);
        // Set under the same lock that start holds while it checks it, so no runner can appear
        // after the ones below have been collected.
        gone = true;
        for (auto& p : procs)
            if (p.second.runner)
                runners.push_back(std::move(p.second.runner));
        // The slots remain but have lost their runners, so a late stop or destroyIOProc finds
        // nothing to stop and does not lower the counter below zero.
        runningProcs = 0;
    }
    // As in stop, the runners are ended without procLock, since their procedures may still be
    // calling into the device.
    for (auto& r : runners)
        r->stop();
}

} // namespace oc::coreaudio
