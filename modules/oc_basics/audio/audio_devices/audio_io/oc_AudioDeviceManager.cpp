/*
 * Keeps one audio device open and spreads its I/O over the registered callbacks. A setup comes in
 * from saved XML, from defaults or from a caller, and setAudioDeviceSetup turns it into an opened
 * and started device. That device reports back through CallbackHandler, whose I/O call feeds the
 * callbacks, mixes their output and adds the test sound. The dispatch takes none of the manager's
 * mutexes: it reads a published copy of the callback list under dispatchGate, and writers swap
 * that copy and wait for running dispatches. Where locks nest, the order is setupLock, then
 * callbackNotifyLock, then audioCallbackLock.
 */
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"

#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_Thread.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <mutex>

namespace oc
{

namespace
{

// The error text of setAudioDeviceSetup when createDevice gives no device at all, so there is none
// to ask for its own error.
const char* const cantOpenText =
    "Can't open the audio device!\n\nThis may be because another application is currently using the same "
    "device - if so, you should close any other applications and try again!";
// Slept in setCurrentAudioDeviceType with the setup lock held, so other callers that need the lock
// wait this long too.
constexpr int deviceTypeChangePauseMs = 1500;

// Compares device names without regard to case or outer spaces, so " USB Audio " in the list
// matches a saved "usb audio".
bool containsTrimmedIgnoringCase(const std::vector<std::string>& names, const std::string& name)
{
    // Trim changes its argument in place, so both the wanted name and each listed one (taken by
    // value below) are copies.
    std::string wanted = name;
    StringUtils::Trim(wanted);
    return std::any_of(names.begin(), names.end(),
                       [&](std::string listed) { return StringUtils::EqualsCi(StringUtils::Trim(listed), wanted); });
}

double millisecondsNow()
{
    // The steady clock never goes back, so the difference of two readings is never negative; a
    // single reading means nothing by itself.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The state text is built on RapidXml documents: names and values are copied into the document's pool.
namespace XmlUtils
{
namespace
{

rapidxml::xml_node<>* AppendNode(rapidxml::xml_document<>& document, rapidxml::xml_node<>& parent,
                                 const std::string& name, const std::string& /*value*/)
{
    // The node keeps only a pointer to its name, so the pooled copy is what lets callers pass a
    // temporary string.
    auto* node = document.allocate_node(rapidxml::node_element, document.allocate_string(name.c_str()));
    parent.append_node(node);
    return node;
}

void AppendAttribute(rapidxml::xml_document<>& document, rapidxml::xml_node<>& node, const std::string& name,
                     const std::string& value)
{
    // Given a size, allocate_string copies exactly that many characters, so the size must count
    // the terminator: the attribute measures its value by it. For an empty value this copies one
    // character, the terminator itself.
    node.append_attribute(document.allocate_attribute(document.allocate_string(name.c_str()),
                                                      document.allocate_string(value.c_str(), value.size() + 1)));
}

} // namespace
} // namespace XmlUtils

//==============================================================================
class AudioDeviceManager::CallbackHandler : public AudioIODeviceCallback,
                                            public juce::MidiInputCallback,
                                            public AudioIODeviceType::Listener
{
public:
    // One object stands in for the manager on the device, MIDI and device-list interfaces and
    // passes each call on. It only stores the reference here, which matters because the manager is
    // still under construction. The types and the device that call it are destroyed in the
    // manager's destructor, before this handler goes.
    explicit CallbackHandler(AudioDeviceManager& manager) : owner(manager) {}

    void audioDeviceIOCallback(const float** inputChannelData, int numInputChannels, float** outputChannelData,
                               int numOutputChannels, int numSamples) override
    {
        owner.audioDeviceIOCallbackInt(inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                       numSamples);
    }
    void audioDeviceAboutToStart(AudioIODevice* device) override { owner.audioDeviceAboutToStartInt(device); }
    void audioDeviceStopped() override { owner.audioDeviceStoppedInt(); }
    void audioDeviceError(const std::string& message) override { owner.audioDeviceErrorInt(message); }
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        owner.handleIncomingMidiMessageInt(source, message);
    }
    void audioDeviceListChanged() override { owner.audioDeviceListChanged(); }

private:
    AudioDeviceManager& owner;
};

// The callbacks as the dispatch sees them, with the buffer the second and later ones mix into.
struct AudioDeviceManager::LiveCallbacks
{
    // In order of registration, and not owned: removeAudioCallback must be called before a
    // callback is destroyed.
    std::vector<AudioIODeviceCallback*> list;
    // Belongs to this published list, so a new list brings its own buffer and never resizes one
    // that a running dispatch is writing to.
    juce::AudioBuffer<float> mixing;
};

//==============================================================================
bool AudioDeviceManager::AudioDeviceSetup::operator==(const AudioDeviceSetup& other) const
{
    // An exact comparison, rate and default-channel flags included. As currentSetup is read back
    // from the device, a request the device could not meet stays unequal: if 96000 was asked for
    // and 48000 came out, asking for 96000 again reopens the device.
    return outputDeviceName == other.outputDeviceName && inputDeviceName == other.inputDeviceName &&
           sampleRate == other.sampleRate && bufferSize == other.bufferSize && inputChannels == other.inputChannels &&
           useDefaultInputChannels == other.useDefaultInputChannels && outputChannels == other.outputChannels &&
           useDefaultOutputChannels == other.useDefaultOutputChannels;
}

AudioDeviceManager::AudioDeviceManager()
    : callbackHandler(std::make_unique<CallbackHandler>(*this)), liveCallbacks(dispatchGate)
{
    // Publishes an empty list, so a dispatch finds one to read from the start.
    publishCallbacks();
}

AudioDeviceManager::~AudioDeviceManager()
{
    // The types go first, without the setup lock: deleting one waits for a device-list notification in
    // progress, which takes that lock. Then the device, whose I/O reaches the handler.
    availableDeviceTypes.clear();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    currentAudioDevice.reset();
    lastDeviceTypeConfigs.clear();
}

//==============================================================================
void AudioDeviceManager::createAudioDeviceTypes(OwnedArray<AudioIODeviceType>& list)
{
    // A factory with nothing to offer returns null and is left out; the list owns the rest. Their
    // order counts: createDeviceTypesOnce makes the first one the current type, and
    // getCurrentDeviceTypeObject falls back on it.
    for (AudioIODeviceType* type :
         { AudioIODeviceType::createAudioIODeviceType_WASAPI(false),
           AudioIODeviceType::createAudioIODeviceType_WASAPI(true),
           AudioIODeviceType::createAudioIODeviceType_CoreAudio(),
           AudioIODeviceType::createAudioIODeviceType_iOSAudio(), AudioIODeviceType::createAudioIODeviceType_OpenSLES(),
           AudioIODeviceType::createAudioIODeviceType_Android() })
        if (type != nullptr)
            list.add(type);
}

// Takes ownership of the type. Returns false, and adds nothing, for null.
bool AudioDeviceManager::addAudioDeviceType(AudioIODeviceType* newDeviceType)
{
    if (newDeviceType == nullptr)
        return false;
    availableDeviceTypes.add(newDeviceType);
    // Keeps the two arrays in step: the setup at index i is the last one used with the type at
    // index i, and other methods rely on that when they index both.
    lastDeviceTypeConfigs.add(new AudioDeviceSetup());
    return true;
}

void AudioDeviceManager::createDeviceTypesOnce()
{
    // Callers come here before they take the setup lock. The lambda takes that lock itself, so a
    // thread that held it while waiting for another thread's first call would deadlock. Later
    // calls return at once, which is why nested calls under the lock, as from
    // initialiseWithDefaultDevices, do no harm.
    std::call_once(deviceTypesCreated,
                   [this]
                   {
                       OwnedArray<AudioIODeviceType> types;
                       createAudioDeviceTypes(types);
                       std::vector<AudioIODeviceType*> added;
                       {
                           std::lock_guard<RecursiveMutex> guard(setupLock);
                           while (!types.isEmpty())
                           {
                               // Ownership moves from the local array to the member one; taking
                               // from the front keeps the order of the types.
                               AudioIODeviceType* type = types.removeAndReturn(0);
                               if (addAudioDeviceType(type))
                                   added.push_back(type);
                           }
                           if (!availableDeviceTypes.isEmpty())
                               currentDeviceType = availableDeviceTypes.getFirst()->getTypeName();
                       }
                       // The scan that follows comes after the registration, so no change is missed.
                       for (AudioIODeviceType* type : added)
                           type->addListener(callbackHandler.get());
                   });
}

void AudioDeviceManager::scanDevicesIfNeeded()
{
    // Must precede the scan, which otherwise would find no types and still clear the flag, leaving
    // the types created later unscanned.
    createDeviceTypesOnce();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    if (!listNeedsScanning)
        return;
    // Cleared before the scan: the lock is recursive, so a call that came back in on this thread
    // during the scan would return instead of scanning again.
    listNeedsScanning = false;
    for (int i = availableDeviceTypes.size(); --i >= 0;)
        availableDeviceTypes.getUnchecked(i)->scanForDevices();
}

const OwnedArray<AudioIODeviceType>& AudioDeviceManager::getAvailableDeviceTypes()
{
    scanDevicesIfNeeded();
    return availableDeviceTypes;
}

// Finds the type by name, and falls back on the first one when the name matches none, so the
// result is null only when there are no types.
AudioIODeviceType* AudioDeviceManager::getCurrentDeviceTypeObject() const
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    for (AudioIODeviceType* type : availableDeviceTypes)
        if (type->getTypeName() == currentDeviceType)
            return type;
    return availableDeviceTypes.isEmpty() ? nullptr : availableDeviceTypes.getFirst();
}

std::string AudioDeviceManager::getCurrentAudioDeviceType() const
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    return currentDeviceType;
}

// The manager keeps ownership: the pointer is good only until the device is next closed or
// replaced.
AudioIODevice* AudioDeviceManager::getCurrentAudioDevice() const
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    return currentAudioDevice.get();
}

void AudioDeviceManager::getAudioDeviceSetup(AudioDeviceSetup& result) const
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    result = currentSetup;
}

// Returns the text last stored, not a fresh description of the device. It changes when a setup is
// applied as the user's choice or XML is loaded, and is empty after initialiseWithDefaultDevices
// until then.
std::string AudioDeviceManager::createStateXml() const
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    return lastExplicitSettings;
}

//==============================================================================
std::string AudioDeviceManager::initialise(int numInputChannelsNeeded, int numOutputChannelsNeeded,
                                           const std::string& stateXml, bool selectDefaultDeviceOnFailure,
                                           const std::string& preferredDefaultDeviceName,
                                           const AudioDeviceSetup* preferredSetupOptions)
{
    createDeviceTypesOnce();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    scanDevicesIfNeeded();
    // Stored before any device is opened, because setAudioDeviceSetup reads them: a count of 0
    // drops that side's device name, and a positive one sets how many default channels are
    // switched on.
    numInputChansNeeded = numInputChannelsNeeded;
    numOutputChansNeeded = numOutputChannelsNeeded;
    if (stateXml.empty())
        return initialiseDefault(preferredDefaultDeviceName, preferredSetupOptions);
    return initialiseFromXML(stateXml, selectDefaultDeviceOnFailure, preferredDefaultDeviceName, preferredSetupOptions);
}

std::string AudioDeviceManager::initialiseWithDefaultDevices(int numInputChannelsNeeded, int numOutputChannelsNeeded)
{
    createDeviceTypesOnce();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    // Forgets the saved choice first; the setup applied below is not treated as a chosen one, so
    // createStateXml stays empty afterwards.
    lastExplicitSettings.clear();
    return initialise(numInputChannelsNeeded, numOutputChannelsNeeded, {}, false, {}, nullptr);
}

std::string AudioDeviceManager::initialiseDefault(const std::string& preferredDefaultDeviceName,
                                                  const AudioDeviceSetup* preferredSetupOptions)
{
    // A full preferred setup wins over a preferred name; the name is looked at only when there is
    // no such setup. Whatever is still unnamed afterwards gets the current type's default device.
    AudioDeviceSetup setup;
    if (preferredSetupOptions != nullptr)
        setup = *preferredSetupOptions;
    else if (!preferredDefaultDeviceName.empty())
        for (int i = availableDeviceTypes.size(); --i >= 0;)
        {
            // The walk goes from the last type to the first and later matches overwrite earlier
            // ones, so the first type in the list with a match wins. Within one type the first
            // matching name is taken.
            AudioIODeviceType* type = availableDeviceTypes.getUnchecked(i);
            for (const std::string& name : type->getDeviceNames(false))
                if (StringUtils::MatchesWildcard(name, preferredDefaultDeviceName, true))
                {
                    setup.outputDeviceName = name;
                    break;
                }
            for (const std::string& name : type->getDeviceNames(true))
                if (StringUtils::MatchesWildcard(name, preferredDefaultDeviceName, true))
                {
                    setup.inputDeviceName = name;
                    break;
                }
        }
    insertDefaultDeviceNames(setup);
    // False, as nobody chose this setup: the stored state text is left as it is.
    return setAudioDeviceSetup(setup, false);
}

std::string AudioDeviceManager::initialiseFromXML(const std::string& text, bool selectDefaultDeviceOnFailure,
                                                  const std::string& preferredDefaultDeviceName,
                                                  const AudioDeviceSetup* preferredSetupOptions)
{
    // Stored before parsing, so createStateXml gives this text back even when it cannot be parsed
    // or its device cannot be opened.
    lastExplicitSettings = text;
    AudioDeviceSetup setup;
    if (preferredSetupOptions != nullptr)
        setup = *preferredSetupOptions;

    // RapidXml parses in place and throws: it gets a private copy, and its exception becomes the error text.
    std::vector<char> copy(text.begin(), text.end());
    // RapidXml reads up to a zero. The document's nodes point into this copy, so the copy is
    // declared first and outlives them.
    copy.push_back('\0');
    rapidxml::xml_document<> document;
    try
    {
        document.parse<rapidxml::parse_default>(copy.data());
    }
    catch (const rapidxml::parse_error& e)
    {
        if (selectDefaultDeviceOnFailure)
            return initialiseDefault(preferredDefaultDeviceName, preferredSetupOptions);
        return e.what();
    }

    // With a different root element this is null, and the lookup below then finds no attributes:
    // the setup keeps its starting values and uses default channels.
    const rapidxml::xml_node<>* element = document.first_node("DEVICESETUP");
    const auto attribute = [element](const char* name) -> const rapidxml::xml_attribute<>*
    { return element != nullptr ? element->first_attribute(name) : nullptr; };
    const auto value = [](const rapidxml::xml_attribute<>* a) { return std::string(a->value(), a->value_size()); };

    if (const auto* a = attribute("deviceType"))
        currentDeviceType = value(a);
    // One name for both sides, which wins over the two separate attributes. updateXml writes only
    // the separate ones.
    if (const auto* a = attribute("audioDeviceName"))
        setup.inputDeviceName = setup.outputDeviceName = value(a);
    else
    {
        if (const auto* a = attribute("audioOutputDeviceName"))
            setup.outputDeviceName = value(a);
        if (const auto* a = attribute("audioInputDeviceName"))
            setup.inputDeviceName = value(a);
    }

    // The text may name a type that does not exist here. Then the type that lists one of the saved
    // devices is used, and failing that the first one.
    const bool typeKnown = std::any_of(availableDeviceTypes.begin(), availableDeviceTypes.end(),
                                       [this](AudioIODeviceType* t) { return t->getTypeName() == currentDeviceType; });
    if (!typeKnown)
    {
        if (AudioIODeviceType* type = findType(setup.inputDeviceName, setup.outputDeviceName))
            currentDeviceType = type->getTypeName();
        else if (!availableDeviceTypes.isEmpty())
            currentDeviceType = availableDeviceTypes.getFirst()->getTypeName();
    }

    if (const auto* a = attribute("audioDeviceBufferSize"))
        setup.bufferSize = StringUtils::StringToInt(value(a));
    if (const auto* a = attribute("audioDeviceRate"))
        setup.sampleRate = StringUtils::StringToInt(value(a));
    const auto* inChans = attribute("audioDeviceInChans");
    const auto* outChans = attribute("audioDeviceOutChans");
    // The channels are stored as a decimal bit mask: "3" switches on channels 0 and 1, "4" channel
    // 2 alone.
    if (inChans != nullptr)
        setup.inputChannels = BigInteger(StringUtils::StringToInt(value(inChans)));
    if (outChans != nullptr)
        setup.outputChannels = BigInteger(StringUtils::StringToInt(value(outChans)));
    // A missing attribute means default channels; updateXml leaves it out in just that case, so
    // the flag survives saving and loading.
    setup.useDefaultInputChannels = inChans == nullptr;
    setup.useDefaultOutputChannels = outChans == nullptr;

    return setAudioDeviceSetup(setup, true);
}

AudioIODeviceType* AudioDeviceManager::findType(const std::string& inputName, const std::string& outputName) const
{
    // One side's name is enough for a match, and empty names are skipped. When several types list
    // the device, the last of them in the list wins.
    for (int i = availableDeviceTypes.size(); --i >= 0;)
    {
        AudioIODeviceType* type = availableDeviceTypes.getUnchecked(i);
        if ((!inputName.empty() && containsTrimmedIgnoringCase(type->getDeviceNames(true), inputName)) ||
            (!outputName.empty() && containsTrimmedIgnoringCase(type->getDeviceNames(false), outputName)))
            return type;
    }
    return nullptr;
}

void AudioDeviceManager::insertDefaultDeviceNames(AudioDeviceSetup& setup) const
{
    // The defaults come from the current type, so a caller that changes currentDeviceType must do
    // it before calling this. Names already set are kept.
    AudioIODeviceType* type = getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;
    const auto defaultName = [type](bool input)
    {
        const std::vector<std::string> names = type->getDeviceNames(input);
        const int index = type->getDefaultDeviceIndex(input);
        // A type without devices, or with an index outside its list, gives an empty name, and that
        // side then stays without a device.
        return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : std::string();
    };
    if (setup.outputDeviceName.empty())
        setup.outputDeviceName = defaultName(false);
    if (setup.inputDeviceName.empty())
        setup.inputDeviceName = defaultName(true);
}

//==============================================================================
std::string AudioDeviceManager::setAudioDeviceSetup(const AudioDeviceSetup& newSetup, bool treatAsChosenDevice)
{
    // Every new setup goes through here: stop the device, replace it if its names changed, settle
    // channels, rate and buffer size, then open and start. Returns an empty string on success and
    // otherwise the error. After an error there is no current device and the device names of
    // currentSetup are empty.
    createDeviceTypesOnce();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    if (newSetup == currentSetup && currentAudioDevice != nullptr)
        return {};
    if (newSetup != currentSetup)
        sendChangeMessage();
    // Needed even when only the rate or buffer size changes, since the same device object is then
    // opened again further down.
    stopDevice();

    // A side that needs no channels is treated as unnamed, whatever the setup says, so its device
    // is neither looked up nor opened.
    const std::string newInputDeviceName = numInputChansNeeded == 0 ? std::string() : newSetup.inputDeviceName;
    const std::string newOutputDeviceName = numOutputChansNeeded == 0 ? std::string() : newSetup.outputDeviceName;

    AudioIODeviceType* type = getCurrentDeviceTypeObject();
    if (type == nullptr || (newInputDeviceName.empty() && newOutputDeviceName.empty()))
    {
        // Having nothing to open counts as success. For a chosen setup the text is then written
        // with empty device names, so "no device" is what gets saved.
        deleteCurrentDevice();
        if (treatAsChosenDevice)
            updateXml();
        return {};
    }

    if (currentSetup.inputDeviceName != newInputDeviceName || currentSetup.outputDeviceName != newOutputDeviceName ||
        currentAudioDevice == nullptr)
    {
        // The old device goes before the new one is created, so the two never hold the hardware at
        // the same time.
        deleteCurrentDevice();
        scanDevicesIfNeeded();
        // The names are checked against the type's lists first, so an unplugged device gives a
        // message with its name instead of a general failure to open.
        if (!newOutputDeviceName.empty() &&
            !containsTrimmedIgnoringCase(type->getDeviceNames(false), newOutputDeviceName))
            return "No such device: " + newOutputDeviceName;
        if (!newInputDeviceName.empty() && !containsTrimmedIgnoringCase(type->getDeviceNames(true), newInputDeviceName))
            return "No such device: " + newInputDeviceName;

        currentAudioDevice.reset(type->createDevice(newOutputDeviceName, newInputDeviceName));
        const std::string error =
            currentAudioDevice == nullptr ? std::string(cantOpenText) : currentAudioDevice->getLastError();
        if (!error.empty())
        {
            deleteCurrentDevice();
            return error;
        }

        if (newSetup.useDefaultInputChannels)
        {
            // The default is the first channels in a row: with two needed, bits 0 and 1 are set.
            // This happens only for a new device; one that is merely reopened keeps the masks from
            // before.
            inputChannels.clear();
            inputChannels.setRange(0, numInputChansNeeded, true);
        }
        if (newSetup.useDefaultOutputChannels)
        {
            outputChannels.clear();
            outputChannels.setRange(0, numOutputChansNeeded, true);
        }
        if (newInputDeviceName.empty())
            inputChannels.clear();
        if (newOutputDeviceName.empty())
            outputChannels.clear();
    }

    // Explicit channels are taken over on each call, also when the device stays the same.
    if (!newSetup.useDefaultInputChannels)
        inputChannels = newSetup.inputChannels;
    if (!newSetup.useDefaultOutputChannels)
        outputChannels = newSetup.outputChannels;

    currentSetup = newSetup;
    // Both choices ask the device what it supports, so they can only be made once it exists, and
    // before it is opened with the result.
    currentSetup.sampleRate = chooseBestSampleRate(newSetup.sampleRate);
    currentSetup.bufferSize = chooseBestBufferSize(newSetup.bufferSize);

    const std::string error =
        currentAudioDevice->open(inputChannels, outputChannels, currentSetup.sampleRate, currentSetup.bufferSize);
    if (!error.empty())
    {
        deleteCurrentDevice();
        return error;
    }

    // The device has the last word on the type: getCurrentDeviceTypeObject may have fallen back on
    // the first type because the stored name matched none.
    currentDeviceType = currentAudioDevice->getTypeName();
    currentAudioDevice->start(callbackHandler.get());
    // A device started with no callbacks and no test sound need not run its I/O.
    updateDeviceIdle();
    // The device may have settled on other values than those asked for. This comes before the
    // setup is remembered for its type and written as text, so both hold what is really in use.
    readBackSetupFromDevice();
    for (int i = 0; i < availableDeviceTypes.size(); ++i)
        if (availableDeviceTypes.getUnchecked(i)->getTypeName() == currentDeviceType)
            *lastDeviceTypeConfigs.getUnchecked(i) = currentSetup;
    if (treatAsChosenDevice)
        updateXml();
    return {};
}

// Tries the wanted rate, then the device's present one, then the lowest rate from 44100 up, then
// the first in the list. With rates 22050, 44100 and 48000, a wanted 96000 and no present rate,
// the result is 44100; with 8000 and 22050 alone it is 8000. An empty list gives 0. Needs a
// current device.
double AudioDeviceManager::chooseBestSampleRate(double rate) const
{
    const Array<double> rates = currentAudioDevice->getAvailableSampleRates();
    if (rate > 0 && rates.contains(rate))
        return rate;
    const double current = currentAudioDevice->getCurrentSampleRate();
    if (current > 0 && rates.contains(current))
        return current;
    double lowestAbove = 0;
    for (const double r : rates)
        if (r >= 44100 && (lowestAbove == 0 || r < lowestAbove))
            lowestAbove = r;
    if (lowestAbove > 0)
        return lowestAbove;
    return rates.isEmpty() ? 0 : rates[0];
}

int AudioDeviceManager::chooseBestBufferSize(int bufferSize) const
{
    // A size of 0, or one the device does not list, gives the device's default size.
    if (bufferSize > 0 && currentAudioDevice->getAvailableBufferSizes().contains(bufferSize))
        return bufferSize;
    return currentAudioDevice->getDefaultBufferSize();
}

void AudioDeviceManager::readBackSetupFromDevice()
{
    // The names and default-channel flags are left alone: they record what was asked for, while
    // these four follow the device. Needs a current device.
    currentSetup.sampleRate = currentAudioDevice->getCurrentSampleRate();
    currentSetup.bufferSize = currentAudioDevice->getCurrentBufferSizeSamples();
    currentSetup.inputChannels = currentAudioDevice->getActiveInputChannels();
    currentSetup.outputChannels = currentAudioDevice->getActiveOutputChannels();
}

void AudioDeviceManager::deleteCurrentDevice()
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    currentAudioDevice.reset();
    // Clearing the names means restartLastAudioDevice has nothing to bring back, unlike after
    // closeAudioDevice.
    currentSetup.inputDeviceName.clear();
    currentSetup.outputDeviceName.clear();
}

void AudioDeviceManager::stopDevice()
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    // Stops the device but keeps the object, so it can be opened again with another rate or buffer
    // size.
    if (currentAudioDevice != nullptr)
        currentAudioDevice->stop();
    clearTestSound();
}

// Under the setup lock.
void AudioDeviceManager::clearTestSound()
{
    // Once the pointer is null no new dispatch can pick up the sound, and the wait lets a running
    // one finish with it before it is freed below. If it was null already, addTestSound had
    // finished with the sound and there is nothing to wait for.
    if (liveTestSound.exchange(nullptr) != nullptr)
        dispatchGate.waitForCallbacks();
    std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
    testSound.reset();
}

void AudioDeviceManager::closeAudioDevice()
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    stopDevice();
    // The device names stay in currentSetup, which is what lets restartLastAudioDevice open the
    // same device again.
    currentAudioDevice.reset();
}

void AudioDeviceManager::restartLastAudioDevice()
{
    createDeviceTypesOnce();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    if (currentAudioDevice == nullptr &&
        (!currentSetup.inputDeviceName.empty() || !currentSetup.outputDeviceName.empty()))
    {
        // A copy, because setAudioDeviceSetup clears the names in currentSetup while it still
        // reads the setup passed to it.
        const AudioDeviceSetup copy = currentSetup;
        setAudioDeviceSetup(copy, false);
    }
}

void AudioDeviceManager::setCurrentAudioDeviceType(const std::string& type, bool treatAsChosenDevice)
{
    createDeviceTypesOnce();
    std::lock_guard<RecursiveMutex> guard(setupLock);
    // An unknown type, or the one already current, changes nothing and leaves the device running.
    for (int i = 0; i < availableDeviceTypes.size(); ++i)
        if (availableDeviceTypes.getUnchecked(i)->getTypeName() == type && currentDeviceType != type)
        {
            if (currentAudioDevice != nullptr)
            {
                closeAudioDevice();
                Thread::sleep(deviceTypeChangePauseMs); // the old type's device lets go of the hardware
            }
            currentDeviceType = type;
            // What was last used with this type. On its first use the names are still to be filled
            // in, and that asks the current type, so currentDeviceType is set first.
            AudioDeviceSetup setup = *lastDeviceTypeConfigs.getUnchecked(i);
            insertDefaultDeviceNames(setup);
            setAudioDeviceSetup(setup, treatAsChosenDevice);
            sendChangeMessage();
            return;
        }
}

void AudioDeviceManager::updateXml()
{
    rapidxml::xml_document<> document;
    auto* declaration = document.allocate_node(rapidxml::node_declaration);
    document.append_node(declaration);
    XmlUtils::AppendAttribute(document, *declaration, "version", "1.0");
    XmlUtils::AppendAttribute(document, *declaration, "encoding", "utf-8");

    auto* element = XmlUtils::AppendNode(document, document, "DEVICESETUP", {});
    // The names of the attributes must match those read in initialiseFromXML.
    XmlUtils::AppendAttribute(document, *element, "deviceType", currentDeviceType);
    XmlUtils::AppendAttribute(document, *element, "audioOutputDeviceName", currentSetup.outputDeviceName);
    XmlUtils::AppendAttribute(document, *element, "audioInputDeviceName", currentSetup.inputDeviceName);
    if (currentAudioDevice != nullptr)
    {
        XmlUtils::AppendAttribute(
            document, *element, "audioDeviceRate",
            StringUtils::IntToString(static_cast<long long>(currentAudioDevice->getCurrentSampleRate())));
        // Left out when the device runs at its default size, so that loading the text follows the
        // default again.
        if (currentAudioDevice->getDefaultBufferSize() != currentAudioDevice->getCurrentBufferSizeSamples())
            XmlUtils::AppendAttribute(document, *element, "audioDeviceBufferSize",
                                      StringUtils::IntToString(currentAudioDevice->getCurrentBufferSizeSamples()));
        // Written as a number whose bits are the channels: channels 0 and 1 give "3". Default
        // channels are left out, which loading takes as the sign for them.
        if (!currentSetup.useDefaultInputChannels)
            XmlUtils::AppendAttribute(document, *element, "audioDeviceInChans",
                                      StringUtils::IntToString(currentSetup.inputChannels.toInteger()));
        if (!currentSetup.useDefaultOutputChannels)
            XmlUtils::AppendAttribute(document, *element, "audioDeviceOutChans",
                                      StringUtils::IntToString(currentSetup.outputChannels.toInteger()));
    }

    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    lastExplicitSettings = std::move(text);
}

//==============================================================================
void AudioDeviceManager::addAudioCallback(AudioIODeviceCallback* callback)
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    {
        std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
        // A callback already registered is left as it is, so it is neither told of a start twice
        // nor mixed in twice.
        if (std::find(callbacks.begin(), callbacks.end(), callback) != callbacks.end())
            return;
    }
    // Told before it is published, so it can prepare for the device's rate and block size before
    // its first block arrives. The setup lock keeps the device in place meanwhile.
    if (currentAudioDevice != nullptr && callback != nullptr)
        callback->audioDeviceAboutToStart(currentAudioDevice.get());
    {
        std::lock_guard<RecursiveMutex> notifyGuard(callbackNotifyLock);
        {
            std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
            callbacks.push_back(callback);
        }
        publishCallbacks();
    }
    // An idle device's I/O runs again now, so its first cycle already goes to the new callback.
    updateDeviceIdle();
}

void AudioDeviceManager::removeAudioCallback(AudioIODeviceCallback* callback)
{
    if (callback == nullptr)
        return;
    std::lock_guard<RecursiveMutex> guard(setupLock);
    // Only a callback that was registered while a device exists is told of a stop; an unknown one
    // is left alone.
    bool needsDeinitialising = currentAudioDevice != nullptr;
    {
        std::lock_guard<RecursiveMutex> notifyGuard(callbackNotifyLock);
        bool found = false;
        {
            std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
            const auto at = std::find(callbacks.begin(), callbacks.end(), callback);
            found = at != callbacks.end();
            if (found)
                callbacks.erase(at);
        }
        needsDeinitialising = needsDeinitialising && found;
        // Returns once a dispatch that may still call it has ended (at once from within one).
        if (found)
            publishCallbacks();
    }
    // Told only after the new list is published: no other thread's dispatch is still inside it, so
    // it may release what its audio code was using.
    if (needsDeinitialising)
        callback->audioDeviceStopped();
    updateDeviceIdle();
}

// Under the setup lock. With no callback and no test sound the output is silence: the device need not run
// its I/O for it.
void AudioDeviceManager::updateDeviceIdle()
{
    if (currentAudioDevice == nullptr)
        return;
    bool idle = false;
    {
        std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
        idle = callbacks.empty() && liveTestSound.load() == nullptr;
    }
    currentAudioDevice->setIdle(idle); // outside the audio callback lock: it takes the device's lock
}

// Under the notification lock, not the audio callback lock: a dispatch in progress may ask for it (an error
// report) while this waits for it to end.
void AudioDeviceManager::publishCallbacks()
{
    // Builds a complete new list aside and swaps it in, so a dispatch sees either the old list or
    // the new one, never one half changed. The old one is released here, on the writer's side.
    auto next = std::make_unique<LiveCallbacks>();
    {
        std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
        next->list = callbacks;
        // A single callback writes straight into the device's buffers and needs no mixing buffer.
        if (next->list.size() > 1)
            next->mixing.setSize(std::max(1, mixingChannels), std::max(1, mixingSamples));
    }
    liveCallbacks.replace(std::move(next));
}

void AudioDeviceManager::audioDeviceIOCallbackInt(const float** inputChannelData, int numInputChannels,
                                                  float** outputChannelData, int numOutputChannels, int numSamples)
{
    // Taken before the list is read: publishCallbacks and clearTestSound wait on this gate, so the
    // list and the test sound read below stay alive until the pass ends.
    const CallbackGate::Pass pass(dispatchGate);
    LiveCallbacks* const live = liveCallbacks.read();
    measureInputLevel(inputChannelData, numInputChannels, numSamples);

    if (live == nullptr || live->list.empty())
    {
        // With nobody to write the output it must be silenced here, as addTestSound adds to what
        // is already in the buffers. A channel that is off has a null pointer.
        for (int i = 0; i < numOutputChannels; ++i)
            if (outputChannelData[i] != nullptr)
                std::fill(outputChannelData[i], outputChannelData[i] + numSamples, 0.0f);
    }
    else
    {
        const double started = millisecondsNow();
        live->list.front()->audioDeviceIOCallback(inputChannelData, numInputChannels, outputChannelData,
                                                  numOutputChannels, numSamples);
        mixFurtherCallbacks(*live, inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                            numSamples);
        const double taken = millisecondsNow() - started;
        const double usage = cpuUsageMs.load(std::memory_order_relaxed);
        // A running average that moves a fifth of the way to each new time: from 2 ms, a block
        // that took 7 ms gives 2 + 0.2 * 5 = 3 ms. It covers the callbacks only, not the level
        // measurement or the test sound.
        cpuUsageMs.store(usage + 0.2 * (taken - usage), std::memory_order_relaxed);
    }
    addTestSound(outputChannelData, numOutputChannels, numSamples);
}

void AudioDeviceManager::measureInputLevel(const float** inputChannelData, int numInputChannels, int numSamples)
{
    if (inputLevelMeasurementEnabledCount.load() <= 0 || numInputChannels <= 0)
    {
        inputLevel = 0;
        return;
    }
    // A peak meter that goes on from the last block's level. It jumps up at once to a louder
    // sample and falls by the factor 0.99992 per sample, halving in about 8700 samples, or 0.2 s
    // at 44100. At 0.001 or below it drops to 0.
    double level = inputLevel.load();
    for (int s = 0; s < numSamples; ++s)
    {
        float sum = 0;
        for (int c = 0; c < numInputChannels; ++c)
            if (inputChannelData[c] != nullptr)
                sum += std::abs(inputChannelData[c][s]);
        // The mean over the channels: 0.2 and 0.6 give 0.4. A null channel adds nothing but still
        // counts in the divisor.
        sum /= static_cast<float>(numInputChannels);
        if (sum > level)
            level = sum;
        else if (level > 0.001)
            level *= 0.99992;
        else
            level = 0;
    }
    inputLevel = level;
}

// The first callback wrote straight into the device's buffers; each further one, the last registered first,
// writes into the mixing buffer, which is added on top.
// The mixing buffer was made for the device that started; only a larger block makes it grow here.
void AudioDeviceManager::mixFurtherCallbacks(LiveCallbacks& live, const float** inputChannelData,
                                             int numInputChannels, float** outputChannelData, int numOutputChannels,
                                             int numSamples)
{
    if (live.list.size() < 2)
        return;
    // The last argument keeps the memory when it is big enough, so an ordinary block allocates
    // nothing on the audio thread.
    live.mixing.setSize(std::max(1, numOutputChannels), std::max(1, numSamples), false, false, true);
    float* const* mixing = live.mixing.getArrayOfWritePointers();
    // Ends before index 0, which has already written its output: with three callbacks it visits 2,
    // then 1.
    for (size_t i = live.list.size(); --i > 0;)
    {
        // The mixing buffer is not cleared in between, so a callback has to write all of its
        // output: samples it left alone would still hold earlier content and be added too.
        live.list[i]->audioDeviceIOCallback(inputChannelData, numInputChannels, const_cast<float**>(mixing),
                                            numOutputChannels, numSamples);
        for (int c = 0; c < numOutputChannels; ++c)
            if (float* destination = outputChannelData[c])
                for (int s = 0; s < numSamples; ++s)
                    destination[s] += mixing[c][s];
    }
}

void AudioDeviceManager::addTestSound(float** outputChannelData, int numOutputChannels, int numSamples)
{
    // The acquire pairs with the release in playTestSound, so the samples and the reset position
    // are visible once the pointer is.
    juce::AudioBuffer<float>* const sound = liveTestSound.load(std::memory_order_acquire);
    if (sound == nullptr)
        return;
    // The last block may be a partial one. A sound of 44100 samples in blocks of 480 fills 91
    // blocks, 43680 samples, and the 92nd adds the remaining 420.
    const int n = std::min(numSamples, sound->getNumSamples() - testSoundPosition);
    const float* source = sound->getReadPointer(0, testSoundPosition);
    for (int c = 0; c < numOutputChannels; ++c)
        if (float* destination = outputChannelData[c])
            for (int s = 0; s < n; ++s)
                destination[s] += source[s];
    testSoundPosition += n;
    // Freed by the next writer, not here: nothing is freed on the audio thread.
    if (testSoundPosition >= sound->getNumSamples())
    {
        // Withdraws only this very sound; if clearTestSound has already put null there, the
        // exchange does nothing.
        juce::AudioBuffer<float>* expected = sound;
        liveTestSound.compare_exchange_strong(expected, nullptr);
    }
}

// Callbacks ask the starting device about itself, which takes the device's callback lock; the I/O path takes
// that lock before the audio callback lock. So start and stop are told under the notification lock, which
// also keeps a callback from being removed while it is told; the audio callback lock guards only the copy.
void AudioDeviceManager::audioDeviceAboutToStartInt(AudioIODevice* device)
{
    // The device is asked before any of the manager's locks is taken here, for the lock order
    // given above.
    const double rate = device->getCurrentSampleRate();
    const int bufferSize = device->getCurrentBufferSizeSamples();
    const int outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    std::lock_guard<RecursiveMutex> notifyGuard(callbackNotifyLock);
    std::vector<AudioIODeviceCallback*> toTell;
    bool remix = false;
    {
        std::lock_guard<RecursiveMutex> guard(audioCallbackLock);
        cpuUsageMs = 0;
        if (rate > 0 && bufferSize > 0)
        {
            // The time one block lasts: 480 samples at 48000 make 10 ms, so the scale is 0.1 and
            // an average of 3 ms in the callbacks reads as a load of 0.3.
            const double blockMs = 1000.0 * bufferSize / rate;
            timeToCpuScale = blockMs > 0 ? 1.0 / blockMs : 0;
        }
        toTell = callbacks;
        // Decided before the maxima below are raised, as it compares against the old ones. They
        // only grow, so a smaller device later keeps the larger buffer. With fewer than two
        // callbacks nothing is published now, and the next publishing uses the new sizes.
        remix = callbacks.size() > 1 && (outputs > mixingChannels || bufferSize > mixingSamples);
        mixingChannels = std::max(mixingChannels, outputs);
        mixingSamples = std::max(mixingSamples, bufferSize);
    }
    if (remix)
        publishCallbacks(); // the mixing buffer for the new block size, made here rather than in the dispatch
    for (size_t i = toTell.size(); i > 0; --i)
        toTell[i - 1]->audioDeviceAboutToStart(device);
    sendChangeMessage();
}

void AudioDeviceManager::audioDeviceStoppedInt()
{
    std::lock_guard<RecursiveMutex> notifyGuard(callbackNotifyLock);
    std::vector<AudioIODeviceCallback*> toTell;
    {
        std::lock_guard<RecursiveMutex> guard(audioCallbackLock);
        cpuUsageMs = 0;
        // With the scale at 0, getCpuUsage reads 0 until a device starts again.
        timeToCpuScale = 0;
        toTell = callbacks;
    }
    sendChangeMessage();
    for (size_t i = toTell.size(); i > 0; --i)
        toTell[i - 1]->audioDeviceStopped();
}

void AudioDeviceManager::audioDeviceErrorInt(const std::string& message)
{
    // Takes only the audio callback lock, so it can run within a dispatch: a publisher waiting for
    // that dispatch holds the notification lock but not this one.
    std::lock_guard<RecursiveMutex> guard(audioCallbackLock);
    for (size_t i = callbacks.size(); i > 0; --i)
        callbacks[i - 1]->audioDeviceError(message);
}

double AudioDeviceManager::getCpuUsage() const
{
    std::lock_guard<RecursiveMutex> guard(audioCallbackLock);
    // Capped at 1, although callbacks that overrun their block give a larger product.
    return std::clamp(timeToCpuScale.load() * cpuUsageMs.load(), 0.0, 1.0);
}

void AudioDeviceManager::audioDeviceListChanged()
{
    {
        std::lock_guard<RecursiveMutex> guard(setupLock);
        // The current device may have changed its rate, block size or channels along with the
        // list, so the setup is refreshed before listeners are told. The message goes out after
        // the lock is released.
        if (currentAudioDevice != nullptr)
            readBackSetupFromDevice();
    }
    sendChangeMessage();
}

//==============================================================================
void AudioDeviceManager::playTestSound()
{
    std::lock_guard<RecursiveMutex> guard(setupLock);
    // Ends a sound still playing, and also frees one that has played out, since the audio thread
    // only withdraws it.
    clearTestSound();
    if (currentAudioDevice == nullptr)
        return;
    const double rate = currentAudioDevice->getCurrentSampleRate();
    // As many samples as the rate, so the sound lasts one second: a sine of 440 Hz at half of full
    // scale. A device that reports no rate gets no sound.
    const int n = static_cast<int>(rate);
    if (n <= 0)
        return;
    auto sound = std::make_unique<juce::AudioBuffer<float>>(1, n);
    const double period = rate / 440.0;
    float* samples = sound->getWritePointer(0);
    for (int i = 0; i < n; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * i / period));
    // Fades in over the first tenth and out over the last quarter, so the sound does not click: at
    // 48000 these are samples 0 to 4799 and 36000 to 47999.
    sound->applyGainRamp(0, 0, n / 10, 0.0f, 1.0f);
    sound->applyGainRamp(0, n - n / 4, n / 4, 1.0f, 0.0f);
    {
        std::lock_guard<RecursiveMutex> callbackGuard(audioCallbackLock);
        // No dispatch reads the position while no sound is published (clearTestSound waited for it).
        testSoundPosition = 0;
        testSound = std::move(sound);
        // Stored last, with release: from here on a dispatch may use the samples and the position,
        // so both must be ready.
        liveTestSound.store(testSound.get(), std::memory_order_release);
    }
    // Without callbacks the device may be idle, and then no dispatch would come to play the sound.
    // Called after the audio callback lock is released, as in updateDeviceIdle.
    currentAudioDevice->setIdle(false);
}

void AudioDeviceManager::enableInputLevelMeasurement(bool enableMeasurement)
{
    // A count, not a switch: measuring goes on until each enabling call has been matched by a
    // disabling one.
    if (enableMeasurement)
        ++inputLevelMeasurementEnabledCount;
    else
        --inputLevelMeasurementEnabledCount;
    inputLevel = 0;
}

double AudioDeviceManager::getCurrentInputLevel() const
{
    return inputLevel.load();
}

//==============================================================================
void AudioDeviceManager::addMidiInputCallback(const std::string& name, juce::MidiInputCallback* callback)
{
    // Removing the same pair first means it is held at most once, so adding it twice does not
    // deliver messages twice.
    removeMidiInputCallback(name, callback);
    // An empty name stands for all inputs. A named input must be enabled at this moment, otherwise
    // nothing is registered.
    if (name.empty() || isMidiInputEnabled(name))
    {
        std::lock_guard<RecursiveMutex> guard(midiCallbackLock);
        midiCallbacks.push_back({ name, callback });
    }
}

void AudioDeviceManager::removeMidiInputCallback(const std::string& name, juce::MidiInputCallback* callback)
{
    // Both the callback and the name must match, so one registered under several names loses only
    // this one. Delivery holds the same lock, so once this returns no other thread is still
    // calling it under that name.
    std::lock_guard<RecursiveMutex> guard(midiCallbackLock);
    midiCallbacks.erase(std::remove_if(midiCallbacks.begin(), midiCallbacks.end(),
                                       [&](const MidiCallbackInfo& info)
                                       { return info.callback == callback && info.deviceName == name; }),
                        midiCallbacks.end());
}

bool AudioDeviceManager::isMidiInputEnabled(const std::string& name) const
{
    for (juce::MidiInput* input : enabledMidiInputs)
        if (input->getName().toStdString() == name)
            return true;
    return false;
}

void AudioDeviceManager::setMidiInputEnabled(const std::string&, bool) {}

void AudioDeviceManager::setDefaultMidiOutput(const std::string&) {}

void AudioDeviceManager::handleIncomingMidiMessageInt(juce::MidiInput* source, const juce::MidiMessage& message)
{
    // Active sensing is a keep-alive that a device may send several times a second, and it carries
    // nothing for a callback.
    if (message.isActiveSense())
        return;
    const std::string sourceName = source != nullptr ? source->getName().toStdString() : std::string();
    std::lock_guard<RecursiveMutex> guard(midiCallbackLock);
    // A callback registered both under the empty name and under this input's name gets the message
    // twice. A message without a source has an empty name and so reaches only the callbacks for
    // all inputs.
    for (const MidiCallbackInfo& info : midiCallbacks)
        if (info.deviceName.empty() || info.deviceName == sourceName)
            info.callback->handleIncomingMidiMessage(source, message);
}

} // namespace oc
