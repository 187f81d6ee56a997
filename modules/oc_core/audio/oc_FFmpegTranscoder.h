#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_ITranscoder.h"

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVBSFContext;
struct AVPacket;
struct AVStream;

namespace oc
{

class FFmpegTranscoder : public ITranscoder
{
};

class FFmpegTranscoderImpl : public FFmpegTranscoder
{
public:
    FFmpegTranscoderImpl(const File& input, int64_t begin, int64_t end, const std::string& contentType,
                         const File& output, int quality, float bitrate, float sampleRate);
    ~FFmpegTranscoderImpl() override;

    void transcode() override;
    bool getSuccess() override { return success; }
    bool getInterrupted() override { return interrupted; }

    // Copies the bytes [begin, end) of input into output (created or appended to); false when reading or
    // writing fails.
    static bool copyFile(const File& input, int64_t begin, int64_t end, const File& output);

private:
    bool copyRange();
    bool remuxADTSAACToM4A();
    bool openInput();
    bool setUpFilter();
    bool setUpOutput();
    bool openOutputFile();
    bool remuxPackets(AVPacket* packet);
    // Drains the filter after one packet went in: 0 when it asks for more input, 1 when it rejected the
    // packet (skipped), -1 when writing failed.
    int drainFilter(AVPacket* packet);
    bool finishOutput();
    // Closes and frees everything FFmpeg holds and removes the temporary files; the output stays only after
    // a finished run has moved it into place.
    void cleanUp();

    File input;
    int64_t begin;
    int64_t end;
    std::string contentType;
    File output;
    int quality;
    float bitrate;
    float sampleRate;
    bool success = false;
    bool interrupted = false;
    // The track's ADTS range, copied out for libavformat to open.
    File tempInput;
    // Where the output is written until the run has succeeded.
    File partialOutput;
    AVFormatContext* inputContext = nullptr;
    AVFormatContext* outputContext = nullptr;
    AVBSFContext* filterContext = nullptr;
    bool parametersUpdated = false;
};

} // namespace oc
