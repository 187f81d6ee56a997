/*
 * Runs several devices as one by moving their blocks through per-member FIFOs to and from a single
 * thread. Captured samples go from a member's I/O callback into its input FIFO, then into the work
 * buffer of run(), where the user's callback reads them and writes its output; that goes into the
 * output FIFOs, which the members' callbacks drain. open() sizes the FIFOs and starts the thread,
 * which idles until start() sets a callback. The callback pointer is shared under callbackLock,
 * and each member's notify() wakes the thread when it waits for data or room.
 */
#include "oc_basics/audio/audio_devices/native/oc_mac_AudioIODeviceCombiner.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace oc::CoreAudioClasses
{

namespace
{

constexpr int combinerThreadPriority = 9;
constexpr int combinerStopTimeoutMs = 10000;
// Attempts per block, with a wait between them: five attempts mean at most four waits, about 44 ms
// for 512 samples at 44100 Hz, where one wait is 11 ms.
constexpr int fifoPasses = 5;

void copySamples(float* destination, const float* source, int count)
{
    // The second part of a FIFO region is empty unless the region wraps, so zero is a normal
    // count. A negative one would turn into a huge size_t.
    if (count > 0)
        std::memcpy(destination, source, sizeof(float) * static_cast<size_t>(count));
}

void clearSamples(float* destination, int count)
{
    if (count > 0)
        std::fill(destination, destination + count, 0.0f);
}

} // namespace

//==============================================================================
AudioIODeviceCombiner::DeviceWrapper::DeviceWrapper(AudioIODeviceCombiner& combiner, AudioIODevice* memberDevice,
                                                    bool inputs, bool outputs)
    : owner(combiner), device(memberDevice), useInputs(inputs), useOutputs(outputs)
{
}

AudioIODeviceCombiner::DeviceWrapper::~DeviceWrapper()
{
    device->close();
}

std::string AudioIODeviceCombiner::DeviceWrapper::open(const BigInteger& inputChannels,
                                                       const BigInteger& outputChannels, double sampleRate,
                                                       int bufferSize, int channelIndex, int newFifoSize)
{
    // The FIFOs only track positions, so they must have the same size as the owner's sample
    // channels, which open() of the combiner allocates afterwards.
    inputFifo.setTotalSize(newFifoSize);
    outputFifo.setTotalSize(newFifoSize);
    inputFifo.reset();
    outputFifo.reset();
    const std::string error = device->open(useInputs ? inputChannels : BigInteger(),
                                           useOutputs ? outputChannels : BigInteger(), sampleRate, bufferSize);
    // Counted from what the device reports as active after opening, which may differ from the
    // channels asked for. An unused direction counts as zero.
    numInputChans = useInputs ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
    numOutputChans = useOutputs ? device->getActiveOutputChannels().countNumberOfSetBits() : 0;
    // A member's inputs come first in the shared channel numbering, then its outputs. With
    // channelIndex 2, two inputs and two outputs, the inputs are channels 2 and 3, the outputs 4
    // and 5, and the next member begins at 6.
    inputIndex = channelIndex;
    outputIndex = channelIndex + numInputChans;
    return error;
}

void AudioIODeviceCombiner::DeviceWrapper::reset()
{
    inputFifo.reset();
    outputFifo.reset();
}

std::vector<std::string> AudioIODeviceCombiner::DeviceWrapper::getOutputChannelNames() const
{
    return useOutputs ? device->getOutputChannelNames() : std::vector<std::string>();
}

std::vector<std::string> AudioIODeviceCombiner::DeviceWrapper::getInputChannelNames() const
{
    return useInputs ? device->getInputChannelNames() : std::vector<std::string>();
}

// All or nothing: with less than a whole block queued it takes no samples, so the caller can try
// again later without losing any.
bool AudioIODeviceCombiner::DeviceWrapper::readInput(juce::AudioBuffer<float>& destination, int numSamples)
{
    if (inputFifo.getNumReady() < numSamples)
        return false;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // A block that crosses the end of the ring comes in two parts. With a size of 1537 and a read
    // position of 1400, 512 samples are 137 from the end and 375 from the start.
    inputFifo.prepareToRead(numSamples, start1, size1, start2, size2);
    for (int i = 0; i < numInputChans; ++i)
    {
        const float* source = owner.fifoChannels[static_cast<size_t>(inputIndex + i)];
        float* target = destination.getWritePointer(inputIndex + i);
        copySamples(target, source + start1, size1);
        copySamples(target + size1, source + start2, size2);
    }
    inputFifo.finishedRead(size1 + size2);
    return true;
}

bool AudioIODeviceCombiner::DeviceWrapper::pushOutputData(juce::AudioBuffer<float>& source, int numSamples)
{
    // A block is queued whole or not at all, so a retry does not send part of it twice.
    if (outputFifo.getFreeSpace() < numSamples)
        return false;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    outputFifo.prepareToWrite(numSamples, start1, size1, start2, size2);
    for (int i = 0; i < numOutputChans; ++i)
    {
        float* target = owner.fifoChannels[static_cast<size_t>(outputIndex + i)];
        const float* from = source.getReadPointer(outputIndex + i);
        copySamples(target + start1, from, size1);
        copySamples(target + start2, from + size1, size2);
    }
    outputFifo.finishedWrite(size1 + size2);
    return true;
}

// On the member's I/O thread.
void AudioIODeviceCombiner::DeviceWrapper::audioDeviceIOCallback(const float** inputChannelData, int numInputChannels,
                                                                 float** outputChannelData, int numOutputChannels,
                                                                 int numSamples)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    const int ins = std::min(numInputChans, numInputChannels);
    if (ins > 0)
    {
        inputFifo.prepareToWrite(numSamples, start1, size1, start2, size2);
        // Too little room means the combiner's thread has fallen behind. The queued input is given
        // up so that the newest block can go in.
        if (size1 + size2 < numSamples)
        {
            inputFifo.reset();
            inputFifo.prepareToWrite(numSamples, start1, size1, start2, size2);
        }
        for (int i = 0; i < ins; ++i)
        {
            float* target = owner.fifoChannels[static_cast<size_t>(inputIndex + i)];
            const float* source = inputChannelData[i];
            if (source == nullptr)
                continue;
            copySamples(target + start1, source, size1);
            copySamples(target + start2, source + size1, size2);
        }
        const int written = size1 + size2;
        inputFifo.finishedWrite(written);
        if (written < numSamples)
            for (int i = 0; i < ins; ++i)
                clearSamples(owner.fifoChannels[static_cast<size_t>(inputIndex + i)] + written,
                             std::min(numSamples, owner.fifoSize) - written);
    }

    // The device may hand over fewer channels than were counted at open, so the smaller number
    // bounds the array accesses.
    const int outs = std::min(numOutputChans, numOutputChannels);
    if (outs > 0)
    {
        outputFifo.prepareToRead(numSamples, start1, size1, start2, size2);
        if (size1 + size2 < numSamples)
        {
            // Gives the combiner's thread a millisecond to deliver its block, then asks once more.
            // Whatever is ready by then gets played, even if it is less than a block.
            Thread::sleep(1);
            outputFifo.prepareToRead(numSamples, start1, size1, start2, size2);
        }
        for (int i = 0; i < outs; ++i)
        {
            float* target = outputChannelData[i];
            const float* source = owner.fifoChannels[static_cast<size_t>(outputIndex + i)];
            copySamples(target, source + start1, size1);
            copySamples(target + size1, source + start2, size2);
        }
        const int read = size1 + size2;
        outputFifo.finishedRead(read);
        // Fills the missing end with silence: with 300 of 512 samples ready, the last 212 are
        // cleared on every channel of the device.
        if (read < numSamples)
            for (int i = 0; i < numOutputChannels; ++i)
                clearSamples(outputChannelData[i] + read, numSamples - read);
    }
    // Input has arrived or output room has come free, so a wait() in readInput() or
    // pushOutputData() can end early.
    owner.notify();
}

void AudioIODeviceCombiner::DeviceWrapper::audioDeviceError(const std::string& message)
{
    owner.forwardError(message);
}

//==============================================================================
AudioIODeviceCombiner::AudioIODeviceCombiner(const std::string& deviceName)
    : AudioIODevice(deviceName, "CoreAudio"), Thread(deviceName)
{
}

AudioIODeviceCombiner::~AudioIODeviceCombiner()
{
    // The thread and the members' callbacks use the wrappers, so both are shut down before the
    // wrappers and their devices are deleted.
    close();
    devices.clear();
}

void AudioIODeviceCombiner::addDevice(AudioIODevice* device, bool useInputs, bool useOutputs)
{
    devices.add(new DeviceWrapper(*this, device, useInputs, useOutputs));
    // Until open() sets them, rate and buffer size come from the first added device that reports a
    // non-zero value.
    if (currentSampleRate == 0)
        currentSampleRate = device->getCurrentSampleRate();
    if (currentBufferSize == 0)
        currentBufferSize = device->getCurrentBufferSizeSamples();
}

Array<AudioIODevice*> AudioIODeviceCombiner::getDevices() const
{
    Array<AudioIODevice*> members;
    for (DeviceWrapper* d : devices)
        members.add(d->getDevice());
    return members;
}

std::vector<std::string> AudioIODeviceCombiner::getOutputChannelNames()
{
    std::vector<std::string> names;
    for (DeviceWrapper* d : devices)
        for (std::string& name : d->getOutputChannelNames())
            names.push_back(std::move(name));
    return names;
}

std::vector<std::string> AudioIODeviceCombiner::getInputChannelNames()
{
    std::vector<std::string> names;
    for (DeviceWrapper* d : devices)
        for (std::string& name : d->getInputChannelNames())
            names.push_back(std::move(name));
    return names;
}

// Keeps the rates that every member offers, in the first member's order: 44100, 48000 and 96000
// against 44100 and 48000 leaves the first two. Without members the list is empty. The inner loop
// runs backwards because remove() shifts the later elements down.
Array<double> AudioIODeviceCombiner::getAvailableSampleRates()
{
    Array<double> rates;
    bool first = true;
    for (DeviceWrapper* d : devices)
    {
        const Array<double> offered = d->getDevice()->getAvailableSampleRates();
        if (first)
            rates = offered;
        else
            for (int i = rates.size(); --i >= 0;)
                if (!offered.contains(rates[i]))
                    rates.remove(i);
        first = false;
    }
    return rates;
}

Array<int> AudioIODeviceCombiner::getAvailableBufferSizes()
{
    Array<int> sizes;
    bool first = true;
    for (DeviceWrapper* d : devices)
    {
        const Array<int> offered = d->getDevice()->getAvailableBufferSizes();
        if (first)
            sizes = offered;
        else
            for (int i = sizes.size(); --i >= 0;)
                if (!offered.contains(sizes[i]))
                    sizes.remove(i);
        first = false;
    }
    return sizes;
}

int AudioIODeviceCombiner::getDefaultBufferSize()
{
    // The largest of the members' defaults, so none runs below its own preference.
    int size = 0;
    for (DeviceWrapper* d : devices)
        size = std::max(size, d->getDevice()->getDefaultBufferSize());
    return size;
}

int AudioIODeviceCombiner::getCurrentBitDepth()
{
    // The combination is as good as its weakest member: 24 and 16 bits give 16. The result does
    // not exceed 32, which is also the answer without members.
    int depth = 32;
    for (DeviceWrapper* d : devices)
        depth = std::min(depth, d->getDevice()->getCurrentBitDepth());
    return depth;
}

BigInteger AudioIODeviceCombiner::getActiveOutputChannels() const
{
    BigInteger channels;
    int offset = 0;
    for (DeviceWrapper* d : devices)
        if (d->usesOutputs())
        {
            channels |= d->getDevice()->getActiveOutputChannels() << offset;
            // Advances by all the channels a member names, not just the active ones, so the bits
            // line up with getOutputChannelNames(). After a member with two outputs, bit 1 of the
            // next one becomes bit 3.
            offset += static_cast<int>(d->getOutputChannelNames().size());
        }
    return channels;
}

BigInteger AudioIODeviceCombiner::getActiveInputChannels() const
{
    BigInteger channels;
    int offset = 0;
    for (DeviceWrapper* d : devices)
        if (d->usesInputs())
        {
            channels |= d->getDevice()->getActiveInputChannels() << offset;
            offset += static_cast<int>(d->getInputChannelNames().size());
        }
    return channels;
}

int AudioIODeviceCombiner::getOutputLatencyInSamples()
{
    int latency = 0;
    for (DeviceWrapper* d : devices)
        latency = std::max(latency, d->getDevice()->getOutputLatencyInSamples());
    // The slowest member counts, plus two blocks for the way through the combiner: 100 samples and
    // a block of 512 give 1124.
    return latency + currentBufferSize * 2;
}

int AudioIODeviceCombiner::getInputLatencyInSamples()
{
    int latency = 0;
    for (DeviceWrapper* d : devices)
        latency = std::max(latency, d->getDevice()->getInputLatencyInSamples());
    return latency + currentBufferSize * 2;
}

std::string AudioIODeviceCombiner::open(const BigInteger& inputChannels, const BigInteger& outputChannels,
                                        double sampleRate, int bufferSizeSamples)
{
    // Ends the previous run first, since the thread and the members use the FIFO storage that is
    // set up again below.
    close();
    active = true;
    lastError.clear();
    if (bufferSizeSamples <= 0)
        bufferSizeSamples = getDefaultBufferSize();
    // No rate given: takes the first common rate of at least 44100, or else the last one in the
    // list. 22050, 48000 and 96000 give 48000; 8000 and 16000 give 16000.
    if (sampleRate <= 0)
    {
        const Array<double> rates = getAvailableSampleRates();
        for (const double rate : rates)
            if (rate >= 44100)
            {
                sampleRate = rate;
                break;
            }
        if (sampleRate <= 0 && !rates.isEmpty())
            sampleRate = rates.getLast();
    }
    currentSampleRate = sampleRate;
    currentBufferSize = bufferSizeSamples;
    // Room for three blocks and one more sample per channel: 1537 for blocks of 512.
    fifoSize = bufferSizeSamples * 3 + 1;

    int channelIndex = 0, inputsBefore = 0, outputsBefore = 0;
    for (DeviceWrapper* d : devices)
    {
        // The masks number the channels of all members in a row, so each member gets them shifted
        // down by the channels named before it. After a member with two inputs, bit 2 becomes the
        // next member's bit 0.
        const std::string error = d->open(inputChannels >> inputsBefore, outputChannels >> outputsBefore, sampleRate,
                                          bufferSizeSamples, channelIndex, fifoSize);
        if (!error.empty())
        {
            close();
            lastError = error;
            return error;
        }
        inputsBefore += static_cast<int>(d->getInputChannelNames().size());
        outputsBefore += static_cast<int>(d->getOutputChannelNames().size());
        channelIndex += d->getInputChannels() + d->getOutputChannels();
    }

    // Allocated after the loop because the total is known only when every member has reported its
    // active channels.
    fifos.setSize(channelIndex, fifoSize);
    fifoChannels.assign(static_cast<size_t>(channelIndex), nullptr);
    for (int c = 0; c < channelIndex; ++c)
        fifoChannels[static_cast<size_t>(c)] = fifos.getWritePointer(c);
    clearFifos();
    // Started last: run() reads the block size, the channel list and the members' indexes once at
    // its beginning.
    startThread(combinerThreadPriority);
    return {};
}

void AudioIODeviceCombiner::clearFifos()
{
    for (float* channel : fifoChannels)
        clearSamples(channel, fifoSize);
}

void AudioIODeviceCombiner::close()
{
    // The order matters: stop() detaches the callback and stops the members, then the thread is
    // ended, and the devices are closed after that, when the thread no longer works with them.
    stop();
    stopThread(combinerStopTimeoutMs);
    clearFifos();
    active = false;
    for (DeviceWrapper* d : devices)
        d->close();
}

void AudioIODeviceCombiner::start(AudioIODeviceCallback* callback)
{
    {
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        // Starting again with the same callback leaves the running stream alone. The lock is
        // released before stop(), which calls the old callback outside it.
        if (callback == currentCallback)
            return;
    }
    stop();
    clearFifos();
    reset();
    for (DeviceWrapper* d : devices)
        d->start();
    // The callback is prepared before it becomes visible to run(), so its first block cannot come
    // ahead of audioDeviceAboutToStart(). It is called without the lock held.
    if (callback != nullptr)
        callback->audioDeviceAboutToStart(this);
    std::lock_guard<RecursiveMutex> guard(callbackLock);
    currentCallback = callback;
}

void AudioIODeviceCombiner::stop()
{
    AudioIODeviceCallback* lastCallback = nullptr;
    {
        std::lock_guard<RecursiveMutex> guard(callbackLock);
        // run() holds this lock for the whole of a callback, so on another thread the swap waits
        // for a block in progress, and no later block reaches the old callback. Taking the pointer
        // out also means that a second stop() does not report audioDeviceStopped() again.
        std::swap(lastCallback, currentCallback);
    }
    for (DeviceWrapper* d : devices)
        d->stop();
    if (lastCallback != nullptr)
        lastCallback->audioDeviceStopped();
}

bool AudioIODeviceCombiner::isPlaying()
{
    std::lock_guard<RecursiveMutex> guard(callbackLock);
    return currentCallback != nullptr;
}

void AudioIODeviceCombiner::forwardError(const std::string& message)
{
    // Held during the call, so that stop() on another thread cannot detach the callback while it
    // handles the error.
    std::lock_guard<RecursiveMutex> guard(callbackLock);
    if (currentCallback != nullptr)
        currentCallback->audioDeviceError(message);
}

void AudioIODeviceCombiner::reset()
{
    for (DeviceWrapper* d : devices)
        d->reset();
}

// Collects one block from each member with inputs, into that member's own channels of the buffer.
// A member that has delivered is marked done and not read again, so a slow one does not make the
// others lose or repeat a block.
void AudioIODeviceCombiner::readInput(juce::AudioBuffer<float>& buffer, int numSamples, int waitMs)
{
    for (DeviceWrapper* d : devices)
        d->done = d->getInputChannels() <= 0;
    for (int pass = 1;; ++pass)
    {
        bool anyWaiting = false;
        for (DeviceWrapper* d : devices)
            if (!d->done)
            {
                d->done = d->readInput(buffer, numSamples);
                anyWaiting = anyWaiting || !d->done;
            }
        if (!anyWaiting)
            return;
        if (pass == fifoPasses)
            break;
        // Ends when a member's I/O callback notifies, or after about one block's duration.
        wait(waitMs);
    }
    // This block of the members still waiting is silence.
    for (DeviceWrapper* d : devices)
        if (!d->done)
            for (int i = 0; i < d->getInputChannels(); ++i)
                buffer.clear(d->getInputIndex() + i, 0, numSamples);
}

// The counterpart of readInput(): a member whose FIFO stays full through the last attempt misses
// this block, while the others have already received theirs.
void AudioIODeviceCombiner::pushOutputData(juce::AudioBuffer<float>& buffer, int numSamples, int waitMs)
{
    for (DeviceWrapper* d : devices)
        d->done = d->getOutputChannels() <= 0;
    for (int pass = 1; pass <= fifoPasses; ++pass)
    {
        bool anyWaiting = false;
        for (DeviceWrapper* d : devices)
            if (!d->done)
            {
                d->done = d->pushOutputData(buffer, numSamples);
                anyWaiting = anyWaiting || !d->done;
            }
        if (!anyWaiting || pass == fifoPasses)
            return; // members still waiting skip this block
        wait(waitMs);
    }
}

void AudioIODeviceCombiner::run()
{
    const int numSamples = currentBufferSize;
    // Uses the same channel numbering as the FIFOs. At least one channel and one sample are
    // allocated, even if no channel is active.
    juce::AudioBuffer<float> work(std::max(1, static_cast<int>(fifoChannels.size())), std::max(1, numSamples));
    work.clear();
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    // The callback sees the active channels of all members packed together, inputs and outputs
    // apart. The pointers stay valid for the whole run because the work buffer is not resized.
    for (DeviceWrapper* d : devices)
        for (int i = 0; i < d->getInputChannels(); ++i)
            inputs.push_back(work.getReadPointer(d->getInputIndex() + i));
    for (DeviceWrapper* d : devices)
        for (int i = 0; i < d->getOutputChannels(); ++i)
            outputs.push_back(work.getWritePointer(d->getOutputIndex() + i));
    const int numInputs = static_cast<int>(inputs.size());
    const int numOutputs = static_cast<int>(outputs.size());
    // Added after the counts were taken, so each array ends in a null that the counts leave out.
    inputs.push_back(nullptr);
    outputs.push_back(nullptr);

    if (threadShouldExit())
        return;
    // The length of a block in whole milliseconds, at least 1: 512 samples at 48000 Hz give 10,
    // while 32 samples would round down to 0.
    const int waitMs = std::max(1, currentSampleRate > 0 ? static_cast<int>(numSamples * 1000 / currentSampleRate) : 1);

    while (!threadShouldExit())
    {
        readInput(work, numSamples, waitMs);
        bool called = false;
        {
            std::lock_guard<RecursiveMutex> guard(callbackLock);
            if (currentCallback != nullptr)
            {
                currentCallback->audioDeviceIOCallback(inputs.data(), numInputs, outputs.data(), numOutputs,
                                                       numSamples);
                called = true;
            }
        }
        if (called)
        {
            // Outside the lock, so that stop() need not sit through the waits for room. Those
            // waits, and the ones for input, pace the loop while a callback is set.
            pushOutputData(work, numSamples, waitMs);
            continue;
        }
        // Without a callback, old output is wiped from the work buffer and the queues are emptied,
        // so a later start does not begin with leftovers.
        for (int i = 0; i < numOutputs; ++i)
            clearSamples(outputs[static_cast<size_t>(i)], numSamples);
        reset();
        wait(waitMs); // not started: nothing paces the loop
    }
}

} // namespace oc::CoreAudioClasses
