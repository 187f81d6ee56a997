/*
 * Runs the whole input through the RAM playlist parser and checks the addresses it returns,
 * without a limit.
 */
#include "oc_FuzzTarget.h"
#include "targets/oc_FuzzPlaylists.h"

#include "oc_data/general/oc_PlaylistParsers.h"

OC_FUZZ_TARGET(playlist_ram)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> addresses;
    oc::PlaylistParsers::ParseRam(body, addresses);
    oc::fuzz::checkPlaylistAddresses(addresses, 0);
}
