#include "oc_FuzzTarget.h"
#include "targets/oc_FuzzDecoders.h"

#include "oc_core/audio/oc_FFmpegDecoder.h"

#include <array>

#ifdef OC_FUZZ_LIBFUZZER
#include <sys/socket.h>

// Whatever a station sends as AAC, the decoder reads only its bytes: a demuxer that follows a playlist or a
// manifest would connect through here.
extern "C" int connect(int, const struct sockaddr*, socklen_t)
{
    OC_FUZZ_CHECK(!"the AAC decoder opened a connection");
    return -1;
}
#endif

namespace
{
// Beginnings that make libavformat's probe take the bytes for an HLS playlist or a DASH manifest.
const std::array<const char*, 4> playlistBeginnings {
    "",
    "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n",
    "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
    "mediaPresentationDuration=\"PT30S\">\n<BaseURL>http://127.0.0.1:9/</BaseURL>\n",
    "\xFF\xF1\x50\x80\x02\x1F\xFC#EXTM3U\n",
};
} // namespace

// A switches byte (bit 0: scan; bits 1-2: a playlist beginning put before the rest), four bytes of seek
// target, then the bytes a station sent as "audio/aacp".
OC_FUZZ_TARGET(aac_playlist)
{
    oc::fuzz::FuzzInput input(data, size);
    const uint8_t switches = input.takeByte();
    const int64_t seekFrame = static_cast<int64_t>(input.takeUint32() % 2000000u) - 1000;
    const std::string media = playlistBeginnings[(switches >> 1) & 3] + input.rest();
    oc::fuzz::decodeMediaBytes<oc::FFmpegDecoder>(media, (switches & 1) != 0, seekFrame);
}
