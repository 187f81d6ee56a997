#pragma once

#include <string>
#include <vector>

namespace oc::test
{

// Bytes a station may send in place of audio that libavformat's own demuxers would follow: an HLS playlist
// and a DASH manifest, each naming addresses under the given origin ("http://127.0.0.1:<port>").
struct HostilePlaylist
{
    const char* name;
    std::string bytes;
};

inline std::vector<HostilePlaylist> hostilePlaylists(const std::string& origin)
{
    const std::string hls = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                            "#EXTINF:10.0,\n" +
                            origin + "/hls/segment0.aac\n#EXTINF:10.0,\n" + origin +
                            "/hls/segment1.ts\n#EXT-X-ENDLIST\n";
    const std::string dash =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" "
        "type=\"static\" mediaPresentationDuration=\"PT30S\" minBufferTime=\"PT2S\">\n"
        " <BaseURL>" +
        origin +
        "/dash/</BaseURL>\n"
        " <Period id=\"0\" start=\"PT0S\">\n"
        "  <AdaptationSet id=\"0\" contentType=\"audio\" mimeType=\"audio/mp4\" segmentAlignment=\"true\">\n"
        "   <Representation id=\"0\" codecs=\"mp4a.40.2\" bandwidth=\"128000\" audioSamplingRate=\"44100\">\n"
        "    <SegmentTemplate timescale=\"44100\" duration=\"441000\" initialization=\"init-$RepresentationID$.m4s\" "
        "media=\"chunk-$RepresentationID$-$Number$.m4s\" startNumber=\"1\"/>\n"
        "   </Representation>\n"
        "  </AdaptationSet>\n"
        " </Period>\n"
        "</MPD>\n";
    return { { "hls", hls }, { "dash", dash } };
}

} // namespace oc::test
