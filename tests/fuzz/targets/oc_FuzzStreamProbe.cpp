#include "oc_FuzzInput.h"
#include "oc_FuzzTarget.h"
#include "targets/oc_FuzzPlaylists.h"

#include "oc_core/io/oc_FeedFormat.h"
#include "oc_core/io/oc_OCHttpAnalyzer.h"
#include "oc_core/io/oc_PlaylistFormat.h"
#include "oc_data/general/oc_RadioPlaylist.h"

namespace
{
// The probe as libcurl drives it: header lines, then the body in chunks.
class FuzzedStreamProbe : public oc::OCHttpAnalyzer
{
public:
    void headerLine(const std::string& line) { parseHeaderLine(line); }
    size_t body(const char* data, size_t size) { return writeImpl(data, 1, size); }
    void finish() { finishedImpl(); }
};
} // namespace

// The address line, the header lines up to an empty one, a byte for the chunk size, then the body.
OC_FUZZ_TARGET(stream_probe)
{
    oc::fuzz::FuzzInput input(data, size);
    const std::string url = input.takeLine();
    FuzzedStreamProbe probe;
    probe.setUrl(url);
    for (std::string line = input.takeLine(); !line.empty() && line != "\r"; line = input.takeLine())
        probe.headerLine(line + "\r\n");
    const size_t chunk = 1 + input.takeByte() * 97u;
    const std::string body = input.rest();
    for (size_t offset = 0; offset < body.size(); offset += chunk)
    {
        const size_t length = std::min(chunk, body.size() - offset);
        if (probe.body(body.data() + offset, length) != length)
            break;
    }
    probe.finish();
    OC_FUZZ_CHECK(probe.getResponse().size() <= oc::OCHttpAnalyzer::maximumBufferedBytes + chunk);
    const oc::StreamDescription stream = probe.createStream();
    const std::string contentType = probe.getResponseContentType();
    OC_FUZZ_CHECK(oc::FeedFormat::GetType(contentType) == stream.Format());
    oc::FeedFormat::GetFileExtension(stream.Format());
    oc::PlaylistFormat::GetFileExtension(oc::PlaylistFormat::GetType(contentType));
    oc::PlaylistFormat::IsPlaylist(url, contentType, probe.getResponse());
    // What the station check does with a body that is not audio.
    if (!probe.isAudio())
        oc::fuzz::checkPlaylistAddresses(
            oc::RadioPlaylist::AnalyzePlaylistStream(url, contentType, probe.getResponse(), 0), 0);
}
