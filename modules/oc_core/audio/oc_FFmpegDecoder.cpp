#include "oc_core/audio/oc_FFmpegDecoder.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/threads/oc_InterruptibleThread.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace oc
{

namespace
{
constexpr int outputChannels = 2;
constexpr int outputBytesPerSample = 4;
constexpr int ffmpegVerboseLogLevel = 40;
// Recorded AAC is ADTS, whatever its bytes look like.
constexpr const char* adtsDemuxer = "aac";
// Packets decoded before the first delivery to learn the rate the frames really have: with implicit SBR
// (HE-AAC in ADTS) the header gives the core rate, and the frames come at twice it.
constexpr int rateProbePackets = 16;

void discardLogMessage(void*, int, const char*, va_list) {}

bool readingThreadShouldStop()
{
    const InterruptibleThread* current = InterruptibleThread::getCurrentThread();
    return current != nullptr && current->threadShouldExit();
}

// The frames a packet gives at the stream's rate, from its own ADTS header: a stream whose rate changes
// keeps each part at its own speed (the demuxer times every packet at the first header's rate). 0 for a
// packet without a header that tells.
int64_t adtsPacketFrames(const AVPacket& packet, int64_t streamRate)
{
    static constexpr int headerRates[] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                           22050, 16000, 12000, 11025, 8000,  7350 };
    constexpr int adtsHeaderSize = 7;
    constexpr int samplesPerBlock = 1024;
    if (packet.size < adtsHeaderSize || streamRate <= 0)
        return 0;
    const uint8_t* b = packet.data;
    const size_t rateIndex = (b[2] >> 2) & 0x0F;
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0 || rateIndex >= std::size(headerRates))
        return 0;
    const int blocks = (b[6] & 0x03) + 1;
    return av_rescale(blocks * samplesPerBlock, streamRate, headerRates[rateIndex]);
}

bool isKnownSampleFormat(int format)
{
    switch (format)
    {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_U8P:
    case AV_SAMPLE_FMT_S16P:
    case AV_SAMPLE_FMT_S32P:
    case AV_SAMPLE_FMT_FLTP:
    case AV_SAMPLE_FMT_DBLP:
        return true;
    default:
        return false;
    }
}

class FFmpegDecoderImpl : public FFmpegDecoder
{
public:
    explicit FFmpegDecoderImpl(ReferenceCountedObjectPtr<IFileReader> reader);
    ~FFmpegDecoderImpl() override;
    FFmpegDecoderImpl(const FFmpegDecoderImpl&) = delete;
    FFmpegDecoderImpl& operator=(const FFmpegDecoderImpl&) = delete;

    bool setup() override;
    bool Scan() override;
    bool Decode(unsigned char** data, unsigned long* bytes) override;
    int64_t Seek(int64_t frame) override;
    int64_t CurrentFrame() override { return currentFrame; }
    int64_t CurrentInputStart() override { return currentInputStart; }
    int64_t CurrentInputEnd() override { return currentInputEnd; }
    int32_t NumberOfChannels() override { return outputChannels; }
    long SampleRate() override { return static_cast<long>(sampleRate); }
    uint16_t BitsPerSample() override { return 32; }
    uint16_t WavFormat() override { return waveFormatIeeeFloat; }
    SampleEncoding PcmEncoding() override { return SampleEncodingFloat32; }
    int64_t LengthInFrames() override;
    double LengthInSeconds() override;
    ReferenceCountedObjectPtr<IFrameIndex> FrameIndex() override;
    void FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index) override;
    bool FormatDetected() override { return formatDetected; }
    void Interrupt() override { interrupted.store(true, std::memory_order_relaxed); }

private:
    static int ReadFunc(void* opaque, uint8_t* buffer, int size);
    static int InterruptFunc(void* opaque);
    static int64_t SeekFunc(void* opaque, int64_t offset, int whence);

    bool fail(const char* message);
    bool openAdtsInput();
    bool stopRequested() const;
    bool openCodec();
    void probeFrameRate();
    bool readAudioPacket();
    bool takeStreamFormat();
    bool initResampling();
    int64_t framePosition(int64_t pts) const;
    int64_t indexedPosition(int64_t inputOffset, int64_t pts) const;
    void ensureResampleCapacity(int frames);
    bool sendCurrentPacket();
    bool convertFrame(unsigned char** data, unsigned long* bytes);
    bool resamplerFitsFrame();

    ReferenceCountedObjectPtr<IFileReader> reader;
    std::atomic<bool> interrupted { false };
    bool formatDetected = false;
    int32_t audioStreamIndex = -1;
    ReferenceCountedObjectPtr<IFrameIndex> frameIndex;
    AVFormatContext* formatContext = nullptr;
    AVIOContext* ioContext = nullptr;
    AVCodecContext* codecContext = nullptr;
    int32_t sourceChannels = -1;
    int sourceFormat = AV_SAMPLE_FMT_NONE;
    // The rate of the frames the resampler takes; sampleRate is the stream's, which every frame comes out at.
    int sourceRate = -1;
    int64_t sampleRate = -1;
    // The rate the first decoded frames had; 0 when none came out.
    int probedRate = 0;
    // Packets read while probing the rate, handed to Scan before any further one is read.
    std::deque<AVPacket*> probedPackets;
    // The packet last read; packetPending while it still has to go to the codec.
    AVPacket* packet = nullptr;
    bool packetPending = false;
    AVFrame* decodedFrame = nullptr;
    SwrContext* resampler = nullptr;
    uint8_t* resampleBuffer = nullptr;
    int32_t resampleCapacity = 0;
    int64_t currentFrame = 0;
    int64_t currentInputStart = 0;
    int64_t currentInputEnd = 0;
    // The sample after the last packet scanned: where the index's closing entry, and the length, end.
    int64_t scannedEnd = 0;
    // After a seek the next packet's place comes from the index or its timestamp, not from the one before.
    bool seeked = false;
};

FFmpegDecoderImpl::FFmpegDecoderImpl(ReferenceCountedObjectPtr<IFileReader> reader)
    : reader(reader), frameIndex(IFrameIndex::New())
{
    decodedFrame = av_frame_alloc();
    packet = av_packet_alloc();
    resampler = swr_alloc();
    if (resampler == nullptr || decodedFrame == nullptr || packet == nullptr)
    {
        av_frame_free(&decodedFrame);
        av_packet_free(&packet);
        swr_free(&resampler);
        OC_THROW("Can't allocate FFmepg resampling context.");
    }
}

FFmpegDecoderImpl::~FFmpegDecoderImpl()
{
    for (AVPacket* probed : probedPackets)
        av_packet_free(&probed);
    swr_free(&resampler);
    av_freep(&resampleBuffer);
    av_frame_free(&decodedFrame);
    av_packet_free(&packet);
    avcodec_free_context(&codecContext);
    avformat_close_input(&formatContext);
    if (ioContext != nullptr)
        av_freep(&ioContext->buffer);
    avio_context_free(&ioContext);
}

bool FFmpegDecoderImpl::fail(const char* message)
{
    CTracer::Instance()->Write(CTracer::ERROR, "%s", message);
    return false;
}

bool FFmpegDecoderImpl::setup()
{
    formatContext = avformat_alloc_context();
    if (formatContext == nullptr)
        return fail("FFmpegDecoder::setup Could not allocate format context");

    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    ioContext = ioBuffer != nullptr ? avio_alloc_context(ioBuffer, ioBufferSize, 0, this, ReadFunc, nullptr, SeekFunc)
                                    : nullptr;
    if (ioContext == nullptr)
    {
        av_free(ioBuffer);
        return fail("FFmpegDecoder::setup Could not allocate I/O context");
    }
    formatContext->pb = ioContext;
    formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    formatContext->probesize = probeSize;
    formatContext->interrupt_callback = AVIOInterruptCB { InterruptFunc, this };

    if (!openAdtsInput())
        return fail("FFmpegDecoder::setup Could not open input");
    if (avformat_find_stream_info(formatContext, nullptr) < 0)
        return fail("FFmpegDecoder::setup Could not find stream information");
    for (unsigned int i = 0; i < formatContext->nb_streams; ++i)
    {
        if (formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            audioStreamIndex = static_cast<int32_t>(i);
            break;
        }
    }
    if (audioStreamIndex < 0)
        return fail("FFmpegDecoder::setup Could not find any audio stream");
    if (!openCodec())
        return false;
    probeFrameRate();
    return true;
}

// The bytes are the station's: they never choose the demuxer (a playlist or manifest would make libavformat
// fetch the addresses it names), and no demuxer may open anything beyond the reader.
bool FFmpegDecoderImpl::openAdtsInput()
{
    const AVInputFormat* adts = av_find_input_format(adtsDemuxer);
    if (adts == nullptr)
        return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "", 0);
    av_dict_set(&options, "format_whitelist", adtsDemuxer, 0);
    const int result = avformat_open_input(&formatContext, nullptr, adts, &options);
    av_dict_free(&options);
    return result >= 0;
}

bool FFmpegDecoderImpl::stopRequested() const
{
    return interrupted.load(std::memory_order_relaxed) || readingThreadShouldStop();
}

// Only the owner's stop interrupts libavformat: a thread that is ending may still decode what it finishes (the
// cut and the index of a recording that stops), and a wait for a growing file's bytes ends in ReadFunc.
int FFmpegDecoderImpl::InterruptFunc(void* opaque)
{
    return static_cast<const FFmpegDecoderImpl*>(opaque)->interrupted.load(std::memory_order_relaxed) ? 1 : 0;
}

bool FFmpegDecoderImpl::openCodec()
{
    const AVCodecParameters* parameters = formatContext->streams[audioStreamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr)
        return fail("FFmpegDecoder::setup Decoder not found");
    codecContext = avcodec_alloc_context3(codec);
    if (codecContext == nullptr || avcodec_parameters_to_context(codecContext, parameters) < 0 ||
        avcodec_open2(codecContext, codec, nullptr) < 0)
        return fail("FFmpegDecoder::setup Could not open codec");
    return true;
}

// The first packets are decoded once, by a codec of their own, and kept for the stream's codec: its frames
// are then exactly those of a decode without the probe.
void FFmpegDecoderImpl::probeFrameRate()
{
    AVCodecContext* probe = avcodec_alloc_context3(codecContext->codec);
    AVFrame* frame = av_frame_alloc();
    const bool opened = probe != nullptr && frame != nullptr &&
                        avcodec_parameters_to_context(probe, formatContext->streams[audioStreamIndex]->codecpar) >= 0 &&
                        avcodec_open2(probe, codecContext->codec, nullptr) >= 0;
    for (int read = 0; read < rateProbePackets && readAudioPacket(); ++read)
    {
        AVPacket* kept = av_packet_clone(packet);
        av_packet_unref(packet);
        if (kept == nullptr)
            break;
        probedPackets.push_back(kept);
        if (!opened || avcodec_send_packet(probe, kept) < 0)
            continue;
        while (avcodec_receive_frame(probe, frame) == 0)
        {
            if (frame->sample_rate > 0 && frame->nb_samples > 0)
                probedRate = frame->sample_rate;
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    avcodec_free_context(&probe);
}

// The next packet of the audio stream into `packet`; false at the end or on a read error.
bool FFmpegDecoderImpl::readAudioPacket()
{
    for (;;)
    {
        if (av_read_frame(formatContext, packet) < 0)
            return false;
        if (packet->stream_index == audioStreamIndex)
            return true;
        av_packet_unref(packet);
    }
}

// A growing file has no end yet: wait for its bytes until the reader reports its end, or until the
// reading thread or the decoder's owner asks to stop (a stalled recording must not keep its thread alive).
int FFmpegDecoderImpl::ReadFunc(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<FFmpegDecoderImpl*>(opaque);
    if (self->reader == nullptr || size <= 0)
        return AVERROR_EOF;
    for (;;)
    {
        unsigned long count = self->reader->Read(buffer, static_cast<unsigned long>(size));
        if (count > 0)
            return static_cast<int>(count);
        if (self->reader->EOS() || !self->reader->IsOpen() || self->stopRequested())
            return AVERROR_EOF;
        std::this_thread::sleep_for(std::chrono::milliseconds(growingFileWaitMs));
    }
}

// The size of the source is never known: it may still grow. An exception cannot pass through FFmpeg's C
// code, so a mode it does not know is answered as unsupported.
int64_t FFmpegDecoderImpl::SeekFunc(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<FFmpegDecoderImpl*>(opaque);
    if (self->reader == nullptr)
        return -1;
    switch (whence & ~AVSEEK_FORCE)
    {
    case SEEK_SET:
        return self->reader->Seek(offset);
    case SEEK_CUR:
        return self->reader->Seek(self->reader->Position() + offset);
    default:
        return -1;
    }
}

int64_t FFmpegDecoderImpl::framePosition(int64_t pts) const
{
    const AVStream* stream = formatContext->streams[audioStreamIndex];
    int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    if (pts == AV_NOPTS_VALUE || sampleRate <= 0)
        return currentFrame;
    return av_rescale_q(pts - start, stream->time_base, AVRational { 1, static_cast<int>(sampleRate) });
}

// Where the packet at that input offset starts: its entry in the index, else its timestamp's place.
int64_t FFmpegDecoderImpl::indexedPosition(int64_t inputOffset, int64_t pts) const
{
    Frame known;
    if (inputOffset >= 0 && frameIndex->GetFrameByInputPosition(inputOffset, known) &&
        known.InputOffset() == inputOffset)
        return known.FrameOffset();
    return framePosition(pts);
}

bool FFmpegDecoderImpl::Scan()
{
    if (formatContext == nullptr || codecContext == nullptr)
        return false;
    av_packet_unref(packet);
    packetPending = false;
    if (!probedPackets.empty())
    {
        AVPacket* probed = probedPackets.front();
        probedPackets.pop_front();
        av_packet_move_ref(packet, probed);
        av_packet_free(&probed);
    }
    else
    {
        for (;;)
        {
            int result = av_read_frame(formatContext, packet);
            if (result == AVERROR_EOF)
            {
                frameIndex->Append(Frame(currentInputEnd, std::max(scannedEnd, currentFrame)));
                return false;
            }
            if (result < 0)
                return false;
            if (packet->stream_index == audioStreamIndex)
                break;
            av_packet_unref(packet);
        }
    }
    // A stream whose format cannot be converted (a damaged header: no rate, an unknown sample format)
    // cannot be decoded at all: it ends here, as a stream that cannot be opened does.
    if (!formatDetected && !takeStreamFormat())
        return false;
    const int64_t frames = adtsPacketFrames(*packet, sampleRate);
    if (frames > 0)
    {
        // Each packet follows the one before it, unless a seek came between.
        currentFrame = seeked || frameIndex->Empty() ? indexedPosition(packet->pos, packet->pts) : scannedEnd;
        scannedEnd = currentFrame + frames;
    }
    else
    {
        currentFrame = framePosition(packet->pts);
        scannedEnd = packet->duration > 0 && packet->pts != AV_NOPTS_VALUE
                         ? framePosition(packet->pts + packet->duration)
                     : codecContext->frame_size > 0 ? currentFrame + codecContext->frame_size
                                                    : currentFrame;
    }
    seeked = false;
    currentInputStart = packet->pos;
    currentInputEnd = packet->pos + packet->size;
    frameIndex->Append(Frame(packet->pos, currentFrame));
    packetPending = true;
    return true;
}

bool FFmpegDecoderImpl::takeStreamFormat()
{
    sourceChannels = codecContext->ch_layout.nb_channels;
    sourceFormat = codecContext->sample_fmt;
    sourceRate = probedRate > 0 ? probedRate : codecContext->sample_rate;
    sampleRate = sourceRate;
    if (!isKnownSampleFormat(sourceFormat))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "FFmpegDecoder::setup Unknown sample format %d", sourceFormat);
        return false;
    }
    if (!initResampling())
        return false;
    formatDetected = true;
    return true;
}

// The frames' format, layout and rate to stereo float at the stream's rate. False for a rate or format the
// resampler refuses.
bool FFmpegDecoderImpl::initResampling()
{
    AVChannelLayout inputLayout {};
    av_channel_layout_default(&inputLayout, sourceChannels == 1 ? 1 : 2);
    AVChannelLayout outputLayout {};
    av_channel_layout_default(&outputLayout, outputChannels);
    int result = swr_alloc_set_opts2(&resampler, &outputLayout, AV_SAMPLE_FMT_FLT, static_cast<int>(sampleRate),
                                     &inputLayout, static_cast<AVSampleFormat>(sourceFormat), sourceRate, 0, nullptr);
    if (result < 0 || swr_init(resampler) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Failed to initialize FFmpeg resampling context");
        return false;
    }
    return true;
}

void FFmpegDecoderImpl::ensureResampleCapacity(int frames)
{
    if (resampleCapacity >= frames)
        return;
    av_freep(&resampleBuffer);
    resampleCapacity = 0;
    if (av_samples_alloc(&resampleBuffer, nullptr, outputChannels, frames, AV_SAMPLE_FMT_FLT, 0) < 0)
        OC_THROW("Can't allocate resample buffer");
    resampleCapacity = frames;
}

// A packet the codec refuses is dropped; decoding goes on with the next one.
bool FFmpegDecoderImpl::sendCurrentPacket()
{
    packetPending = false;
    return avcodec_send_packet(codecContext, packet) >= 0;
}

// A stream may switch between mono and stereo (or a damaged header may claim it), or change its rate: the
// resampler follows, so that it never reads channels the frame does not have, and output keeps the stream's
// rate.
bool FFmpegDecoderImpl::resamplerFitsFrame()
{
    int channels = decodedFrame->ch_layout.nb_channels;
    if (decodedFrame->sample_rate <= 0 || channels < 1)
        return false;
    if (channels == sourceChannels && decodedFrame->format == sourceFormat && decodedFrame->sample_rate == sourceRate)
        return true;
    if (!isKnownSampleFormat(decodedFrame->format))
        return false;
    sourceChannels = channels;
    sourceFormat = decodedFrame->format;
    sourceRate = decodedFrame->sample_rate;
    return initResampling();
}

bool FFmpegDecoderImpl::convertFrame(unsigned char** data, unsigned long* bytes)
{
    if (decodedFrame->nb_samples <= 0 || !resamplerFitsFrame())
        return false;
    // At least as many as come in: the bound also covers what a rate conversion holds back.
    ensureResampleCapacity(
        std::max(swr_get_out_samples(resampler, decodedFrame->nb_samples), decodedFrame->nb_samples));
    int converted = swr_convert(resampler, &resampleBuffer, resampleCapacity,
                                const_cast<const uint8_t**>(decodedFrame->extended_data), decodedFrame->nb_samples);
    if (converted <= 0)
        return false;
    *data = resampleBuffer;
    *bytes = static_cast<unsigned long>(converted) * outputChannels * outputBytesPerSample;
    currentFrame = indexedPosition(decodedFrame->pkt_pos, decodedFrame->pts);
    currentInputStart = decodedFrame->pkt_pos;
    currentInputEnd = decodedFrame->pkt_pos + decodedFrame->pkt_size;
    return true;
}

bool FFmpegDecoderImpl::Decode(unsigned char** data, unsigned long* bytes)
{
    *data = nullptr;
    *bytes = 0;
    if (codecContext == nullptr)
        return false;
    for (;;)
    {
        int result = avcodec_receive_frame(codecContext, decodedFrame);
        if (result == 0)
        {
            bool delivered = convertFrame(data, bytes);
            av_frame_unref(decodedFrame);
            if (delivered)
                return true;
            continue;
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            avcodec_flush_buffers(codecContext);
        if (!packetPending && !Scan())
            return false;
        sendCurrentPacket();
    }
}

int64_t FFmpegDecoderImpl::Seek(int64_t frame)
{
    if (frameIndex->Empty() || formatContext == nullptr || sampleRate <= 0)
        return currentFrame;
    // To the byte of the packet the index names: the demuxer's timestamps follow the first header's rate, the
    // index each packet's own.
    // The seek goes to the I/O context itself, as the byte seek of libavformat wants the size of a file that may
    // still grow.
    Frame entry;
    if (!frameIndex->GetFrameByFrameOffset(frame, entry) || avio_seek(ioContext, entry.InputOffset(), SEEK_SET) < 0)
        return currentFrame;
    avformat_flush(formatContext);
    seeked = true;
    // The packets kept from the probe lie at the start: after the seek they would come first.
    for (AVPacket* probed : probedPackets)
        av_packet_free(&probed);
    probedPackets.clear();
    if (!Scan())
        return currentFrame;
    avcodec_flush_buffers(codecContext);
    // The packet at the new place only primes the codec (its overlap with the next one); its samples are
    // dropped, and decoding resumes with the next packet, exactly as a decode from the start gives it.
    if (sendCurrentPacket())
    {
        while (avcodec_receive_frame(codecContext, decodedFrame) == 0)
            av_frame_unref(decodedFrame);
    }
    return currentFrame;
}

int64_t FFmpegDecoderImpl::LengthInFrames()
{
    return frameIndex->Empty() ? 0 : frameIndex->Back().FrameOffset();
}

double FFmpegDecoderImpl::LengthInSeconds()
{
    if (frameIndex->Empty() || sampleRate <= 0)
        return 0.0;
    return static_cast<double>(LengthInFrames()) / static_cast<double>(sampleRate);
}

ReferenceCountedObjectPtr<IFrameIndex> FFmpegDecoderImpl::FrameIndex()
{
    ReferenceCountedObjectPtr<IFrameIndex> copy = IFrameIndex::New();
    if (!formatDetected)
        return copy;
    copy->Reserve(frameIndex->Size());
    for (int i = 0; i < frameIndex->Size(); ++i)
        copy->Append((*frameIndex)[i]);
    return copy;
}

void FFmpegDecoderImpl::FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index)
{
    if (index == nullptr)
        return;
    for (int i = 0; i < index->Size(); ++i)
        frameIndex->Append((*index)[i]);
}
} // namespace

ReferenceCountedObjectPtr<Decoder> FFmpegDecoder::Create(ReferenceCountedObjectPtr<IFileReader> reader)
{
    return new FFmpegDecoderImpl(reader);
}

// Current FFmpeg registers its codecs and formats itself and needs no lock manager.
void FFmpegDecoder::InitFFmpeg()
{
    av_log_set_level(ffmpegVerboseLogLevel);
    av_log_set_callback(discardLogMessage);
}

void FFmpegDecoder::CleanupFFmpeg() {}

} // namespace oc
