#include "oc_FuzzTarget.h"
#include "targets/oc_FuzzDecoders.h"

#include "oc_core/audio/oc_Mpg123Decoder.h"

// A switches byte, four bytes of seek target, then the MP3 file.
OC_FUZZ_TARGET(mp3_decoder)
{
    oc::fuzz::decodeFuzzedMedia<oc::Mpg123Decoder>(data, size);
}
