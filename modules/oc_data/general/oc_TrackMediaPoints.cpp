// The points of a track media: in and out from the decoded audio, finishing with the frame index, and the
// cue sheet. Decoding runs outside the media's lock; only the state reads and writes take it.

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileWriter.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/io/oc_SubregionReader.h"
#include "oc_data/general/oc_CueSheet.h"
#include "oc_data/general/oc_TrackMediaImpl.h"

#include <algorithm>
#include <exception>

namespace oc
{

namespace
{

// What a scan of a whole file gives; the index is empty when the file could not be decoded.
struct ScanResult
{
    // Starts as an empty index rather than null, so a caller can query the result of a failed scan
    // without a null check.
    ReferenceCountedObjectPtr<IFrameIndex> index = IFrameIndex::New();
    int channels = 0;
    long sampleRate = 0;
};

// The callers read the frame index, length and format off the decoder only after this loop, when
// Scan has returned false.
void scanToEnd(Decoder& decoder)
{
    while (decoder.Scan())
    {
    }
}

// Each early return leaves 0 channels and rate 0 beside the empty index, so the three values are
// either all defaults or all from one finished scan. It decodes the entire file, so call it
// without holding the state lock.
ScanResult scanFile(const File& file, const std::string& contentType)
{
    ScanResult result;
    ReferenceCountedObjectPtr<IFileReader> reader = SubregionReader::Create(file, 0, file.getSize());
    if (!reader->Open())
        return result;
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(contentType, reader);
    if (decoder == nullptr || !decoder->setup())
        return result;
    scanToEnd(*decoder);
    ReferenceCountedObjectPtr<IFrameIndex> index = decoder->FrameIndex();
    if (index == nullptr)
        return result;
    result.index = index;
    result.channels = decoder->NumberOfChannels();
    result.sampleRate = decoder->SampleRate();
    return result;
}

} // namespace

// All five values change under one lock, so a reader cannot see a new in offset beside an old in
// sample. The notice is queued after the lock is released and carries a counted reference to the
// media; the channel count is not part of it.
void TrackMediaImpl::setBegin(int64_t primeOffset, int64_t inOffset, int64_t inSample, int numberOfChannels,
                              long sampleRate)
{
    {
        WriteState s(state);
        s->primeOffset = primeOffset;
        s->inOffset = inOffset;
        s->inSample = inSample;
        s->numberOfChannels = numberOfChannels;
        s->sampleRate = sampleRate;
    }
    listeners.queue(&Listener::onTrackMediaBeginChanged, self(), primeOffset, inOffset, inSample, sampleRate);
}

// Finds the in sample and prime offset for a known byte offset by decoding up to it, then stores
// everything through setBegin.
void TrackMediaImpl::updateBegin(int primeFrames, int64_t inOffset)
{
    int channels = 0;
    long sampleRate = 0;
    {
        // The known format is copied first, so setBegin gets it back unchanged when the file
        // cannot be opened or decoded.
        ReadState s(state);
        channels = s->numberOfChannels;
        sampleRate = static_cast<long>(s->sampleRate);
    }
    int64_t primeOffset = 0;
    int64_t inSample = 0;

    // Only the bytes before the in offset are decoded.
    ReferenceCountedObjectPtr<IFileReader> reader =
        SubregionReader::Create(file, 0, inOffset > 0 ? inOffset : file.getSize());
    if (!reader->Open())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "TrackMedia::updateBegin Can't open %s for reading",
                                   file.getFullPathName().c_str());
    }
    else if (ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(*contentType, reader);
             decoder != nullptr && decoder->setup())
    {
        // Without an in offset one successful Scan is enough: just the channel count and rate are
        // wanted, and the prime offset and in sample stay 0.
        if (inOffset < 1)
        {
            if (decoder->Scan())
            {
                channels = decoder->NumberOfChannels();
                sampleRate = decoder->SampleRate();
            }
        }
        else
        {
            scanToEnd(*decoder);
            ReferenceCountedObjectPtr<IFrameIndex> index = decoder->FrameIndex();
            if (index != nullptr && index->IsNotEmpty())
            {
                channels = decoder->NumberOfChannels();
                sampleRate = decoder->SampleRate();
                // Decoding stopped at the in offset, so the decoded length is the in sample: ten
                // frames of 1152 samples before it give 11520.
                inSample = decoder->LengthInFrames();
                primeOffset = index->GetPrimeOffset(primeFrames - 1, index->Back().InputOffset());
            }
        }
    }
    // Reached after a failure too: the in offset is then stored with prime offset 0 and in sample
    // 0.
    setBegin(primeOffset, inOffset, inSample, channels, sampleRate);
}

// The reverse of updateBegin: the sample is known and the byte offset is looked up, which takes an
// index of the whole file. When no frame is found for the sample, the old points stay and no
// notice goes out.
void TrackMediaImpl::updateBeginFromSamplePos(int primeFrames, int64_t inSample)
{
    const ScanResult scan = scanFile(file, *contentType);
    Frame frame;
    if (!scan.index->GetFrameByFrameOffset(inSample, frame))
        return;
    setBegin(scan.index->GetPrimeOffset(primeFrames - 1, frame.InputOffset()), frame.InputOffset(), inSample,
             scan.channels, scan.sampleRate);
}

void TrackMediaImpl::updateEndFromSamplePos(int64_t outSample)
{
    const ScanResult scan = scanFile(file, *contentType);
    int64_t offset = 0;
    Frame frame;
    // The state changes only when a frame is found, and its lock ends with this block, before the
    // notice is queued. The notice goes out in both cases, with offset 0 when there was no frame.
    if (scan.index->GetFrameByFrameOffset(outSample, frame))
    {
        offset = frame.InputOffset();
        WriteState s(state);
        s->outOffset = offset;
        s->outSample = outSample;
    }
    listeners.queue(&Listener::onTrackMediaEndChanged, self(), offset, outSample, scan.index->LengthInFrames(), true);
}

void TrackMediaImpl::bytesWritten(unsigned long count)
{
    // The temporary access holds the lock until the end of the statement, so the read and the add
    // are one step: blocks of 4096 and 1024 bytes move the out offset from 0 to 5120.
    WriteState(state)->outOffset += static_cast<int64_t>(count);
}

// Ends a recording with no audio to index: nothing is decoded, no file is touched and no listener
// is told. The in and prime offsets keep their values.
void TrackMediaImpl::finishWriting()
{
    WriteState s(state);
    s->inSample = 0;
    s->outOffset = 0;
    s->outSample = 0;
    s->sampleRate = 44100;
    s->fileSize = 0;
    s->lengthInFrames = 0;
    s->writingHasFinished = true;
    s->bufferTarget = s->buffered = 0;
}

void TrackMediaImpl::finishWriting(int64_t outOffset)
{
    // The empty index is just the fallback for a file that cannot be decoded.
    finishWriting(outOffset, IFrameIndex::New());
}

// Tries the stored index, then a full decode, and uses the given index only when the decoder
// yields none; its length, rate and channel count are then overwritten. The result is not null on
// any of these paths.
ReferenceCountedObjectPtr<IFrameIndex>
TrackMediaImpl::loadOrBuildFrameIndex(ReferenceCountedObjectPtr<IFrameIndex> given) const
{
    const File indexFile = file.withFileExtension(".sei");
    // A stored index is reused unchanged, unless it cannot belong to this file.
    ReferenceCountedObjectPtr<IFrameIndex> stored = IFrameIndex::New();
    if (stored->Read(indexFile, file.getSize()))
        return stored;

    ReferenceCountedObjectPtr<IFrameIndex> index = given != nullptr ? given : IFrameIndex::New();
    // Writing has finished: the file's bytes are read ahead in large blocks.
    ReferenceCountedObjectPtr<IFileReader> reader = SubregionReader::Create(file, 0, file.getSize());
    reader->Open();
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(*contentType, reader);
    if (decoder != nullptr && decoder->setup())
        scanToEnd(*decoder);
    ReferenceCountedObjectPtr<IFrameIndex> scanned =
        decoder != nullptr && decoder->FormatDetected() ? decoder->FrameIndex() : nullptr;
    if (scanned != nullptr)
    {
        index = scanned;
        index->LengthInFrames(decoder->LengthInFrames());
        index->SampleRate(decoder->SampleRate());
        index->NumberOfChannels(decoder->NumberOfChannels());
    }
    else
    {
        index->LengthInFrames(0);
        index->SampleRate(44100);
        index->NumberOfChannels(2);
    }
    // The points count; a missing index file only means decoding again next time. One written whole is
    // read back as it is: a failed write leaves none.
    try
    {
        if (!index->Write(indexFile))
            CTracer::Instance()->Write(CTracer::WARNING, "TrackMedia: could not write the frame index %s",
                                       indexFile.getFullPathName().c_str());
    }
    catch (const std::exception&)
    {
        // A write that threw may have left part of a file, which the next call would try to read.
        // The index in memory is still returned.
        indexFile.deleteFile();
    }
    return index;
}

// Turns the byte offsets of the in and out points into samples and closes the recording. The state
// is locked twice, briefly, with the slow index work between.
void TrackMediaImpl::finishWriting(int64_t outOffset, ReferenceCountedObjectPtr<IFrameIndex> frameIndex)
{
    int64_t inOffset = 0;
    int64_t lengthInFrames = 0;
    int64_t sampleRate = 0;
    {
        ReadState s(state);
        inOffset = s->inOffset;
        lengthInFrames = s->lengthInFrames;
        sampleRate = s->sampleRate;
    }
    // These stand when the file is missing or no frame matches the out offset: -1 marks an unknown
    // out sample, which writeCueSheet refuses.
    int64_t outSample = -1;
    int64_t inSample = 0;
    if (file.existsAsFile())
    {
        ReferenceCountedObjectPtr<IFrameIndex> index = loadOrBuildFrameIndex(frameIndex);
        Frame frame;
        const int64_t candidate = index->GetFrameByInputPosition(inOffset, frame) ? frame.FrameOffset() : 0;
        // Example: frames of 1152 samples start at bytes 0, 400 and 800, total 3456. Out offset
        // 400 gives sample 1152; out offset 1200 lies past 800 and gives 3456, so the last frame
        // is kept.
        if (index->GetFrameByInputPosition(outOffset, frame))
        {
            // An out point past the last frame's start (the file's end) keeps that frame: the sample after it.
            outSample = outOffset > index->Back().InputOffset() ? index->LengthInFrames() : frame.FrameOffset();
            // Keeps the in point from passing the out point: a candidate of 2304 with an out
            // sample of 1152 becomes 1152.
            inSample = std::min(candidate, outSample);
        }
        sampleRate = index->SampleRate();
        lengthInFrames = index->LengthInFrames();
    }
    {
        WriteState s(state);
        s->inSample = inSample;
        s->outOffset = outOffset;
        s->outSample = outSample;
        s->sampleRate = sampleRate;
        s->lengthInFrames = lengthInFrames;
        s->fileSize = file.getSize();
        s->writingHasFinished = true;
        s->bufferTarget = s->buffered = 0;
    }
    listeners.queue(&Listener::onTrackMediaEndChanged, self(), outOffset, outSample, lengthInFrames, true);
    listeners.queue(&Listener::onTrackMediaBufferStateChanged, self(), int64_t(0), int64_t(0));
}

// Copies the points under the lock and does the file work after releasing it.
void TrackMediaImpl::writeCueSheet(bool)
{
    int64_t inSample = 0;
    int64_t outSample = 0;
    int64_t sampleRate = 0;
    {
        ReadState s(state);
        inSample = s->inSample;
        outSample = s->outSample;
        sampleRate = s->sampleRate;
    }
    // Covers an unknown out sample (-1), an empty recording (0), an unset rate and a media without
    // a file path.
    if (outSample < 1 || sampleRate < 1 || file.getFullPathName().empty())
        return;
    const File cue = file.withFileExtension("cue");
    if (cue.existsAsFile())
        cue.deleteFile();
    const std::string text = CueSheet::text(file.getFileName(), inSample, outSample, sampleRate);
    // Stays false if Open, Write or an exception stops the work. The writer's scope ends inside
    // the try block, so it is gone before the sheet is deleted below.
    bool written = false;
    try
    {
        FileWriter writer(cue);
        written = writer.Open() && writer.Write(text.data(), static_cast<unsigned long>(text.size()));
        writer.Close();
    }
    catch (const std::exception&)
    {
        // The cue sheet is for other programs; the points stand without it.
    }
    // A full disk leaves an empty or cut-off sheet: none is better.
    if (!written)
        cue.deleteFile();
}

} // namespace oc
