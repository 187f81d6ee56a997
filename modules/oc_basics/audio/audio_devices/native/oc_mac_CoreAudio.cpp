/*
 * Drives one CoreAudio device: it reads the device's properties, runs an I/O proc on it and passes
 * unpacked float channels to a client callback. CoreAudioIODevice is the outer face, serialising
 * open, start, stop and close under the device lock, while CoreAudioInternal holds the property
 * values, the I/O proc and the listeners. Details are read into locals, stored under the callback
 * lock and then published as an IOLayout, which an I/O cycle uses without taking that lock.
 * Property notifications merely arm a timer, whose handler re-reads the device and restarts the
 * client if the rate or buffer size moved. Taking a callback away means storing the new pointer
 * and then waiting at the I/O gate for a cycle that may still hold the old one.
 */
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudio.h"

#include "oc_basics/events/oc_Timer.h"
#include "oc_basics/threads/oc_Thread.h"

#include "coreaudio/oc_CoreAudio.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

namespace oc::CoreAudioClasses
{

namespace
{

constexpr int changeTimerMs = 100;
// Together these bound the wait for a stopped device to report that it is no longer running: 40
// polls of 50 ms, so about 2 seconds.
constexpr int stopPolls = 40;
constexpr int stopPollMs = 50;

// The defaults suit plain reads on a device. The listeners pass a wildcard element as well, and
// the writes in reopen() name the global scope.
AudioObjectPropertyAddress address(AudioObjectPropertySelector selector,
                                   AudioObjectPropertyScope scope = kAudioObjectPropertyScopeWildcard,
                                   AudioObjectPropertyElement element = kAudioObjectPropertyElementMaster)
{
    return { selector, scope, element };
}

AudioObjectPropertyScope directionScope(bool input)
{
    return input ? kAudioDevicePropertyScopeInput : kAudioDevicePropertyScopeOutput;
}

// True only when the call succeeds and exactly sizeof(T) bytes arrived, so a shorter answer counts
// as a failure. Callers set the value beforehand to what should stand if nothing is read.
template <typename T> bool readValue(AudioObjectID device, const AudioObjectPropertyAddress& a, T& value)
{
    uint32_t size = sizeof(T);
    return AudioObjectGetPropertyData(device, &a, 0, nullptr, &size, &value) == noErr && size == sizeof(T);
}

// A whole variable-length property into a zeroed block; empty when either call fails.
std::vector<uint8_t> readBlock(AudioObjectID device, const AudioObjectPropertyAddress& a)
{
    uint32_t size = 0;
    if (AudioObjectGetPropertyDataSize(device, &a, 0, nullptr, &size) != noErr || size == 0)
        return {};
    std::vector<uint8_t> block(size, 0);
    if (AudioObjectGetPropertyData(device, &a, 0, nullptr, &size, block.data()) != noErr)
        return {};
    // The second call may deliver fewer bytes than the first announced. Shrinking to the delivered
    // size matters because callers work out their element counts from the block's length.
    block.resize(size);
    return block;
}

// The element count comes from the bytes received, and an incomplete last element is dropped: with
// 16-byte ranges, 40 bytes give 2 ranges. A failed read gives an empty list.
std::vector<AudioValueRange> readRanges(AudioObjectID device, AudioObjectPropertySelector selector)
{
    const auto block = readBlock(device, address(selector));
    std::vector<AudioValueRange> ranges(block.size() / sizeof(AudioValueRange));
    if (!ranges.empty())
        std::memcpy(ranges.data(), block.data(), ranges.size() * sizeof(AudioValueRange));
    return ranges;
}

// Frames in one buffer of a list: its bytes over its interleaved frame size.
uint32_t framesIn(const AudioBuffer& buffer)
{
    // A buffer that claims zero channels is treated as mono, which avoids a division by zero. For
    // example, 1024 bytes of stereo float are 1024 / (4 * 2) = 128 frames.
    const uint32_t channels = std::max<uint32_t>(1, buffer.mNumberChannels);
    return buffer.mDataByteSize / static_cast<uint32_t>(sizeof(float) * channels);
}

// A channel's place must lie within the stream as it arrives: the layout may have changed since the details
// were read.
bool fitsStream(const CoreAudioInternal::CallbackDetailsForChannel& info, const AudioBuffer& stream)
{
    // With the offset below the channel count and the stride no larger than it, the last index
    // used, (frames - 1) * stride + offset, stays below frames * channels. In a stereo stream,
    // offset 1 with stride 2 fits, while a stride of 4 left from an earlier layout does not.
    const auto channels = static_cast<int>(stream.mNumberChannels);
    return stream.mData != nullptr && info.dataOffsetSamples < channels && info.dataStrideSamples <= channels;
}

} // namespace

// The change timer. Its calls reach the internal under a lock, so that shutDownChangeHandling() can wait for a
// restart in progress; the object itself is deleted on the message thread, where the timers are called, so no
// timer pass can still be about to call it.
class CoreAudioInternal::ChangeTimer : public Timer
{
public:
    explicit ChangeTimer(CoreAudioInternal& internal) : target(&internal) {}

    void timerCallback() override
    {
        // The whole restart runs with this mutex held, and handleChangeTimer() takes the device
        // lock inside it. The order is therefore this mutex first, then the device lock, and a
        // thread that already holds the device lock must not wait here.
        std::lock_guard<std::mutex> guard(lock);
        if (target != nullptr)
            target->handleChangeTimer();
        else
            stopTimer();
    }

    // On return no pass is inside handleChangeTimer() and a later one finds no target, so the
    // internal may be destroyed. The mutex is not recursive, so this must not be reached from
    // within the restart itself.
    void detach()
    {
        stopTimer();
        std::lock_guard<std::mutex> guard(lock);
        target = nullptr;
    }

    // Takes over the timer, so the caller must drop its pointer afterwards. Detaching comes first
    // because the deletion may happen much later, when the internal no longer exists.
    static void dispose(ChangeTimer* timer)
    {
        timer->detach();
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || manager->isThisTheMessageThread())
        {
            // Either this is the message thread, so no timer pass can be running beside it, or
            // there is no message manager to run one.
            delete timer;
            return;
        }
        // The message owns the timer, so that a queue dropped undelivered as the message manager goes (on the
        // message thread) still deletes it. Refused because the loop is quitting, it is left behind: the loop
        // may still be calling timers.
        const juce::ReferenceCountedObjectPtr<DeleteMessage> message(new DeleteMessage(timer));
        if (!message->post())
            message->timer = nullptr;
    }

private:
    class DeleteMessage : public juce::MessageManager::MessageBase
    {
    public:
        explicit DeleteMessage(ChangeTimer* t) : timer(t) {}
        // Covers a message that is destroyed without having been delivered. After a delivery the
        // pointer is already null and this deletes nothing.
        ~DeleteMessage() override { delete timer; }
        void messageCallback() override
        {
            // The pointer must be cleared after the deletion, since the message's destructor runs
            // later and would otherwise delete the timer a second time.
            delete timer;
            timer = nullptr;
        }

        ChangeTimer* timer;
    };

    std::mutex lock;
    CoreAudioInternal* target; // under lock
};

//==============================================================================
CoreAudioInternal::CoreAudioInternal(CoreAudioIODevice& d, AudioObjectID id) : owner(d), deviceID(id)
{
    // The timer must exist before the listener is added below, because a notification can arrive
    // from then on and will want to arm it.
    changeTimer = new ChangeTimer(*this);
    updateDetailsFromDevice();
    if (deviceID != 0)
    {
        const auto all = address(kAudioObjectPropertySelectorWildcard, kAudioObjectPropertyScopeWildcard,
                                 kAudioObjectPropertyElementWildcard);
        // One wildcard registration covers the device's properties, and deviceListenerProc() picks
        // out those that matter. The result is kept so that a registration that failed is not
        // removed later.
        listening = AudioObjectAddPropertyListener(deviceID, &all, &deviceListenerProc, this) == noErr;
    }
}

CoreAudioInternal::~CoreAudioInternal()
{
    // Change handling ends before the device is stopped. In the other order a pending restart
    // could start the device again after the stop.
    shutDownChangeHandling();
    stop(false);
}

// Can be called more than once: the device's destructor calls it and so does this class's own, and
// the flag and the null pointer turn the second call into a no-op. The listener goes before the
// timer because its notifications are what arm the timer.
void CoreAudioInternal::shutDownChangeHandling()
{
    if (listening)
    {
        const auto all = address(kAudioObjectPropertySelectorWildcard, kAudioObjectPropertyScopeWildcard,
                                 kAudioObjectPropertyElementWildcard);
        // CoreAudio finds the registration by address, procedure and client data, so the three
        // must match those passed when it was added.
        AudioObjectRemovePropertyListener(deviceID, &all, &deviceListenerProc, this);
        listening = false;
    }
    if (changeTimer != nullptr)
    {
        ChangeTimer::dispose(changeTimer);
        changeTimer = nullptr;
    }
}

// Nothing is read here; the work is left to handleChangeTimer() on the message thread. A burst of
// notifications within the delay is thereby handled by one read. While reopen() has cleared
// callbacksAllowed, notifications are dropped, as it re-reads the device itself.
void CoreAudioInternal::deviceDetailsChanged()
{
    if (callbacksAllowed.load() && changeTimer != nullptr)
        changeTimer->startTimer(changeTimerMs);
}

std::string CoreAudioInternal::errorText(OSStatus status)
{
    char hex[16];
    // The status is printed as unsigned 32-bit hex, so -50 becomes ffffffce. That is at most 8
    // digits and a terminator, which fits the 16 bytes.
    std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned>(static_cast<uint32_t>(status)));
    return std::string("CoreAudio error: ") + hex;
}

// Passes a status through as a bool and reports a failure to the client on the way. With no
// callback set, as in start(), reopen() and the teardown in stop(), the failure shows in the
// return value alone.
bool CoreAudioInternal::OK(OSStatus status)
{
    if (status == noErr)
        return true;
    const std::string text = errorText(status);
    // Under the lock, so that a change of the callback waits for this report.
    std::lock_guard<RecursiveMutex> guard(callbackLock);
    if (AudioIODeviceCallback* const current = callback.load())
        current->audioDeviceError(text);
    return false;
}

AudioIODeviceCallback* CoreAudioInternal::getCallback()
{
    return callback.load();
}

// Returns once a cycle that may still call the old callback has ended (at once from within a cycle, which
// goes on with the callback it has).
void CoreAudioInternal::changeCallback(AudioIODeviceCallback* newCallback)
{
    {
        // The store shares the lock with the report in OK(), so once this is past, no report is
        // still using the old callback.
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        callback.store(newCallback);
        // The new callback starts with a clean flag, so its first failure is reported even if the
        // previous one had used up its single report.
        callbackErrorReported = false;
    }
    // The wait comes after the lock is released: a cycle in progress may be in a client callback
    // that asks for the sample rate or buffer size, and those getters need the same lock.
    ioGate.waitForCallbacks();
}

//==============================================================================
Array<int> CoreAudioInternal::readBufferSizes(int currentSize)
{
    Array<int> sizes;
    const auto ranges = readRanges(deviceID, kAudioDevicePropertyBufferFrameSizeRange);
    if (!ranges.empty())
    {
        // The lowest size is the first range's minimum rounded up to a multiple of 16: a minimum
        // of 14 gives (14 + 15) & ~15 = 16. It goes in ahead of the multiples of 32, which are
        // tested against the ranges one by one.
        sizes.add(static_cast<int>(ranges.front().mMinimum + 15) & ~15);
        for (int size = 32; size <= 2016; size += 32)
        {
            const bool inRange =
                std::any_of(ranges.begin(), ranges.end(),
                            [size](const AudioValueRange& r) { return r.mMinimum <= size && size <= r.mMaximum; });
            if (inRange && !sizes.contains(size))
                sizes.add(size);
        }
        // The size in use must be selectable even when it is off the grid. A current size of 441
        // is appended at the end, so the list is not necessarily in rising order.
        if (currentSize > 0 && !sizes.contains(currentSize))
            sizes.add(currentSize);
    }
    // With no ranges to go by, the current size becomes the sole choice. That keeps reopen() from
    // rejecting the device for having no buffer sizes.
    if (sizes.isEmpty() && currentSize > 0)
        sizes.add(currentSize);
    return sizes;
}

Array<double> CoreAudioInternal::readSampleRates()
{
    Array<double> rates;
    const auto ranges = readRanges(deviceID, kAudioDevicePropertyAvailableNominalSampleRates);
    if (!ranges.empty())
        for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        {
            // The 2 Hz margin lets a device that reports a slightly different figure match a
            // standard rate: a fixed rate of 44098.6 accepts 44100, as 44100 <= 44100.6. The list
            // holds the standard value, not the reported one.
            const bool offered = std::any_of(ranges.begin(), ranges.end(),
                                             [rate](const AudioValueRange& r)
                                             { return r.mMinimum - 2 <= rate && rate <= r.mMaximum + 2; });
            if (offered)
                rates.add(rate);
        }
    return rates;
}

// Lists a name for each channel of the direction, but a stream position only for the active ones.
// Positions are added in rising channel order, which makes the client's n-th buffer the n-th
// active channel.
void CoreAudioInternal::readChannelInfo(bool input, std::vector<std::string>& names,
                                        Array<CallbackDetailsForChannel>& info)
{
    names.clear();
    info.clear();
    const auto block = readBlock(deviceID, address(kAudioDevicePropertyStreamConfiguration, directionScope(input)));
    if (block.size() < audioBufferListSize(0))
        return;
    const auto* list = reinterpret_cast<const AudioBufferList*>(block.data());
    // The count in the list is capped by the bytes that arrived, so the loop cannot run past the
    // block. With 8 bytes before the first buffer and 16 per buffer, a 40-byte block holds at most
    // 2 streams.
    const uint32_t streams = std::min<uint32_t>(
        list->mNumberBuffers,
        static_cast<uint32_t>((block.size() - offsetof(AudioBufferList, mBuffers)) / sizeof(AudioBuffer)));
    const BigInteger& active = input ? activeInputChans : activeOutputChans;
    int channel = 0;
    for (uint32_t i = 0; i < streams; ++i)
    {
        const int stride = static_cast<int>(list->mBuffers[i].mNumberChannels);
        // The channel number runs on across streams while j starts again in each one. With two
        // stereo streams, channel 2 counted from zero is stream 1, offset 0, stride 2.
        for (int j = 0; j < stride; ++j, ++channel)
        {
            char text[1024] = {};
            uint32_t size = sizeof(text) - 1;
            // CoreAudio numbers channel elements from 1, with 0 standing for the device as a
            // whole, hence the added 1.
            const auto nameAddress =
                address(kAudioObjectPropertyElementName, directionScope(input), static_cast<uint32_t>(channel + 1));
            std::string name;
            if (AudioObjectGetPropertyData(deviceID, &nameAddress, 0, nullptr, &size, text) == noErr)
                name.assign(text, strnlen(text, size));
            // An entry is needed even for a channel without a name, because reopen() takes the
            // length of the name list as the device's channel count.
            if (name.empty())
                name = (input ? "Input " : "Output ") + std::to_string(channel + 1);
            if (active[channel])
                info.add({ static_cast<int>(i), j, stride });
            names.push_back(name);
        }
    }
}

// Returns 0 when the format cannot be read. The caller takes the larger of both directions and
// falls back to 32 if neither gives a figure.
int CoreAudioInternal::readBitsPerChannel(bool input)
{
    AudioStreamBasicDescription format;
    if (!readValue(deviceID, address(kAudioStreamPropertyPhysicalFormat, directionScope(input)), format))
        return 0;
    return static_cast<int>(format.mBitsPerChannel);
}

// Refreshes the stored details in three steps: read the device into locals with no lock held,
// store the results together under the callback lock, then publish a layout for the I/O thread.
// Slow device calls thus do not hold up the getters. The timer is stopped first, as this read
// covers whatever change had armed it.
void CoreAudioInternal::updateDetailsFromDevice()
{
    if (changeTimer != nullptr)
        changeTimer->stopTimer();
    if (deviceID == 0)
        return;

    // Only a clear answer that the device is gone ends the update, and the previous details then
    // stay in place. If the property cannot be read, the preset 1 stands and the update goes on.
    uint32_t alive = 1;
    if (readValue(deviceID, address(kAudioDevicePropertyDeviceIsAlive), alive) && alive == 0)
        return;

    // The stored rate and size serve as starting values, so a property that cannot be read keeps
    // its last known figure.
    double newSampleRate = sampleRate;
    readValue(deviceID, address(kAudioDevicePropertyNominalSampleRate), newSampleRate);
    uint32_t frames = 0;
    int newBufferSize = bufferSize;
    if (readValue(deviceID, address(kAudioDevicePropertyBufferFrameSize), frames))
        newBufferSize = static_cast<int>(frames);

    Array<int> newBufferSizes = readBufferSizes(newBufferSize);
    Array<double> newSampleRates = readSampleRates();
    // As with the buffer sizes, the current rate stands in when no standard rate matched, so the
    // list is empty only if no rate is known at all.
    if (newSampleRates.isEmpty() && newSampleRate > 0)
        newSampleRates.add(newSampleRate);

    uint32_t latency = 0;
    // A latency that cannot be read counts as 0 samples. The two directions are asked for
    // separately through their scopes.
    const int newInputLatency =
        readValue(deviceID, address(kAudioDevicePropertyLatency, kAudioDevicePropertyScopeInput), latency)
            ? static_cast<int>(latency)
            : 0;
    latency = 0;
    const int newOutputLatency =
        readValue(deviceID, address(kAudioDevicePropertyLatency, kAudioDevicePropertyScopeOutput), latency)
            ? static_cast<int>(latency)
            : 0;

    std::vector<std::string> newInNames, newOutNames;
    Array<CallbackDetailsForChannel> newInInfo, newOutInfo;
    readChannelInfo(true, newInNames, newInInfo);
    readChannelInfo(false, newOutNames, newOutInfo);

    const int bits = std::max(readBitsPerChannel(true), readBitsPerChannel(false));

    {
        // The getters copy these fields under the same lock, so a reader sees values from one
        // update and not a mix of two.
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        sampleRate = newSampleRate;
        bufferSize = newBufferSize;
        // The channel counts come from the active masks, while the position lists hold just the
        // channels found on the device. If the device has lost channels the list is shorter than
        // the count, and audioCallback() goes by the smaller of the two.
        numInputChans = activeInputChans.countNumberOfSetBits();
        numOutputChans = activeOutputChans.countNumberOfSetBits();
        sampleRates = std::move(newSampleRates);
        bufferSizes = std::move(newBufferSizes);
        inChanNames.swap(newInNames);
        outChanNames.swap(newOutNames);
        inputChannelInfo = std::move(newInInfo);
        outputChannelInfo = std::move(newOutInfo);
        inputLatency = newInputLatency;
        outputLatency = newOutputLatency;
        bitDepth = bits > 0 ? bits : 32;
    }
    publishLayout();
}

// The new channel blocks are made here, so a cycle only picks up the new layout.
void CoreAudioInternal::publishLayout()
{
    auto next = std::make_unique<IOLayout>();
    {
        // The values are copied together under the lock; sizing the buffers waits until it has
        // been released.
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        next->bufferSize = bufferSize;
        next->numInputChans = numInputChans;
        next->numOutputChans = numOutputChans;
        next->inputChannelInfo.assign(inputChannelInfo.begin(), inputChannelInfo.end());
        next->outputChannelInfo.assign(outputChannelInfo.begin(), outputChannelInfo.end());
    }
    const size_t ins = static_cast<size_t>(std::max(0, next->numInputChans));
    const size_t outs = static_cast<size_t>(std::max(0, next->numOutputChans));
    // A single allocation holds the inputs and then the outputs, at bufferSize + 4 floats each.
    // With 2 inputs, 2 outputs and 512 frames a block is 516 floats, the total is 2064, and the
    // first output starts at 1032.
    const size_t blockLength = static_cast<size_t>(std::max(0, next->bufferSize)) + 4;
    next->audioBuffer.assign((ins + outs) * blockLength, 0.0f);
    // The pointer lists run two null entries past the last channel, so their length is not the
    // channel count; use numInputChans and numOutputChans for that.
    next->tempInputBuffers.assign(ins + 2, nullptr);
    next->tempOutputBuffers.assign(outs + 2, nullptr);
    for (size_t i = 0; i < ins; ++i)
        next->tempInputBuffers[i] = next->audioBuffer.data() + i * blockLength;
    for (size_t i = 0; i < outs; ++i)
        next->tempOutputBuffers[i] = next->audioBuffer.data() + (ins + i) * blockLength;
    // The pointers lead into this layout's own audioBuffer, so they stay valid when ownership of
    // the layout moves, but the buffer must not be resized after this.
    ioLayout.replace(std::move(next));
}

//==============================================================================
std::string CoreAudioInternal::reopen(const BigInteger& inputChannels, const BigInteger& outputChannels,
                                      double newSampleRate, int bufferSizeSamples)
{
    std::string error;
    // The writes below make the device send notifications of its own. Clearing this flag and
    // stopping the timer keep them from setting off a restart in the middle of the reopening.
    callbacksAllowed = false;
    if (changeTimer != nullptr)
        changeTimer->stopTimer();
    stop(false);

    {
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        // Bits beyond the device's channels are cleared, because the masks' set bits later become
        // the buffer counts given to the client. With 2 channels and bits 0 to 3 requested, the
        // highest bit is 3, so the 2 bits from position 2 are cleared and 0 and 1 remain.
        activeInputChans = inputChannels;
        activeInputChans.setRange(
            static_cast<int>(inChanNames.size()),
            std::max(0, activeInputChans.getHighestBit() + 1 - static_cast<int>(inChanNames.size())), false);
        activeOutputChans = outputChannels;
        activeOutputChans.setRange(
            static_cast<int>(outChanNames.size()),
            std::max(0, activeOutputChans.getHighestBit() + 1 - static_cast<int>(outChanNames.size())), false);
    }

    const auto rateAddress = address(kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal);
    const auto sizeAddress = address(kAudioDevicePropertyBufferFrameSize, kAudioObjectPropertyScopeGlobal);
    const uint32_t frames = static_cast<uint32_t>(std::max(0, bufferSizeSamples));
    if (!OK(AudioObjectSetPropertyData(deviceID, &rateAddress, 0, nullptr, sizeof(newSampleRate), &newSampleRate)))
        error = "Couldn't change sample rate";
    else if (!OK(AudioObjectSetPropertyData(deviceID, &sizeAddress, 0, nullptr, sizeof(frames), &frames)))
        error = "Couldn't change buffer size";
    else
    {
        // This read also applies the new channel masks: the counts, the stream positions and the
        // layout are rebuilt from them.
        updateDetailsFromDevice();
        bool resized = false;
        {
            std::lock_guard<RecursiveMutex> guard(callbackLock);
            // The requested rate and size replace what was just read. handleChangeTimer() then
            // compares later readings with what was asked for.
            sampleRate = newSampleRate;
            resized = bufferSizeSamples != bufferSize;
            bufferSize = bufferSizeSamples;
        }
        // The device reported another size than it took: a cycle processes what was asked for.
        if (resized)
            publishLayout();
        if (sampleRates.isEmpty())
            error = "Device has no available sample-rates";
        else if (bufferSizes.isEmpty())
            error = "Device has no available buffer-sizes";
    }
    // Reached on success and failure alike, since the steps above record an error rather than
    // return early. An early return added there would leave change notifications switched off.
    callbacksAllowed = true;
    return error;
}

// Creates and starts the I/O proc unless one is still running from before, in which case it just
// returns true. No callback is installed here: cycles write silence until setCallback() is called.
bool CoreAudioInternal::start()
{
    if (!started)
    {
        changeCallback(nullptr);
        if (deviceID != 0 && OK(AudioDeviceCreateIOProcID(deviceID, &audioIOProc, this, &audioProcID)))
        {
            // setIdle() may have been called while there was no proc to apply it to, so the
            // remembered hint is passed on before the first cycle.
            if (idle)
                AudioDeviceSetIOProcIdle(deviceID, audioProcID, true);
            if (OK(AudioDeviceStart(deviceID, audioProcID)))
                started = true;
            else
            {
                // The proc is removed again after a failed start, so that a later attempt can
                // create a new one. The zeroed ID tells setIdle() that there is none.
                OK(AudioDeviceDestroyIOProcID(deviceID, audioProcID));
                audioProcID = 0;
            }
        }
    }
    return started;
}

void CoreAudioInternal::setCallback(AudioIODeviceCallback* cb)
{
    changeCallback(cb);
}

void CoreAudioInternal::setIdle(bool newIdle)
{
    if (idle == newIdle)
        return;
    // The value is kept even with no I/O proc, as start() applies it to the next one.
    idle = newIdle;
    // A status here is no error of the device: the hint only saves work.
    if (deviceID != 0 && audioProcID != 0)
        AudioDeviceSetIOProcIdle(deviceID, audioProcID, idle);
}

// Takes the callback away and waits until no cycle can still be using it. With
// leaveInterruptRunning the I/O proc goes on and plays silence, so a following start() has no proc
// to create; without it the proc is stopped and destroyed as well.
void CoreAudioInternal::stop(bool leaveInterruptRunning)
{
    {
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        callback.store(nullptr);
    }
    // The wait is outside the callback lock for the same reason as in changeCallback(). It is done
    // in both modes, so the caller may tell the client that it has stopped.
    ioGate.waitForCallbacks();
    if (started && deviceID != 0 && !leaveInterruptRunning)
    {
        OK(AudioDeviceStop(deviceID, audioProcID));
        OK(AudioDeviceDestroyIOProcID(deviceID, audioProcID));
        audioProcID = 0;
        started = false;
        ioGate.waitForCallbacks(); // a cycle in progress has ended
        const auto running = address(kAudioDevicePropertyDeviceIsRunning);
        for (int i = 0; i < stopPolls; ++i)
        {
            uint32_t isRunning = 0;
            // The wait ends as soon as the device says it is not running, or when it can no longer
            // be asked, as with one that has been unplugged.
            if (!readValue(deviceID, running, isRunning) || isRunning == 0)
                break;
            Thread::sleep(stopPollMs);
        }
        // Catches a cycle that began while the device was still winding down, so that none is
        // inside this object when stop() returns.
        ioGate.waitForCallbacks();
    }
}

//==============================================================================
OSStatus CoreAudioInternal::audioIOProc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* inputData,
                                        const AudioTimeStamp*, AudioBufferList* outputData, const AudioTimeStamp*,
                                        void* clientData)
{
    try
    {
        static_cast<CoreAudioInternal*>(clientData)->audioCallback(inputData, outputData);
    }
    catch (...)
    {
        // Nothing leaves the I/O thread; what could not be written stays silent.
    }
    return noErr;
}

// One I/O cycle: copies the active input channels out of the interleaved streams, calls the
// client, interleaves its output back and silences what it did not fill. It runs inside the gate
// from start to end and uses one layout throughout, even if another is published meanwhile.
void CoreAudioInternal::audioCallback(const AudioBufferList* inputData, AudioBufferList* outputData)
{
    // The gate must be entered before the callback is read. A cycle that enters before
    // changeCallback() waits is waited for, and one that enters after the wait reads the new
    // pointer; reading first would leave a gap between the two.
    const CallbackGate::Pass pass(ioGate);
    AudioIODeviceCallback* const target = callback.load();
    IOLayout* const layout = ioLayout.read();
    if (target == nullptr || layout == nullptr)
    {
        // The whole of each output buffer is cleared, because without a client nothing else writes
        // to it.
        if (outputData != nullptr)
            for (uint32_t i = 0; i < outputData->mNumberBuffers; ++i)
                if (outputData->mBuffers[i].mData != nullptr)
                    std::memset(outputData->mBuffers[i].mData, 0, outputData->mBuffers[i].mDataByteSize);
        return;
    }

    // The list's own frame count holds: after a frame-size change it may differ from the buffer size until the
    // restart, so at most the buffer size is processed and the rest stays silent.
    const int bufferSize = layout->bufferSize;
    // These locals hide the members of the same names. The members are guarded by the callback
    // lock, which this function does not take, so the cycle must go by the layout's values.
    const int numInputChans = layout->numInputChans;
    const int numOutputChans = layout->numOutputChans;
    const std::vector<CallbackDetailsForChannel>& inputChannelInfo = layout->inputChannelInfo;
    const std::vector<CallbackDetailsForChannel>& outputChannelInfo = layout->outputChannelInfo;
    // The first output buffer sets the frame count, or the first input buffer if there is no
    // output. If a device sends 1024 frames while the layout is made for 512, numSamples is 512,
    // which keeps the copies within the channel blocks.
    uint32_t listFrames = static_cast<uint32_t>(bufferSize);
    if (outputData != nullptr && outputData->mNumberBuffers > 0)
        listFrames = framesIn(outputData->mBuffers[0]);
    else if (inputData != nullptr && inputData->mNumberBuffers > 0)
        listFrames = framesIn(inputData->mBuffers[0]);
    const int numSamples =
        static_cast<int>(std::min<uint32_t>(listFrames, static_cast<uint32_t>(std::max(0, bufferSize))));

    // Channels counted in the mask but missing from the position list are skipped, and their
    // blocks keep the zeros they were created with.
    for (int i = std::min(numInputChans, static_cast<int>(inputChannelInfo.size())); --i >= 0;)
    {
        const CallbackDetailsForChannel& info = inputChannelInfo[static_cast<size_t>(i)];
        float* dest = layout->tempInputBuffers[static_cast<size_t>(i)];
        if (info.dataStrideSamples == 0 || inputData == nullptr ||
            info.streamNum >= static_cast<int>(inputData->mNumberBuffers) ||
            !fitsStream(info, inputData->mBuffers[info.streamNum]))
        {
            // A channel with no usable stream must be cleared explicitly, since its block still
            // holds the samples of an earlier cycle.
            std::fill(dest, dest + numSamples, 0.0f);
            continue;
        }
        const AudioBuffer& stream = inputData->mBuffers[info.streamNum];
        const int n = std::min(numSamples, static_cast<int>(framesIn(stream)));
        const float* src = static_cast<const float*>(stream.mData) + info.dataOffsetSamples;
        // Picks one channel out of the interleaved frames: at offset 1 and stride 2 the samples
        // taken are 1, 3, 5 and so on.
        for (int j = 0; j < n; ++j)
            dest[j] = src[j * info.dataStrideSamples];
        // A stream shorter than the first one leaves the end of the block unfilled, and the client
        // is told numSamples for each channel.
        std::fill(dest + n, dest + numSamples, 0.0f);
    }

    callCallbackSafely(*target, *layout, numSamples);

    if (outputData == nullptr)
        return;
    for (int i = std::min(numOutputChans, static_cast<int>(outputChannelInfo.size())); --i >= 0;)
    {
        const CallbackDetailsForChannel& info = outputChannelInfo[static_cast<size_t>(i)];
        // The same checks as for the inputs, repeated against the output list, because a write
        // outside the stream would damage memory that belongs to others.
        if (info.dataStrideSamples == 0 || info.streamNum >= static_cast<int>(outputData->mNumberBuffers) ||
            !fitsStream(info, outputData->mBuffers[info.streamNum]))
            continue;
        AudioBuffer& stream = outputData->mBuffers[info.streamNum];
        const int n = std::min(numSamples, static_cast<int>(framesIn(stream)));
        const float* src = layout->tempOutputBuffers[static_cast<size_t>(i)];
        float* dest = static_cast<float*>(stream.mData) + info.dataOffsetSamples;
        for (int j = 0; j < n; ++j)
            dest[j * info.dataStrideSamples] = src[j];
    }
    // Frames past numSamples got nothing from the client and are silenced across the stream's
    // channels. For a 1024-frame stereo buffer with 512 processed, the tail starts at float 1024
    // and is (1024 - 512) * 2 = 1024 floats long.
    for (uint32_t s = 0; s < outputData->mNumberBuffers; ++s)
    {
        AudioBuffer& stream = outputData->mBuffers[s];
        const uint32_t frames = framesIn(stream);
        if (stream.mData != nullptr && frames > static_cast<uint32_t>(numSamples))
        {
            const size_t channels = std::max<uint32_t>(1, stream.mNumberChannels);
            float* tail = static_cast<float*>(stream.mData) + static_cast<size_t>(numSamples) * channels;
            std::fill(tail, tail + (frames - static_cast<uint32_t>(numSamples)) * channels, 0.0f);
        }
    }
}

// Inside the I/O gate. A callback that throws leaves silence in this block and is told once until the next start.
void CoreAudioInternal::callCallbackSafely(AudioIODeviceCallback& target, IOLayout& layout, int numSamples)
{
    try
    {
        target.audioDeviceIOCallback(const_cast<const float**>(layout.tempInputBuffers.data()), layout.numInputChans,
                                     layout.tempOutputBuffers.data(), layout.numOutputChans, numSamples);
        // Only a normal return leaves here. Both catch branches go on to the loop at the end,
        // which overwrites a partly written block with silence.
        return;
    }
    catch (const std::exception& e)
    {
        // The exchange sets the flag and tests it in one step, so a callback that throws in each
        // cycle does not flood the client with reports. changeCallback() resets it.
        if (!callbackErrorReported.exchange(true))
        {
            // The report is client code too and may throw. Swallowing that here makes sure the
            // silence below is still written.
            try
            {
                target.audioDeviceError(std::string("Audio callback failed: ") + e.what());
            }
            catch (...)
            {
            }
        }
    }
    catch (...)
    {
        if (!callbackErrorReported.exchange(true))
        {
            try
            {
                target.audioDeviceError("Audio callback failed");
            }
            catch (...)
            {
            }
        }
    }
    for (int i = 0; i < layout.numOutputChans; ++i)
        std::fill(layout.tempOutputBuffers[static_cast<size_t>(i)],
                  layout.tempOutputBuffers[static_cast<size_t>(i)] + numSamples, 0.0f);
}

//==============================================================================
OSStatus CoreAudioInternal::deviceListenerProc(AudioObjectID, uint32_t numAddresses,
                                               const AudioObjectPropertyAddress* addresses, void* clientData)
{
    auto* internal = static_cast<CoreAudioInternal*>(clientData);
    for (uint32_t i = 0; i < numAddresses; ++i)
        switch (addresses[i].mSelector)
        {
        case kAudioDevicePropertyBufferSize:
        case kAudioDevicePropertyBufferFrameSize:
        case kAudioDevicePropertyNominalSampleRate:
        case kAudioDevicePropertyStreamFormat:
        case kAudioDevicePropertyDeviceIsAlive:
        case kAudioStreamPropertyPhysicalFormat:
            internal->deviceDetailsChanged();
            // One relevant change is enough: the timer's handler re-reads the details as a whole,
            // so the remaining addresses add nothing.
            return noErr;
        default:
            break;
        }
    return noErr;
}

// On the message thread, through the change timer.
void CoreAudioInternal::handleChangeTimer()
{
    // Taken before the comparison so that an open, start or stop on another thread cannot come
    // between reading the old values and the restart.
    std::lock_guard<RecursiveMutex> deviceGuard(owner.getDeviceLock());
    changeTimer->stopTimer();
    const double oldSampleRate = sampleRate;
    const int oldBufferSize = bufferSize;
    updateDetailsFromDevice();
    if (oldBufferSize != bufferSize || oldSampleRate != sampleRate)
    {
        // The callback must be fetched before owner.stop(), which clears it. Going through the
        // owner means the client hears audioDeviceStopped() and then audioDeviceAboutToStart(),
        // where it can ask for the new rate and size.
        AudioIODeviceCallback* const oldCallback = getCallback();
        owner.stop();
        owner.start(oldCallback);
    }
}

//==============================================================================
uint32_t CoreAudioInternal::getTransportType()
{
    // 0 stands for no device as well as for a failed read, and transportTypeName() turns it into
    // "Unknown". A non-zero type without a case there gives "To be defined".
    uint32_t transport = 0;
    if (deviceID == 0 ||
        !readValue(deviceID, address(kAudioDevicePropertyTransportType, kAudioObjectPropertyScopeGlobal), transport))
        return 0;
    return transport;
}

std::string CoreAudioInternal::getTransportTypeName()
{
    return transportTypeName(getTransportType());
}

std::string CoreAudioInternal::transportTypeName(uint32_t transport)
{
    switch (transport)
    {
    case 0:
        return "Unknown";
    case kAudioDeviceTransportTypeBuiltIn:
        return "Builtin";
    case kAudioDeviceTransportTypeAirPlay:
        return "Airplay";
    case kAudioDeviceTransportTypeBluetooth:
        return "Bluetooth";
    case kAudioDeviceTransportTypeUSB:
        return "USB";
    case kAudioDeviceTransportTypeFireWire:
        return "Firewire";
    default:
        return "To be defined";
    }
}

// Appends to the list and does not clear it. On an error, or with no device, the list is left as
// it was.
void CoreAudioInternal::getDataSourceIDs(bool isInput, Array<uint32_t>& ids)
{
    if (deviceID == 0)
        return;
    const auto a = address(kAudioDevicePropertyDataSources, directionScope(isInput));
    uint32_t size = 0;
    if (!OK(AudioObjectGetPropertyDataSize(deviceID, &a, 0, nullptr, &size)))
        return;
    // The extra element keeps the pointer valid when the device reports zero bytes. It is not
    // handed on, as the loop counts from the size alone.
    std::vector<uint32_t> block(size / sizeof(uint32_t) + 1, 0);
    if (!OK(AudioObjectGetPropertyData(deviceID, &a, 0, nullptr, &size, block.data())))
        return;
    for (size_t i = 0; i < size / sizeof(uint32_t); ++i)
        ids.add(block[i]);
}

std::string CoreAudioInternal::getDataSourceName(bool isInput, uint32_t id)
{
    char name[256] = {};
    // The translation carries the question and the answer: CoreAudio reads the id through the
    // input pointer and writes the name into the local buffer. Both must stay alive until the call
    // returns.
    AudioValueTranslation translation;
    translation.mInputData = &id;
    translation.mInputDataSize = sizeof(id);
    translation.mOutputData = name;
    translation.mOutputDataSize = sizeof(name);
    uint32_t size = sizeof(translation);
    const auto a = address(kAudioDevicePropertyDataSourceNameForID, directionScope(isInput));
    if (!OK(AudioObjectGetPropertyData(deviceID, &a, 0, nullptr, &size, &translation)))
        return {};
    // The length is bounded by the buffer, so a name that fills it without a terminator is not
    // read past its end.
    return std::string(name, strnlen(name, sizeof(name)));
}

void CoreAudioInternal::selectDataSourcesForOutput(const Array<uint32_t>& ids)
{
    // An empty selection is ignored rather than sent, so this cannot be used to deselect
    // everything.
    if (deviceID == 0 || ids.isEmpty())
        return;
    const auto a = address(kAudioDevicePropertyDataSource, kAudioDevicePropertyScopeOutput);
    AudioObjectSetPropertyData(deviceID, &a, 0, nullptr, static_cast<uint32_t>(sizeof(uint32_t) * ids.size()),
                               ids.data());
}

Array<uint32_t> CoreAudioInternal::getSelectedOutputDataSources()
{
    Array<uint32_t> selected;
    if (deviceID == 0)
        return selected;
    const auto a = address(kAudioDevicePropertyDataSource, kAudioDevicePropertyScopeOutput);
    uint32_t size = 0;
    // An answer too small for a single id counts as no selection, which also keeps the block below
    // from being empty.
    if (!OK(AudioObjectGetPropertyDataSize(deviceID, &a, 0, nullptr, &size)) || size < sizeof(uint32_t))
        return selected;
    std::vector<uint32_t> block(size / sizeof(uint32_t), 0);
    if (AudioObjectGetPropertyData(deviceID, &a, 0, nullptr, &size, block.data()) != noErr)
        return selected;
    for (size_t i = 0; i < size / sizeof(uint32_t); ++i)
        selected.add(block[i]);
    return selected;
}

// The virtual master volume belongs to the hardware service, so its presence has to be asked
// there. Plain device properties are asked of the audio object itself.
bool CoreAudioInternal::hasOutputProperty(AudioObjectPropertySelector selector, uint32_t element,
                                          bool throughHardwareService)
{
    const auto a = address(selector, kAudioDevicePropertyScopeOutput, element);
    return throughHardwareService ? AudioHardwareServiceHasProperty(deviceID, &a)
                                  : AudioObjectHasProperty(deviceID, &a);
}

bool CoreAudioInternal::readOutputFloat(AudioObjectPropertySelector selector, uint32_t element, float& value)
{
    const auto a = address(selector, kAudioDevicePropertyScopeOutput, element);
    uint32_t size = sizeof(float);
    return AudioHardwareServiceGetPropertyData(deviceID, &a, 0, nullptr, &size, &value) == noErr;
}

OSStatus CoreAudioInternal::writeOutputFloat(AudioObjectPropertySelector selector, uint32_t element, float value)
{
    const auto a = address(selector, kAudioDevicePropertyScopeOutput, element);
    return AudioHardwareServiceSetPropertyData(deviceID, &a, 0, nullptr, sizeof(value), &value);
}

// Tries the virtual master volume, then the device's master volume, then channel 1. The first
// control that exists decides: if reading it fails the result is 0, and the next one is not tried.
float CoreAudioInternal::getGain()
{
    if (deviceID == 0)
        return 0.0f;
    float gain = 0.0f;
    if (hasOutputProperty(kAudioHardwareServiceDeviceProperty_VirtualMasterVolume, kAudioObjectPropertyElementMaster,
                          true))
        return readOutputFloat(kAudioHardwareServiceDeviceProperty_VirtualMasterVolume,
                               kAudioObjectPropertyElementMaster, gain)
                   ? gain
                   : 0.0f;
    if (hasOutputProperty(kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyElementMaster, false))
        return readOutputFloat(kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyElementMaster, gain) ? gain : 0.0f;
    if (hasOutputProperty(kAudioDevicePropertyVolumeScalar, 1, false))
        return readOutputFloat(kAudioDevicePropertyVolumeScalar, 1, gain) ? gain : 0.0f;
    return 0.0f;
}

bool CoreAudioInternal::setGain(float gain)
{
    if (deviceID == 0)
        return false;
    // The same order of preference as in getGain(), so that a value written here is read back from
    // the same control.
    if (hasOutputProperty(kAudioHardwareServiceDeviceProperty_VirtualMasterVolume, kAudioObjectPropertyElementMaster,
                          true))
        return OK(writeOutputFloat(kAudioHardwareServiceDeviceProperty_VirtualMasterVolume,
                                   kAudioObjectPropertyElementMaster, gain));
    if (hasOutputProperty(kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyElementMaster, false))
        return OK(writeOutputFloat(kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyElementMaster, gain));
    for (const uint32_t channel : { 1u, 2u })
        if (hasOutputProperty(kAudioDevicePropertyVolumeScalar, channel, false))
            OK(writeOutputFloat(kAudioDevicePropertyVolumeScalar, channel, gain));
    return false;
}

//==============================================================================
CoreAudioIODevice::CoreAudioIODevice(const std::string& deviceName, AudioObjectID inputDeviceId, int inputIndex_,
                                     AudioObjectID outputDeviceId, int outputIndex_)
    : AudioIODevice(deviceName, "CoreAudio"), inputIndex(inputIndex_), outputIndex(outputIndex_)
{
    // One device serves the pair, and the output is preferred. Input 41 with output 52 gives 52,
    // input 41 with output 0 gives 41, and two equal ids give that id.
    const AudioObjectID id = (outputDeviceId != 0 && outputDeviceId != inputDeviceId) ? outputDeviceId : inputDeviceId;
    internal = std::make_unique<CoreAudioInternal>(*this, id);
    const auto all = address(kAudioObjectPropertySelectorWildcard, kAudioObjectPropertyScopeWildcard,
                             kAudioObjectPropertyElementWildcard);
    // The system object reports changes to the list of devices. The internal is the client data,
    // so such a change ends in the same timer as one on the device itself.
    AudioObjectAddPropertyListener(kAudioObjectSystemObject, &all, &hardwareListenerProc, internal.get());
}

CoreAudioIODevice::~CoreAudioIODevice()
{
    // Listeners and a restart in progress end first; both take the device lock.
    const auto all = address(kAudioObjectPropertySelectorWildcard, kAudioObjectPropertyScopeWildcard,
                             kAudioObjectPropertyElementWildcard);
    AudioObjectRemovePropertyListener(kAudioObjectSystemObject, &all, &hardwareListenerProc, internal.get());
    // This must come before the lock is taken. A restart in progress holds the timer's mutex and
    // waits for the device lock, so waiting for that mutex with the device lock held would block
    // both threads for good.
    internal->shutDownChangeHandling();
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    internal->stop(false);
    internal.reset();
}

OSStatus CoreAudioIODevice::hardwareListenerProc(AudioObjectID, uint32_t numAddresses,
                                                 const AudioObjectPropertyAddress* addresses, void* clientData)
{
    for (uint32_t i = 0; i < numAddresses; ++i)
        if (addresses[i].mSelector == kAudioHardwarePropertyDevices)
        {
            static_cast<CoreAudioInternal*>(clientData)->deviceDetailsChanged();
            break;
        }
    return noErr;
}

// Returns a copy made under the callback lock, as an update may replace the list at any moment.
// The other getters of stored details work the same way.
std::vector<std::string> CoreAudioIODevice::getOutputChannelNames()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->outChanNames;
}

std::vector<std::string> CoreAudioIODevice::getInputChannelNames()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->inChanNames;
}

uint32_t CoreAudioIODevice::getTransportType()
{
    return internal->getTransportType();
}

void CoreAudioIODevice::getDataSourceIDs(bool isInput, Array<uint32_t>& ids, std::vector<std::string>& names)
{
    internal->getDataSourceIDs(isInput, ids);
    // The loop covers the whole list, including ids the caller had in it before. Names and ids
    // match by index only if both lists were passed in empty.
    for (const uint32_t id : ids)
        names.push_back(internal->getDataSourceName(isInput, id));
}

void CoreAudioIODevice::selectDataSourcesForOutput(const Array<uint32_t>& ids)
{
    internal->selectDataSourcesForOutput(ids);
}

// Asks the device on each call, and looks at the output selection alone, so an input source's id
// is not recognised through the input side.
bool CoreAudioIODevice::isDataSourceActive(uint32_t id)
{
    return internal->getSelectedOutputDataSources().contains(id);
}

std::string CoreAudioIODevice::getTransportTypeName()
{
    return internal->getTransportTypeName();
}

float CoreAudioIODevice::getGain()
{
    return internal->getGain();
}

bool CoreAudioIODevice::setGain(float gain)
{
    return internal->setGain(gain);
}

Array<double> CoreAudioIODevice::getAvailableSampleRates()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->sampleRates;
}

Array<int> CoreAudioIODevice::getAvailableBufferSizes()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->bufferSizes;
}

// Takes the first listed size of at least 512. A device offering sizes up to 256 gets its last
// entry, 256, and one with no known sizes gets 512.
int CoreAudioIODevice::getDefaultBufferSize()
{
    const Array<int> sizes = getAvailableBufferSizes();
    for (const int size : sizes)
        if (size >= 512)
            return size;
    return sizes.isEmpty() ? 512 : sizes.getLast();
}

// A size of zero or less asks for the default. Opening stops a running device and takes its
// callback away, so the client has to be started again afterwards. An empty result means success,
// and the same text is kept for getLastError().
std::string CoreAudioIODevice::open(const BigInteger& inputChannels, const BigInteger& outputChannels,
                                    double sampleRate, int bufferSizeSamples)
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    isOpen_ = true;
    if (bufferSizeSamples <= 0)
        bufferSizeSamples = getDefaultBufferSize();
    lastError = internal->reopen(inputChannels, outputChannels, sampleRate, bufferSizeSamples);
    isOpen_ = lastError.empty();
    return lastError;
}

void CoreAudioIODevice::close()
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    isOpen_ = false;
    // Unlike stop(), this removes the I/O proc as well, so the next start has to create a new one.
    internal->stop(false);
}

bool CoreAudioIODevice::isOpen()
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    return isOpen_;
}

void CoreAudioIODevice::start(AudioIODeviceCallback* callback)
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    if (isStarted)
        return;
    // The client is told before its callback is installed, so it can prepare its buffers before
    // the first audio arrives.
    if (callback != nullptr)
        callback->audioDeviceAboutToStart(this);
    if (internal->start())
    {
        // This has to follow internal->start(), which clears the callback when it creates a new
        // I/O proc.
        internal->setCallback(callback);
        isStarted = true;
    }
}

void CoreAudioIODevice::stop()
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    if (!isStarted)
        return;
    // Fetched first because internal->stop() clears it, and the client still has to be told.
    AudioIODeviceCallback* const lastCallback = internal->getCallback();
    isStarted = false;
    // The I/O proc is left running in silence, which makes a later start quick. The call returns
    // after a cycle in progress has ended, so no audio callback follows the audioDeviceStopped()
    // below.
    internal->stop(true);
    if (lastCallback != nullptr)
        lastCallback->audioDeviceStopped();
}

void CoreAudioIODevice::setIdle(bool idle)
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    internal->setIdle(idle);
}

bool CoreAudioIODevice::isPlaying()
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    // close() and open() take the callback away without touching isStarted. A missing callback
    // therefore counts as not playing, and the flag is brought into line here.
    if (internal->getCallback() == nullptr)
        isStarted = false;
    return isStarted;
}

std::string CoreAudioIODevice::getLastError()
{
    std::lock_guard<RecursiveMutex> guard(deviceLock);
    return lastError;
}

// After a successful open this is the size that was asked for, even if the device reported
// another. A later change seen by the timer replaces it with the device's own figure.
int CoreAudioIODevice::getCurrentBufferSizeSamples()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->bufferSize;
}

double CoreAudioIODevice::getCurrentSampleRate()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->sampleRate;
}

int CoreAudioIODevice::getCurrentBitDepth()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->bitDepth;
}

// This is the mask after open() has dropped channels the device does not have, so it may hold
// fewer bits than were requested.
BigInteger CoreAudioIODevice::getActiveOutputChannels() const
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->activeOutputChans;
}

BigInteger CoreAudioIODevice::getActiveInputChannels() const
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->activeInputChans;
}

// The figure from the last read of the device, in samples; 0 can also mean that the device did not
// supply one.
int CoreAudioIODevice::getOutputLatencyInSamples()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->outputLatency;
}

int CoreAudioIODevice::getInputLatencyInSamples()
{
    std::lock_guard<RecursiveMutex> guard(internal->getCallbackLock());
    return internal->inputLatency;
}

} // namespace oc::CoreAudioClasses
