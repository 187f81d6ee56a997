/*
 * Turns MP3 bytes pulled from a reader into PCM through mpg123's feed interface, in which the
 * library does no file access of its own. Scan and Decode both go through frameStep, which moves
 * on by one frame and calls feed whenever mpg123 asks for input; a step that reports a format also
 * fills in rate, channels and encoding. Seek either asks mpg123 for an input offset and moves the
 * reader there or, for targets near the start, reopens the feed and decodes forward. These paths
 * share the handle, the reader position and framePending, which have to stay in step.
 */
#include "oc_core/audio/oc_Mpg123Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace oc
{

namespace
{
// These are added to mpg123's default flags and do not replace them. With MPG123_IGNORE_INFOFRAME
// the Xing/Info frame counts as an ordinary frame, so sample positions and index entries start at
// it.
constexpr long addedFlags =
    MPG123_QUIET | MPG123_SEEKBUFFER | MPG123_IGNORE_STREAMLENGTH | MPG123_SKIP_ID3V2 | MPG123_IGNORE_INFOFRAME;
// Gapless trimming would shift sample positions against the frame grid that Seek and FrameIndex
// compute with, and fuzzy seeking would accept approximate targets.
constexpr long removedFlags = MPG123_GAPLESS | MPG123_FUZZY;
// A full index (one entry per frame) that grows in steps of this many entries.
constexpr long fullIndexGrowth = -1000;
constexpr long verbosity = 4;

// mpg123 reports errors as negative offsets. The getters turn them into 0, so a 0 from them can
// mean the start as well as an unknown position.
int64_t notNegative(off_t value)
{
    return value < 0 ? 0 : static_cast<int64_t>(value);
}
} // namespace

ReferenceCountedObjectPtr<Decoder> Mpg123Decoder::Create(ReferenceCountedObjectPtr<IFileReader> reader)
{
    return new Mpg123Decoder(reader);
}

Mpg123Decoder::Mpg123Decoder(ReferenceCountedObjectPtr<IFileReader> reader) : reader(reader)
{
    openHandle();
}

Mpg123Decoder::~Mpg123Decoder()
{
    if (handle != nullptr)
        mpg123_delete(handle);
}

// Stops at the first failing step; a decoder without a working handle then decodes nothing.
void Mpg123Decoder::openHandle()
{
    if (mpg123_init() != MPG123_OK)
        return;
    int error = MPG123_OK;
    handle = mpg123_new(nullptr, &error);
    if (handle == nullptr)
        return;
    // The chain stops at the first refused parameter. The resync limit of -1 lets mpg123 search
    // without bound for the next frame header, and mpg123_format_none empties the list of allowed
    // output formats, so that only those added in the loop below remain.
    bool configured = mpg123_param(handle, MPG123_VERBOSE, verbosity, 0) == MPG123_OK &&
                      mpg123_param(handle, MPG123_ADD_FLAGS, addedFlags, 0) == MPG123_OK &&
                      mpg123_param(handle, MPG123_REMOVE_FLAGS, removedFlags, 0) == MPG123_OK &&
                      mpg123_param(handle, MPG123_INDEX_SIZE, fullIndexGrowth, 0) == MPG123_OK &&
                      mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0) == MPG123_OK &&
                      mpg123_format_none(handle) == MPG123_OK;
    if (!configured)
        return;
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
    {
        // Float 32 is the one encoding allowed, at every rate mpg123 supports and for mono and
        // stereo alike, so the stream's own rate and channel count pass through unconverted.
        if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return;
    }
    mpg123_open_feed(handle);
}

// Hands at most one buffer of bytes to mpg123, which copies them, so feedBuffer can be reused at
// once. False stands for a missing reader, no bytes read or a refused feed.
bool Mpg123Decoder::feed()
{
    if (reader == nullptr)
        return false;
    unsigned long count = reader->Read(feedBuffer.data(), static_cast<unsigned long>(feedBuffer.size()));
    if (count == 0)
        return false;
    return mpg123_feed(handle, feedBuffer.data(), count) == MPG123_OK;
}

// Moves mpg123 to the next frame without decoding it. The loop repeats only after a successful
// feed, so it ends as soon as the reader has nothing to give.
bool Mpg123Decoder::frameStep()
{
    if (handle == nullptr)
        return false;
    for (;;)
    {
        int result = mpg123_framebyframe_next(handle);
        if (result == MPG123_NEED_MORE)
        {
            if (!feed())
                return false;
            continue;
        }
        // The new format is announced together with the frame that brings it, so this counts as a
        // successful step and that frame can still be decoded.
        if (result == MPG123_NEW_FORMAT)
        {
            readOutputFormat();
            formatDetected = true;
            return true;
        }
        return result == MPG123_OK;
    }
}

void Mpg123Decoder::readOutputFormat()
{
    long rate = 0;
    int channelCount = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channelCount, &encoding) != MPG123_OK)
        return;
    sampleRate = rate;
    channels = channelCount;
    // The format list set up in openHandle leads to float 32; the other branches map the remaining
    // encodings mpg123 can report.
    if (encoding == MPG123_ENC_FLOAT_64)
    {
        bitsPerSample = 64;
        wavFormat = waveFormatIeeeFloat;
        pcmEncoding = SampleEncodingFloat64;
    }
    else if (encoding == MPG123_ENC_FLOAT_32)
    {
        bitsPerSample = 32;
        wavFormat = waveFormatIeeeFloat;
        pcmEncoding = SampleEncodingFloat32;
    }
    else if ((encoding & MPG123_ENC_16) != 0)
    {
        // MPG123_ENC_16 is a bit shared by the 16-bit integer encodings, hence the mask test where
        // the float encodings are compared as a whole.
        bitsPerSample = 16;
        wavFormat = waveFormatPcm;
        pcmEncoding = SampleEncodingSigned16;
    }
    else
    {
        bitsPerSample = 8;
        wavFormat = waveFormatPcm;
        pcmEncoding = SampleEncodingUnsigned8;
    }
}

// One step is enough to detect the format. The result is remembered because a following Seek has
// to consume the frame first.
bool Mpg123Decoder::Scan()
{
    framePending = frameStep();
    return framePending;
}

// mpg123 would hand a frame that was stepped to but not decoded to the next Decode as if it were the seek
// target, while Decode always steps on first; decoding it here keeps the two in line.
void Mpg123Decoder::dropPendingFrame()
{
    if (!framePending)
        return;
    framePending = false;
    off_t frameNumber = 0;
    unsigned char* audio = nullptr;
    size_t audioBytes = 0;
    // Only the change in mpg123's state matters here, so the audio and the result are ignored.
    mpg123_framebyframe_decode(handle, &frameNumber, &audio, &audioBytes);
}

// On success *data points into memory owned by mpg123, which a later decode overwrites, so the
// caller has to use or copy it before. On failure *bytes is 0 and *data is left as it was.
bool Mpg123Decoder::Decode(unsigned char** data, unsigned long* bytes)
{
    *bytes = 0;
    framePending = false;
    if (!frameStep())
        return false;
    off_t frameNumber = 0;
    unsigned char* audio = nullptr;
    size_t audioBytes = 0;
    if (mpg123_framebyframe_decode(handle, &frameNumber, &audio, &audioBytes) != MPG123_OK)
        return false;
    *data = audio;
    *bytes = static_cast<unsigned long>(audioBytes);
    return true;
}

// Returns the sample position at which decoding goes on. That can lie before the target, because
// restartAt stops at the start of the MPEG frame holding it. The requested position comes back
// unchanged without a reader or handle and on an mpg123 error, and 0 when the input runs out
// during the search.
int64_t Mpg123Decoder::Seek(int64_t frame)
{
    if (reader == nullptr || handle == nullptr)
        return frame;
    dropPendingFrame();
    // With 1152 samples per frame and 4 priming frames, target 5000 lies in frame 4 and restarts,
    // while 5760 lies in frame 5 and takes the feed seek below.
    if (formatDetected && frame >= 0 && frame / samplesPerFrame() <= primingFrames())
        return restartAt(frame);
    off_t inputOffset = 0;
    off_t result = mpg123_feedseek(handle, static_cast<off_t>(frame), SEEK_SET, &inputOffset);
    // mpg123 needs more input before it can name an offset, so it is fed and asked again for the
    // same target.
    while (result == MPG123_NEED_MORE)
    {
        if (!feed())
            return 0;
        result = mpg123_feedseek(handle, static_cast<off_t>(frame), SEEK_SET, &inputOffset);
    }
    if (result == MPG123_ERR)
        return frame;
    // mpg123 expects the next fed bytes to begin at inputOffset; without this move it would take
    // bytes from the old reader position for those of the target.
    reader->Seek(static_cast<int64_t>(inputOffset));
    return static_cast<int64_t>(result);
}

// mpg123 gives no usable size before it has parsed a frame. The fallback, the frame size of MPEG-1
// Layer III, also keeps the divisions by this value away from zero.
int64_t Mpg123Decoder::samplesPerFrame()
{
    int samples = mpg123_spf(handle);
    return samples > 0 ? samples : 1152;
}

// mpg123 primes its decoder with this many frames before a seek target; a target closer to the start has
// no such frames, and mpg123 would decode from there with whatever state the last frames left.
int64_t Mpg123Decoder::primingFrames()
{
    long frames = 0;
    double unused = 0.0;
    mpg123_getparam(handle, MPG123_PREFRAMES, &frames, &unused);
    // The minimum of 1 sends targets in the first two MPEG frames through restartAt even if the
    // parameter is 0 or cannot be read.
    return std::max<long>(frames, 1);
}

// Decodes afresh from the start of the stream up to the frame that holds the target, so that the samples
// equal those of a decode from the start. The index is kept.
int64_t Mpg123Decoder::restartAt(int64_t frame)
{
    // The offsets have to be fetched before mpg123_open_feed discards them. The stored list is
    // replaced only by a longer one, so what is known about the file never shrinks.
    std::vector<int64_t> known = currentIndexOffsets();
    if (known.size() > indexBeforeRestart.size())
        indexBeforeRestart = known;
    std::vector<off_t> index(indexBeforeRestart.begin(), indexBeforeRestart.end());
    int64_t spf = samplesPerFrame();
    samplesPerFrameBeforeRestart = spf;
    int64_t framesBefore = frame / spf;

    mpg123_open_feed(handle);
    reader->Seek(0);
    if (!index.empty())
        mpg123_set_index(handle, index.data(), 1, index.size());
    // Stops before the frame that holds the target, which the next Decode then delivers. For
    // target 3000 at 1152 samples per frame, two frames are decoded and 2304 is returned. If
    // decoding fails early, the start of the frame that failed is returned.
    for (int64_t i = 0; i < framesBefore; ++i)
    {
        unsigned char* data = nullptr;
        unsigned long bytes = 0;
        if (!Decode(&data, &bytes))
            return i * spf;
    }
    return framesBefore * spf;
}

// The input offsets of mpg123's own index, or nothing when it keeps none frame by frame.
std::vector<int64_t> Mpg123Decoder::currentIndexOffsets()
{
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    if (handle == nullptr || mpg123_index(handle, &offsets, &step, &fill) != MPG123_OK || step != 1)
        return {};
    // The table belongs to mpg123 and changes as it decodes, so callers get a copy.
    return std::vector<int64_t>(offsets, offsets + fill);
}

int64_t Mpg123Decoder::CurrentFrame()
{
    return handle == nullptr ? 0 : notNegative(mpg123_tell(handle));
}

int64_t Mpg123Decoder::CurrentInputStart()
{
    return handle == nullptr ? 0 : notNegative(mpg123_framepos(handle));
}

// This is mpg123's position in the stream, not the reader's; the reader can be ahead by bytes that
// are fed but not yet parsed.
int64_t Mpg123Decoder::CurrentInputEnd()
{
    return handle == nullptr ? 0 : notNegative(mpg123_tell_stream(handle));
}

int64_t Mpg123Decoder::LengthInFrames()
{
    return handle == nullptr ? 0 : notNegative(mpg123_length(handle));
}

double Mpg123Decoder::LengthInSeconds()
{
    // The rate is 0 until a format is detected, and the check avoids dividing by it.
    return sampleRate > 0 ? static_cast<double>(LengthInFrames()) / static_cast<double>(sampleRate) : 0.0;
}

ReferenceCountedObjectPtr<IFrameIndex> Mpg123Decoder::FrameIndex()
{
    ReferenceCountedObjectPtr<IFrameIndex> index = IFrameIndex::New();
    if (handle == nullptr || !formatDetected)
        return index;
    std::vector<int64_t> offsets = currentIndexOffsets();
    // Both come from the same file, so the longer one holds the other.
    if (offsets.size() < indexBeforeRestart.size())
        offsets = indexBeforeRestart;
    // Right after a restart mpg123 has parsed no frame yet and cannot tell its frame size.
    int64_t samplesPerFrame = mpg123_spf(handle) > 0 ? mpg123_spf(handle) : samplesPerFrameBeforeRestart;
    index->Reserve(static_cast<int>(offsets.size()));
    // Sample positions follow from the entry number, since each frame counts the same number of
    // samples: at 1152, entry 3 starts at 3456.
    for (size_t i = 0; i < offsets.size(); ++i)
        index->Append(Frame(offsets[i], static_cast<int64_t>(i) * samplesPerFrame));
    return index;
}

// Gives mpg123 the input offsets with a step of 1, one per frame in order; the sample positions in
// the index are not used. mpg123 copies the table, so the local vector may go out of scope. Before
// a format is detected the call does nothing.
void Mpg123Decoder::FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index)
{
    if (handle == nullptr || !formatDetected || index == nullptr)
        return;
    std::vector<off_t> offsets;
    offsets.reserve(static_cast<size_t>(index->Size()));
    for (int i = 0; i < index->Size(); ++i)
        offsets.push_back(static_cast<off_t>((*index)[i].InputOffset()));
    mpg123_set_index(handle, offsets.data(), 1, offsets.size());
}

const Mpg123Decoder::FrameInfo& Mpg123Decoder::frameInfo()
{
    if (cachedFrameInfo == nullptr)
    {
        cachedFrameInfo = std::make_unique<FrameInfo>();
        mpg123_frameinfo info {};
        // Without a handle or after a failed query the zero defaults stand, so the getters below
        // need no check of their own.
        if (handle != nullptr && mpg123_info(handle, &info) == MPG123_OK)
        {
            cachedFrameInfo->layer = info.layer;
            cachedFrameInfo->version = static_cast<int>(info.version);
            cachedFrameInfo->crc = (info.flags & MPG123_CRC) != 0;
            cachedFrameInfo->mode = static_cast<int>(info.mode);
            cachedFrameInfo->rate = info.rate;
            cachedFrameInfo->bitrate = info.bitrate;
        }
    }
    return *cachedFrameInfo;
}

int Mpg123Decoder::MpegLayer()
{
    return frameInfo().layer;
}

int Mpg123Decoder::MpegVersion()
{
    return frameInfo().version;
}

bool Mpg123Decoder::CRC()
{
    return frameInfo().crc;
}

int Mpg123Decoder::AudioMode()
{
    return frameInfo().mode;
}

long Mpg123Decoder::Rate()
{
    return frameInfo().rate;
}

int Mpg123Decoder::Bitrate()
{
    return frameInfo().bitrate;
}

} // namespace oc
