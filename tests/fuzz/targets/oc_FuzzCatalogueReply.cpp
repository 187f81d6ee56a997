#include "oc_FuzzTarget.h"

#include "oc_services/webservices/applemusic/oc_AppleMusicAPI.h"

// One search reply of the music catalogue.
OC_FUZZ_TARGET(catalogue_reply)
{
    oc::AppleMusicAPI::Track track;
    oc::AppleMusicAPI::readSearchReply(std::string(reinterpret_cast<const char*>(data), size), track);
}
