/*
 * Decodes a media file in slices and condenses every full run of samplesPerThumbnailSample frames
 * into an envelope for the owner's list. The first slice scans the file, takes over its format,
 * chooses the low-resolution step and creates the analysers and the sample buffer. After that,
 * decoder blocks are copied into the buffer, and a full buffer goes to the fine analyser and, if
 * there is one, to the coarse analyser too. The end of the data or an exception sets finished, and
 * nothing is appended after that.
 */
#include "oc_engine/waveform/oc_EnvelopeDataSourceImpl.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace oc
{

namespace
{
// What an undecodable file reports.
constexpr double fallbackSampleRate = 44100.0;
constexpr int32_t fallbackChannels = 2;
constexpr int fallbackSamplesPerThumbnailSample = 512;

Envelope envelopeFrom(const WaveFormAnalyzer& analyzer)
{
    Envelope envelope;
    for (int band = 0; band < Envelope::bandCount; ++band)
    {
        // The analyser's band index is used directly as the envelope's band, so both must number
        // the bands alike.
        const auto which = static_cast<Envelope::EnvelopeBand>(band);
        envelope.Peak(which, analyzer.EnvelopePeak(band));
        envelope.Trough(which, analyzer.EnvelopeTrough(band));
    }
    return envelope;
}
} // namespace

ReferenceCountedObjectPtr<EnvelopeDataSource> EnvelopeDataSource::New(WaveFormThumbnail& owner, const File& file,
                                                                      const std::string& contentType)
{
    ReferenceCountedObjectPtr<EnvelopeDataSource> source(new EnvelopeDataSourceImpl(owner, file, contentType));
    // Only once it is complete may the thread call it.
    owner.getTimeSliceThread().addTimeSliceClient(source.get());
    return source;
}

EnvelopeDataSourceImpl::EnvelopeDataSourceImpl(WaveFormThumbnail& owner, const File& file,
                                               const std::string& contentType)
    : reader(FileReader::Create(file)), owner(owner), thread(owner.getTimeSliceThread())
{
    // The decoder may be null. Then initialise reports the fallback figures and the first read
    // ends the work.
    decoder = Decoder::Create(contentType, reader);
    if (decoder != nullptr)
        decoder->setup();
}

EnvelopeDataSourceImpl::~EnvelopeDataSourceImpl()
{
    // Interrupted before the removal, which waits for a slice still in progress; the members it
    // uses go only afterwards.
    if (decoder != nullptr)
        decoder->Interrupt();
    thread.removeTimeSliceClient(this);
}

// Returns 0 while work remains, 50 from the slice that ends it, and -1 from later calls.
int EnvelopeDataSourceImpl::useTimeSlice()
{
    if (finished)
        return -1;
    try
    {
        if (!initialised)
            initialise();
        // With 512 frames per thumbnail sample, one slice takes up to 16 * 512 = 8192 frames.
        for (int i = 0; i < samplesPerSlice && !finished; ++i)
            readThumbnailSample();
    }
    catch (const std::exception& e)
    {
        // The thread is shared with the image that draws this thumbnail: it must go on.
        CTracer::Instance()->Write(CTracer::ERROR, "Waveform decoding failed: %s", e.what());
        // Envelopes appended before the failure stay in the owner's lists.
        finished = true;
    }
    return finished ? 50 : 0;
}

void EnvelopeDataSourceImpl::initialise()
{
    if (decoder != nullptr)
    {
        if (decoder->FormatDetected())
            decoder->Seek(0);
        while (decoder->Scan())
        {
        }
    }
    if (decoder != nullptr && decoder->FormatDetected())
    {
        lengthInFrames = std::max<int64_t>(decoder->LengthInFrames(), 0);
        sampleRate = static_cast<double>(decoder->SampleRate());
        channels = decoder->NumberOfChannels();
        samplesPerThumbnailSample = std::max(owner.getSourceSamplesPerThumbnailSample(), 1);
        chooseLoResStep();
        // Scanning is over and the figures are taken, so decoding starts again from the first
        // frame.
        decoder->Seek(0);
    }
    else
    {
        // The analysers and the buffer below are created in this case too, so they need a usable
        // rate, channel count and step even without a format.
        lengthInFrames = 0;
        sampleRate = fallbackSampleRate;
        channels = fallbackChannels;
        owner.setSourceSamplesPerThumbnailSample(fallbackSamplesPerThumbnailSample);
        samplesPerThumbnailSample = fallbackSamplesPerThumbnailSample;
        owner.setSourceSamplesPerLoResThumbnailSample(0);
    }
    const bool eq = owner.getEQ();
    analyzer = std::make_unique<WaveFormAnalyzer>(static_cast<int>(sampleRate), samplesPerThumbnailSample, 1, eq);
    // Read after chooseLoResStep, which may just have set it. With 0 no coarse analyser exists,
    // and appendEnvelopes stops after the fine list.
    const int loResSamples = owner.getSourceSamplesPerLoResThumbnailSample();
    if (loResSamples > 0)
        loResAnalyzer = std::make_unique<WaveFormAnalyzer>(static_cast<int>(sampleRate), loResSamples, 1, eq);
    // Room for one thumbnail sample of interleaved floats: 512 frames of 2 channels need 1024.
    sampleBufferFloats = static_cast<size_t>(samplesPerThumbnailSample) * static_cast<size_t>(std::max(channels.load(), 1));
    sampleBuffer.assign(sampleBufferFloats, 0.0f);
    initialised = true;
}

void EnvelopeDataSourceImpl::chooseLoResStep()
{
    const int target = owner.getLoResTargetThumbnailCount();
    if (target <= 0)
        return;
    // The coarsest power-of-two multiple whose count still exceeds the target, halved; at least one
    // thumbnail sample, so that a short track does not get a ratio of 0.
    int64_t step = samplesPerThumbnailSample;
    // With 1,000,000 frames, a step of 512 and a target of 500, the counts are 1953, 976 and 488,
    // so the loop stops at 2048. Half of it, 1024, gives a ratio of 2 and 976 coarse envelopes.
    while (lengthInFrames / step > target)
        step *= 2;
    const int64_t loResSamples = std::max<int64_t>(step / 2, samplesPerThumbnailSample);
    loResRatio = static_cast<int32_t>(loResSamples / samplesPerThumbnailSample);
    owner.setSourceSamplesPerLoResThumbnailSample(static_cast<int>(loResSamples));
}

void EnvelopeDataSourceImpl::readThumbnailSample()
{
    const unsigned long gathered = gatherFrames();
    // A run cut short by the end of the file gets no envelope, yet its frames are counted below.
    // 1,000,000 frames thus give 1953 envelopes of 512 frames, and the last 64 still bring the
    // count to the full length.
    if (!finished)
        appendEnvelopes();
    framesFinished += static_cast<int64_t>(gathered);
}

unsigned long EnvelopeDataSourceImpl::gatherFrames()
{
    const auto wanted = static_cast<unsigned long>(samplesPerThumbnailSample);
    const auto channelCount = static_cast<unsigned long>(channels.load());
    unsigned long gathered = 0;
    while (gathered < wanted)
    {
        // The rest of a block is kept between calls. A block of 1152 frames fills two runs of 512
        // and gives 128 to a third, which takes its other 384 from the next block.
        if (framesLeftInBlock == 0)
        {
            unsigned char* data = nullptr;
            unsigned long bytes = 0;
            // Two channels of 32 bits make 8 bytes per frame. A size of 0 must end the work here,
            // before it is used as a divisor.
            const unsigned long frameBytes = channelCount * (decoder != nullptr ? decoder->BitsPerSample() / 8u : 0u);
            if (decoder == nullptr || frameBytes == 0 || !decoder->Decode(&data, &bytes))
            {
                finished = true;
                break;
            }
            block = reinterpret_cast<const float*>(data);
            framesLeftInBlock = bytes / frameBytes;
            // Back to the test at the top, so that a block without a whole frame leads to another
            // Decode call.
            continue;
        }
        const auto take = static_cast<unsigned long>(std::min<uint64_t>(framesLeftInBlock, wanted - gathered));
        std::memcpy(sampleBuffer.data() + gathered * channelCount, block, take * channelCount * sizeof(float));
        block += take * channelCount;
        framesLeftInBlock -= take;
        gathered += take;
    }
    return gathered;
}

void EnvelopeDataSourceImpl::appendEnvelopes()
{
    const int stride = channels;
    const auto frames = static_cast<unsigned long>(samplesPerThumbnailSample);
    analyzer->Process(stride, sampleBuffer.data(), frames);
    ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes = owner.getEnvelopes();
    envelopes->Append(envelopeFrom(*analyzer));
    envelopes->SamplePeak(analyzer->SamplePeak());
    if (loResAnalyzer == nullptr)
        return;
    loResAnalyzer->Process(stride, sampleBuffer.data(), frames);
    // The coarse analyser is fed with every run, but its envelope is taken only after loResRatio
    // of them. With a ratio of 2, the first call leaves the counter at 1, and the second appends
    // and resets it.
    if (++loResCounter % loResRatio != 0)
        return;
    ReferenceCountedObjectPtr<IEnvelopeIndex> loRes = owner.getLoResEnvelopes();
    loRes->Append(envelopeFrom(*loResAnalyzer));
    loRes->SamplePeak(loResAnalyzer->SamplePeak());
    loResCounter = 0;
}

} // namespace oc
