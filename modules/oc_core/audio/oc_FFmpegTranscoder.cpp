/*
 * Turns a byte range of one file into a finished audio file: an MP3 range is copied as it is, an
 * AAC range with ADTS headers is repacked into an MP4 container without decoding. Both paths write
 * to a reserved partial file beside the output and move it into place only after the last byte is
 * written and closed. On the AAC path the steps run in a fixed order, since each one uses the
 * FFmpeg contexts that the steps before it left in the members. Both paths end in cleanUp, whether
 * they succeed or fail.
 */
#include "oc_core/audio/oc_FFmpegTranscoder.h"

#include "oc_basics/containers/oc_Random.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileWriter.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_core/io/oc_SubregionReader.h"

// FFmpeg's headers are plain C without their own linkage guards; outside this block the linker
// would look for mangled C++ names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <fcntl.h>
#include <ios>
#include <string>
#include <unistd.h>

namespace oc
{

namespace
{

std::string errorText(int code)
{
    // For a code it does not know, av_strerror still writes a generic text, so its result needs no
    // check. Returning the array builds a std::string, which copies the text before the buffer
    // goes away.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

const char* pathOf(const File& file)
{
    return file.getFullPathName().c_str();
}

// A new empty file in the folder of `near` that no other run can pick, since it is created exclusively;
// an empty File when the folder cannot take it.
File reserveFileBeside(const File& near, const std::string& prefix, const std::string& suffix)
{
    const File folder = near.getParentDirectory();
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const File candidate =
            folder.getChildFile(prefix + StringUtils::ToHexString(Random::getSystemRandom().nextInt()) + suffix);
        // O_CREAT with O_EXCL fails if the name already exists, so testing and creating are one
        // step. The umask narrows mode 0666 as for an ordinary new file, which matters because a
        // partial file later becomes the output.
        const int descriptor = open(pathOf(candidate), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
        {
            // Only the name is reserved here; the later writers open the file again by its path.
            close(descriptor);
            return candidate;
        }
        // Only a name collision is worth another random name. A missing folder or a lack of
        // permission would fail the same way each time.
        if (errno != EEXIST)
            break;
    }
    return File();
}

File reservePartialOutput(const File& output)
{
    // Staying in the output's folder lets the final move be a rename within one file system. For
    // "a.m4a" the name is ".a.m4a.", the random hex digits, then ".part".
    return reserveFileBeside(output, "." + output.getFileName() + ".", ".part");
}

bool isSet(const File& file)
{
    // An empty File stands for "nothing reserved" in tempInput and partialOutput.
    return !file.getFullPathName().empty();
}

// A range that ends inside an ADTS frame leaves that frame short: its header says how long it should be.
bool isTruncatedAdtsFrame(const AVPacket& packet)
{
    // Seven bytes is the ADTS header without its optional checksum. Checking the size first also
    // keeps the reads of bytes 3 to 5 inside the packet.
    constexpr int adtsHeaderSize = 7;
    if (packet.size < adtsHeaderSize || (packet.flags & AV_PKT_FLAG_CORRUPT) != 0)
        return true;
    const uint8_t* b = packet.data;
    // The length has 13 bits: the low two of byte 3, all of byte 4 and the top three of byte 5.
    // With 0x80, 0x2E, 0x7F that is 0 + 368 + 3 = 371. It counts the header too, so it compares
    // directly with the packet size: a packet of 200 bytes would be cut.
    const int frameLength = ((b[3] & 0x03) << 11) | (b[4] << 3) | (b[5] >> 5);
    return packet.size < frameLength;
}

} // namespace

ReferenceCountedObjectPtr<ITranscoder> ITranscoder::New(const File& input, int64_t begin, int64_t end,
                                                        const std::string& contentType, const File& output,
                                                        int quality, float bitrate, float sampleRate)
{
    return ReferenceCountedObjectPtr<ITranscoder>(
        new FFmpegTranscoderImpl(input, begin, end, contentType, output, quality, bitrate, sampleRate));
}

// Only stores the arguments; no file is touched before transcode runs.
FFmpegTranscoderImpl::FFmpegTranscoderImpl(const File& input, int64_t begin, int64_t end,
                                           const std::string& contentType, const File& output, int quality,
                                           float bitrate, float sampleRate)
    : input(input), begin(begin), end(end), contentType(contentType), output(output), quality(quality),
      bitrate(bitrate), sampleRate(sampleRate)
{
}

FFmpegTranscoderImpl::~FFmpegTranscoderImpl()
{
    // Matters when an exception left a run before its own cleanUp. After a normal run the members
    // are already reset and this call finds nothing to release.
    cleanUp();
}

// Picks the path by the content type, not by the file's name or bytes, and leaves the result for
// getSuccess. An unknown type fails before any file is created.
void FFmpegTranscoderImpl::transcode()
{
    switch (FeedFormat::GetType(contentType))
    {
    case FeedFormat::MP3:
        success = copyRange();
        break;
    case FeedFormat::AAC:
        success = remuxADTSAACToM4A();
        break;
    default:
        CTracer::Instance()->Write(CTracer::ERROR, "Transconding failed, unknown feed format %s", contentType.c_str());
        success = false;
        break;
    }
}

bool FFmpegTranscoderImpl::copyFile(const File& input, int64_t begin, int64_t end, const File& output)
{
    // The reader is opened before the writer exists, so an unreadable input leaves the output
    // untouched. Both callers in this class pass a freshly reserved, empty output, so appending
    // starts at byte 0.
    ReferenceCountedObjectPtr<SubregionReader> reader = SubregionReader::Create(input, begin, end);
    if (!reader->Open())
        return false;
    bool copied = false;
    try
    {
        FileWriter writer(output);
        // A read that stops short of the range's end is a failure as well.
        copied = writer.Open() && writer.Write(*reader) && reader->BytesLeft() == 0;
        // Closing inside the try block means that a stream failure thrown here also turns the
        // result to false.
        writer.Close();
    }
    catch (const std::ios_base::failure&)
    {
        copied = false;
    }
    reader->Close();
    return copied;
}

bool FFmpegTranscoderImpl::copyRange()
{
    // The file writer makes a missing output folder; so does the copy.
    output.getParentDirectory().createDirectory();
    partialOutput = reservePartialOutput(output);
    if (!isSet(partialOutput))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not open output file '%s'",
                                   pathOf(output));
        return false;
    }
    bool done = copyFile(input, begin, end, partialOutput);
    if (!done)
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not copy %s to %s", pathOf(input),
                                   pathOf(output));
    else if (!(done = partialOutput.moveFileTo(output)))
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not replace output file '%s'",
                                   pathOf(output));
    // cleanUp deletes whatever partialOutput names, so the name is forgotten once the file has
    // moved. After a failed copy or move it stays set and the leftover is removed.
    if (done)
        partialOutput = File();
    cleanUp();
    return done;
}

bool FFmpegTranscoderImpl::remuxADTSAACToM4A()
{
    tempInput = reserveFileBeside(input, ".temp-", ".aac");
    // A copy that fails halfway leaves its file behind; tempInput still names it, so cleanUp
    // removes it.
    if (!isSet(tempInput) || !copyFile(input, begin, end, tempInput))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not prepare input file %s from %s",
                                   pathOf(tempInput), pathOf(input));
        cleanUp();
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    // The chain stops at the first failure. Its order is fixed: the filter needs the input
    // stream's parameters, the output stream needs the filter's, and the header needs the finished
    // output stream.
    const bool done = packet != nullptr && openInput() && setUpFilter() && setUpOutput() && openOutputFile() &&
                      remuxPackets(packet) && finishOutput();
    // av_packet_free accepts a pointer to null, so a failed allocation needs no branch of its own.
    av_packet_free(&packet);
    cleanUp();
    return done;
}

bool FFmpegTranscoderImpl::openInput()
{
    // The bytes come from a station: they are read as ADTS and nothing else, so that no probed demuxer
    // (a playlist format, say) can make FFmpeg open other files or addresses.
    if (avformat_open_input(&inputContext, pathOf(tempInput), av_find_input_format("aac"), nullptr) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not open input file %s",
                                   pathOf(tempInput));
        return false;
    }
    // Reads ahead to fill in the codec parameters that setUpFilter copies. The packets read here
    // are buffered and handed out again by av_read_frame, so none are lost.
    if (avformat_find_stream_info(inputContext, nullptr) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, failed to retrieve input stream information");
        return false;
    }
    // The later steps look only at streams[0] and write every packet to the one output stream.
    if (inputContext->nb_streams != 1)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, expected exactly one audio output stream");
        return false;
    }
    return true;
}

bool FFmpegTranscoderImpl::setUpFilter()
{
    // This filter strips the ADTS header from each frame and builds the AudioSpecificConfig, which
    // MP4 keeps once for the whole track instead of in front of each frame.
    const AVBitStreamFilter* filter = av_bsf_get_by_name("aac_adtstoasc");
    if (filter == nullptr)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, aac_adtstoasc bitstream filter not available");
        return false;
    }
    if (av_bsf_alloc(filter, &filterContext) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, error allocating bitstream context");
        return false;
    }
    const AVStream* in = inputContext->streams[0];
    if (avcodec_parameters_copy(filterContext->par_in, in->codecpar) < 0)
    {
        CTracer::Instance()->Write(
            CTracer::ERROR, "Transcoding failed, error copying codec parameters from input stream to bitstream filter");
        return false;
    }
    // The input parameters and time base must be set before av_bsf_init, which derives par_out and
    // time_base_out from them.
    filterContext->time_base_in = in->time_base;
    if (av_bsf_init(filterContext) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, error initializing bitstream");
        return false;
    }
    return true;
}

bool FFmpegTranscoderImpl::setUpOutput()
{
    // The muxer is named, so the output's extension does not matter.
    if (avformat_alloc_output_context2(&outputContext, nullptr, "mp4", pathOf(output)) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, error allocating output context");
        return false;
    }
    if (outputContext == nullptr)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, output context is null");
        return false;
    }
    // Nothing is encoded. The codec is looked up only to create the stream, but the run ends here
    // if FFmpeg was built without an encoder for it.
    const AVCodec* codec = avcodec_find_encoder(inputContext->streams[0]->codecpar->codec_id);
    if (codec == nullptr)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not find matching codec");
        return false;
    }
    AVStream* out = avformat_new_stream(outputContext, codec);
    if (out == nullptr)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, error allocating output stream");
        return false;
    }
    // Takes the filter's output parameters, not the demuxer's, as the packets reach the muxer in
    // filtered form. drainFilter repeats this copy once the first packet has come through.
    if (avcodec_parameters_copy(out->codecpar, filterContext->par_out) < 0)
    {
        CTracer::Instance()->Write(
            CTracer::ERROR, "Transcoding failed, error copying codec parameters from bitstream to output stream");
        return false;
    }
    // Only a request: avformat_write_header may choose another time base, so drainFilter reads the
    // stream's value again for each packet.
    out->time_base = filterContext->time_base_out;
    // A stream has no codec context in this FFmpeg, so there is no global-header flag to set.
    return true;
}

bool FFmpegTranscoderImpl::openOutputFile()
{
    // Stored in the member before the file is opened, so that cleanUp removes the reserved file if
    // any later step fails.
    partialOutput = reservePartialOutput(output);
    if (!isSet(partialOutput) || avio_open2(&outputContext->pb, pathOf(partialOutput), AVIO_FLAG_WRITE, nullptr,
                                            nullptr) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not open output file '%s'",
                                   pathOf(output));
        return false;
    }
    if (avformat_write_header(outputContext, nullptr) < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not write header to output file '%s'",
                                   pathOf(output));
        return false;
    }
    return true;
}

// Sends each whole frame through the filter to the muxer until the input ends. The one packet
// object is reused, so it must be empty again before each read.
bool FFmpegTranscoderImpl::remuxPackets(AVPacket* packet)
{
    for (;;)
    {
        const int read = av_read_frame(inputContext, packet);
        if (read == AVERROR_EOF)
            return true;
        if (read < 0)
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, error reading packet: %s",
                                       errorText(read).c_str());
            return false;
        }
        // Checked before the filter sees the packet, because afterwards the ADTS header with the
        // length is gone.
        if (isTruncatedAdtsFrame(*packet))
        {
            CTracer::Instance()->Write(CTracer::WARNING, "Transcoding, leaving out a cut ADTS frame of %d bytes",
                                       packet->size);
            av_packet_unref(packet);
            continue;
        }
        if (av_bsf_send_packet(filterContext, packet) < 0)
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not send packet to bistream filter");
            // The filter takes over the packet's data only when sending succeeds; after a failure
            // it still belongs to the caller.
            av_packet_unref(packet);
            return false;
        }
        // Only a negative result ends the run. A result of 1 means that the filter refused this
        // packet, and reading goes on with the next.
        if (drainFilter(packet) < 0)
            return false;
    }
}

int FFmpegTranscoderImpl::drainFilter(AVPacket* packet)
{
    const AVStream* in = inputContext->streams[0];
    AVStream* out = outputContext->streams[0];
    int received = 0;
    // The packet that was just sent is now blank, so it can receive the filtered data.
    while ((received = av_bsf_receive_packet(filterContext, packet)) == 0)
    {
        if (!parametersUpdated)
        {
            // The first filtered packet brings the stream's configuration (its extradata).
            const int updated = avcodec_parameters_copy(out->codecpar, filterContext->par_out);
            if (updated < 0)
            {
                CTracer::Instance()->Write(CTracer::ERROR,
                                           "Transcoding failed, error updating codec parameters from bitstream to "
                                           "output stream codec context: %s",
                                           errorText(updated).c_str());
                av_packet_unref(packet);
                return -1;
            }
            parametersUpdated = true;
        }
        packet->stream_index = out->index;
        // Timestamps count in units of the time base. From 1/28224000 to 1/44100, a frame of 1024
        // samples goes from 655360 ticks to 1024.
        av_packet_rescale_ts(packet, in->time_base, out->time_base);
        // Takes over the packet's data and leaves the packet blank for the next receive.
        const int written = av_interleaved_write_frame(outputContext, packet);
        if (written < 0)
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, error writing frame: %s",
                                       errorText(written).c_str());
            av_packet_unref(packet);
            return -1;
        }
    }
    // EAGAIN is the normal end of the loop: the filter has given out all it had and wants the next
    // packet.
    if (received == AVERROR(EAGAIN))
        return 0;
    CTracer::Instance()->Write(CTracer::ERROR, "Transcoding, skipping packet, bitstream filter error: %s",
                               errorText(received).c_str());
    av_packet_unref(packet);
    return 1;
}

bool FFmpegTranscoderImpl::finishOutput()
{
    // The trailer completes the MP4 index, without which the written frames could not be located.
    int result = av_write_trailer(outputContext);
    // Closing flushes the last buffered bytes: a failure there is a broken file as well.
    if (result >= 0)
        result = avio_closep(&outputContext->pb);
    if (result < 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR,
                                   "Transcoding failed, could not write trailer to output file '%s': %s",
                                   pathOf(output), errorText(result).c_str());
        return false;
    }
    // Comes after the close, so the file that appears under the output's name is complete.
    if (!partialOutput.moveFileTo(output))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Transcoding failed, could not replace output file '%s'",
                                   pathOf(output));
        return false;
    }
    // Keeps the cleanUp that follows from treating the moved file as a leftover.
    partialOutput = File();
    return true;
}

// Can run at any stage and more than once: each member is checked or may be null, and is reset
// after its release.
void FFmpegTranscoderImpl::cleanUp()
{
    if (inputContext != nullptr)
        avformat_close_input(&inputContext);
    if (outputContext != nullptr)
    {
        // avformat_free_context does not close a file opened with avio_open2, so this must come
        // first. After finishOutput has closed it, pb is already null.
        if (outputContext->pb != nullptr)
            avio_closep(&outputContext->pb);
        avformat_free_context(outputContext);
        outputContext = nullptr;
    }
    av_bsf_free(&filterContext);
    // The files are deleted only after the contexts that had them open are closed.
    if (isSet(tempInput))
        tempInput.deleteFile();
    tempInput = File();
    if (isSet(partialOutput))
        partialOutput.deleteFile();
    partialOutput = File();
}

} // namespace oc
