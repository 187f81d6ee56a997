/*
 * Defines the plain data that passes between the callers of the hardware layer and its objects. A
 * property is named by an AudioObjectPropertyAddress, whose selector and scope are four-character
 * codes packed into 32 bits at compile time and compared as plain integers. Audio travels as
 * AudioBufferList blocks, which have a variable length and are sized with audioBufferListSize,
 * while AudioTimeStamp places a cycle in frames and in clock time. The same packing yields the
 * error codes, so a status can be read as text when its bytes are printed.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The value types, selectors and status codes of the hardware layer. They carry the names and four-character
// codes the device code is written against; the layouts are this layer's own.
namespace oc
{

using OSStatus = int32_t;
using AudioObjectID = uint32_t;
using AudioObjectPropertySelector = uint32_t;
using AudioObjectPropertyScope = uint32_t;
using AudioObjectPropertyElement = uint32_t;
using AudioDeviceIOProcID = uint32_t; // 0 = none

// Takes a reference to exactly five chars, four plus the terminator, so a literal of another
// length does not compile. "nsrt" becomes 0x6E737274.
constexpr uint32_t fourCharCode(const char (&code)[5]) noexcept
{
    // The step through unsigned char keeps a character above 0x7F from being sign-extended into
    // the bytes of its neighbours. Shifting puts the first character in the top byte whatever the
    // byte order of the machine.
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

struct AudioObjectPropertyAddress
{
    AudioObjectPropertySelector mSelector = 0;
    AudioObjectPropertyScope mScope = 0;
    AudioObjectPropertyElement mElement = 0;

    // Compares field by field, so a wildcard equals only itself here. Adding and removing
    // listeners rely on this exact form; PropertyNotifier::matches is where wildcards take effect.
    bool operator==(const AudioObjectPropertyAddress&) const = default;
};

struct AudioValueRange
{
    double mMinimum = 0.0;
    double mMaximum = 0.0;
};

// mInputData points at the data-source id (4 bytes); mOutputData at a buffer that receives the name as a
// zero-terminated UTF-8 text, cut to mOutputDataSize bytes.
struct AudioValueTranslation
{
    void* mInputData = nullptr;
    uint32_t mInputDataSize = 0;
    void* mOutputData = nullptr;
    uint32_t mOutputDataSize = 0;
};

// The size fields depend on each other and must be filled in together. Interleaved 32-bit float
// stereo has 2 channels of 32 bits, hence 8 bytes per frame and, with one frame per packet, 8
// bytes per packet.
struct AudioStreamBasicDescription
{
    double mSampleRate = 0.0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
    uint32_t mReserved = 0;
};

struct AudioBuffer
{
    uint32_t mNumberChannels = 0;
    // Counts the bytes of all channels together: 512 frames of interleaved stereo float are 512 *
    // 2 * 4 = 4096.
    uint32_t mDataByteSize = 0;
    // Points at samples stored elsewhere; copying an AudioBuffer copies the pointer and not the
    // audio.
    void* mData = nullptr;
};

// A list of mNumberBuffers buffers; the block holding it is audioBufferListSize(n) bytes long.
struct AudioBufferList
{
    uint32_t mNumberBuffers = 0;
    // Declared with one element, but entries after the first lie in the bytes that follow the
    // struct. A list of several buffers therefore cannot be held in, or copied as, a plain
    // AudioBufferList.
    AudioBuffer mBuffers[1];
};

constexpr size_t audioBufferListSize(uint32_t numberOfBuffers) noexcept
{
    // Starts at the offset of the array so that the padding before it is counted. With 8-byte
    // pointers, two buffers take 8 + 2 * 16 = 40 bytes. Zero buffers are sized like one, 24 bytes,
    // so the block is still large enough to be viewed as an AudioBufferList.
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (numberOfBuffers > 0 ? numberOfBuffers : 1);
}

struct AudioTimeStamp
{
    double mSampleTime = 0.0; // frames since the I/O procedure started
    uint64_t mHostTime = 0;   // CLOCK_MONOTONIC nanoseconds
};

using AudioObjectPropertyListenerProc = OSStatus (*)(AudioObjectID objectID, uint32_t numberAddresses,
                                                     const AudioObjectPropertyAddress* addresses, void* clientData);

using AudioDeviceIOProc = OSStatus (*)(AudioObjectID device, const AudioTimeStamp* now,
                                       const AudioBufferList* inputData, const AudioTimeStamp* inputTime,
                                       AudioBufferList* outputData, const AudioTimeStamp* outputTime, void* clientData);

// Objects, scopes, elements
constexpr AudioObjectID kAudioObjectUnknown = 0;
constexpr AudioObjectID kAudioObjectSystemObject = 1;
constexpr AudioObjectPropertySelector kAudioObjectPropertySelectorWildcard = fourCharCode("****");
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeWildcard = fourCharCode("****");
// Elements are plain numbers with 0 as the master, so their wildcard is the largest value instead
// of the '****' code that selectors and scopes share.
constexpr AudioObjectPropertyElement kAudioObjectPropertyElementWildcard = 0xFFFFFFFFu;
constexpr AudioObjectPropertyElement kAudioObjectPropertyElementMaster = 0;
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeGlobal = fourCharCode("glob");
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeInput = fourCharCode("inpt");
constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeOutput = fourCharCode("outp");
// The device scopes are aliases of the object scopes, so an address built with either name
// compares equal.
constexpr AudioObjectPropertyScope kAudioDevicePropertyScopeInput = kAudioObjectPropertyScopeInput;
constexpr AudioObjectPropertyScope kAudioDevicePropertyScopeOutput = kAudioObjectPropertyScopeOutput;

// System object
constexpr AudioObjectPropertySelector kAudioHardwarePropertyDevices = fourCharCode("dev#");
// The trailing space belongs to the code: fourCharCode needs four characters, and "dIn" alone
// would not compile.
constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultInputDevice = fourCharCode("dIn ");
constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultOutputDevice = fourCharCode("dOut");

// Devices
constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceName = fourCharCode("name");
constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceIsAlive = fourCharCode("livn");
constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceIsRunning = fourCharCode("goin");
constexpr AudioObjectPropertySelector kAudioDevicePropertyNominalSampleRate = fourCharCode("nsrt");
constexpr AudioObjectPropertySelector kAudioDevicePropertyAvailableNominalSampleRates = fourCharCode("nsr#");
constexpr AudioObjectPropertySelector kAudioDevicePropertyBufferSize = fourCharCode("bsiz");
constexpr AudioObjectPropertySelector kAudioDevicePropertyBufferFrameSize = fourCharCode("fsiz");
constexpr AudioObjectPropertySelector kAudioDevicePropertyBufferFrameSizeRange = fourCharCode("fsz#");
constexpr AudioObjectPropertySelector kAudioDevicePropertyLatency = fourCharCode("ltnc");
constexpr AudioObjectPropertySelector kAudioDevicePropertyStreamConfiguration = fourCharCode("slay");
constexpr AudioObjectPropertySelector kAudioDevicePropertyStreamFormat = fourCharCode("sfmt");
constexpr AudioObjectPropertySelector kAudioObjectPropertyElementName = fourCharCode("lchn");
constexpr AudioObjectPropertySelector kAudioStreamPropertyPhysicalFormat = fourCharCode("pft ");
constexpr AudioObjectPropertySelector kAudioDevicePropertyTransportType = fourCharCode("tran");
constexpr AudioObjectPropertySelector kAudioDevicePropertyDataSources = fourCharCode("ssc#");
constexpr AudioObjectPropertySelector kAudioDevicePropertyDataSource = fourCharCode("ssrc");
constexpr AudioObjectPropertySelector kAudioDevicePropertyDataSourceNameForID = fourCharCode("sscn");
constexpr AudioObjectPropertySelector kAudioDevicePropertyVolumeScalar = fourCharCode("volm");
constexpr AudioObjectPropertySelector kAudioHardwareServiceDeviceProperty_VirtualMasterVolume = fourCharCode("vmvc");

// Transport types
constexpr uint32_t kAudioDeviceTransportTypeUnknown = 0;
constexpr uint32_t kAudioDeviceTransportTypeBuiltIn = fourCharCode("bltn");
constexpr uint32_t kAudioDeviceTransportTypeAirPlay = fourCharCode("airp");
constexpr uint32_t kAudioDeviceTransportTypeBluetooth = fourCharCode("blue");
constexpr uint32_t kAudioDeviceTransportTypeUSB = fourCharCode("usb ");
// These are the four digit characters, 0x31333934, and not the number 1394.
constexpr uint32_t kAudioDeviceTransportTypeFireWire = fourCharCode("1394");
constexpr uint32_t kAudioDeviceTransportTypeHDMI = fourCharCode("hdmi");
constexpr uint32_t kAudioDeviceTransportTypeDisplayPort = fourCharCode("dprt");
constexpr uint32_t kAudioDeviceTransportTypePCI = fourCharCode("pci ");
constexpr uint32_t kAudioDeviceTransportTypeVirtual = fourCharCode("virt");

// Formats
constexpr uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
// A single bit of mFormatFlags, to be tested with & because other bits may be set beside it.
constexpr uint32_t kAudioFormatFlagIsFloat = 1u << 0;

// Status
constexpr OSStatus noErr = 0;
// The codes are ASCII, so the top bit is clear and they stay positive after the cast. Test for
// failure with != noErr; a test for < 0 would miss each of them.
constexpr OSStatus kAudioHardwareUnspecifiedError = static_cast<OSStatus>(fourCharCode("what"));
constexpr OSStatus kAudioHardwareUnknownPropertyError = static_cast<OSStatus>(fourCharCode("who?"));
constexpr OSStatus kAudioHardwareBadPropertySizeError = static_cast<OSStatus>(fourCharCode("!siz"));
// Besides a null address, PropertyNotifier returns this for a null listener and for the removal of
// a registration it does not have.
constexpr OSStatus kAudioHardwareIllegalOperationError = static_cast<OSStatus>(fourCharCode("nope"));
constexpr OSStatus kAudioHardwareBadObjectError = static_cast<OSStatus>(fourCharCode("!obj"));
constexpr OSStatus kAudioHardwareBadDeviceError = static_cast<OSStatus>(fourCharCode("!dev"));
constexpr OSStatus kAudioHardwareUnsupportedOperationError = static_cast<OSStatus>(fourCharCode("unop"));
constexpr OSStatus kAudioDeviceUnsupportedFormatError = static_cast<OSStatus>(fourCharCode("!dat"));

} // namespace oc
