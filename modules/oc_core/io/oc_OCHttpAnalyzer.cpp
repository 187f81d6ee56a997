#include "oc_core/io/oc_OCHttpAnalyzer.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_core/io/oc_FrameBitrate.h"

#include <algorithm>
#include <cstdint>

namespace oc
{

namespace
{
// libcurl's code for a transfer that the body sink ended (CURLE_WRITE_ERROR).
constexpr int transferEndedBySink = 23;
} // namespace

OCHttpAnalyzer::OCHttpAnalyzer()
{
    setUserAgent(HttpUtils::UserAgentWinamp());
    setRequestHeader("Icy-MetaData", "1");
    setTotalTimeoutMs(probeTimeoutMs);
}

size_t OCHttpAnalyzer::writeImpl(const char* data, size_t size, size_t count)
{
    size_t bytes = size * count;
    connected = true;
    if (audio)
        return keepAudio(data, bytes);
    if (!contentChecked)
    {
        const std::string& contentType = getResponseContentType();
        if (FeedFormat::IsAudio(contentType))
        {
            audio = true;
            return keepAudio(data, bytes);
        }
        if (FeedFormat::IsOgg(contentType))
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Unsupported content type %s for stream %s", contentType.c_str(),
                                       getUrl().c_str());
            return endTransfer(bytes);
        }
        contentChecked = true;
    }
    return bufferBody(data, bytes);
}

// The first audio bytes are kept, so that the rate their frames carry can stand in for a missing "icy-br".
size_t OCHttpAnalyzer::keepAudio(const char* data, size_t bytes)
{
    buffer.append(data, std::min(bytes, audioProbeBytes - std::min(audioProbeBytes, buffer.size())));
    // It ends as soon as the rate is known: at once with "icy-br", else after a run of frames.
    if (buffer.size() < audioProbeBytes && !getResponseHeaderExists("icy-br") && FrameBitrate::kbpsOf(buffer) <= 0)
        return bytes;
    return endTransfer(bytes);
}

size_t OCHttpAnalyzer::bufferBody(const char* data, size_t bytes)
{
    buffer.append(data, bytes);
    received = static_cast<uint32_t>(std::min<size_t>(buffer.size(), UINT32_MAX));
    if (received <= maximumBufferedBytes)
        return bytes;

    std::string contentType = getResponseContentType();
    CTracer* tracer = CTracer::Instance();
    tracer->Write(CTracer::ERROR,
                  "Read more than %d bytes from stream with content type '%s', is this an unsupported audio stream?",
                  static_cast<int>(maximumBufferedBytes), contentType.c_str());
    if (contentType.empty() || contentType == "application/octet-stream")
    {
        tracer->Write(CTracer::ERROR, "No specific content type received, assuming an audio/mpeg stream.");
        setResponseContentType("audio/mpeg");
        audio = true;
    }
    return endTransfer(bytes);
}

bool OCHttpAnalyzer::finishedImpl()
{
    response.swap(buffer);
    buffer.clear();
    received = 0;
    // A transfer that was ended here is an audio stream or an oversized body, never a playlist.
    if (getSuccess() && getErrorCode() != transferEndedBySink)
        playlist = true;
    return true;
}

StreamDescription OCHttpAnalyzer::createStream() const
{
    StreamDescription stream;
    std::string url = getUrl();
    if (StringUtils::EndsWith(url, "/"))
        url.pop_back();
    stream.Url(url);
    if (getResponseHeaderExists("icy-name"))
        stream.IcyName(getResponseHeader("icy-name"));
    if (getResponseHeaderExists("icy-url"))
        stream.IcyUrl(getResponseHeader("icy-url"));
    if (getResponseHeaderExists("icy-genre"))
        stream.IcyGenre(getResponseHeader("icy-genre"));
    if (getResponseHeaderExists("icy-br"))
    {
        std::string bitrate = getResponseHeader("icy-br");
        stream.Bitrate(StringUtils::StringToInt(StringUtils::Trim(bitrate)));
    }
    stream.Format(FeedFormat::GetType(getResponseContentType()));
    // Without "icy-br" the rate is the one the first frames carry, else none.
    if (stream.Bitrate() <= 0 && !playlist)
        stream.Bitrate(FrameBitrate::kbpsOf(response));
    return stream;
}

} // namespace oc
