#pragma once

#include "oc_core/audio/oc_Decoder.h"

#include <array>
#include <vector>
#include <memory>

struct mpg123_handle_struct;

namespace oc
{

// MP3 through mpg123 in feed mode. Every sample of every frame is delivered (no gapless trimming, the
// Xing/Info frame is decoded as audio and sets no length): the system trims by its own in and out points.
// mpg123 keeps a full index with one entry per frame. Running out of input ends Decode and Scan with false;
// since mpg123 keeps its state, a later call goes on when the reader has new bytes.
class Mpg123Decoder : public Decoder
{
public:
    static ReferenceCountedObjectPtr<Decoder> Create(ReferenceCountedObjectPtr<IFileReader> reader);
    static void InitMpg123() {}
    static void CleanupMpg123() {}

    explicit Mpg123Decoder(ReferenceCountedObjectPtr<IFileReader> reader);
    ~Mpg123Decoder() override;
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

    bool setup() override { return true; }
    bool Scan() override;
    bool Decode(unsigned char** data, unsigned long* bytes) override;
    int64_t Seek(int64_t frame) override;
    int64_t CurrentFrame() override;
    int64_t CurrentInputStart() override;
    int64_t CurrentInputEnd() override;
    int32_t NumberOfChannels() override { return channels; }
    long SampleRate() override { return sampleRate; }
    uint16_t BitsPerSample() override { return bitsPerSample; }
    uint16_t WavFormat() override { return wavFormat; }
    SampleEncoding PcmEncoding() override { return pcmEncoding; }
    int64_t LengthInFrames() override;
    double LengthInSeconds() override;
    ReferenceCountedObjectPtr<IFrameIndex> FrameIndex() override;
    void FrameIndex(ReferenceCountedObjectPtr<IFrameIndex> index) override;
    bool FormatDetected() override { return formatDetected; }

    // Of the current frame, as mpg123 describes it: layer, MPEG version (0 = 1.0, 1 = 2.0, 2 = 2.5), CRC
    // flag, channel mode, sample rate and bit rate (kbit/s).
    int MpegLayer();
    int MpegVersion();
    bool CRC();
    int AudioMode();
    long Rate();
    int Bitrate();

    static constexpr size_t feedBufferSize = 4096;

private:
    struct FrameInfo
    {
        int layer = 0;
        int version = 0;
        bool crc = false;
        int mode = 0;
        long rate = 0;
        int bitrate = 0;
    };

    void openHandle();
    bool feed();
    bool frameStep();
    void readOutputFormat();
    void dropPendingFrame();
    int64_t samplesPerFrame();
    int64_t primingFrames();
    int64_t restartAt(int64_t frame);
    std::vector<int64_t> currentIndexOffsets();
    const FrameInfo& frameInfo();

    ReferenceCountedObjectPtr<IFileReader> reader;
    mpg123_handle_struct* handle = nullptr;
    std::unique_ptr<FrameInfo> cachedFrameInfo;
    long sampleRate = 0;
    int32_t channels = 0;
    uint16_t wavFormat = 0;
    uint16_t bitsPerSample = 0;
    SampleEncoding pcmEncoding = SampleEncodingUnknown;
    bool formatDetected = false;
    bool framePending = false; // stepped to by Scan, not decoded
    std::array<unsigned char, feedBufferSize> feedBuffer {};
    // Frame offsets known before the last restart: mpg123 forgets its index when the feed is reopened and
    // builds it up again only as far as it decodes.
    std::vector<int64_t> indexBeforeRestart;
    int64_t samplesPerFrameBeforeRestart = 0;
};

} // namespace oc
