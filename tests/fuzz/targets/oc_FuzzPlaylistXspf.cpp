#include "oc_FuzzTarget.h"
#include "targets/oc_FuzzPlaylists.h"

#include "oc_data/general/oc_PlaylistParsers.h"

// The first byte is the address limit (0: none), the rest the playlist body.
OC_FUZZ_TARGET(playlist_xspf)
{
    if (size == 0)
        return;
    const size_t limit = data[0] % 8;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> addresses;
    oc::PlaylistParsers::ParseXspf(body, limit, addresses);
    oc::fuzz::checkPlaylistAddresses(addresses, limit);
}
