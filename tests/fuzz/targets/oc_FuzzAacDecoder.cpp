#include "oc_FuzzTarget.h"
#include "targets/oc_FuzzDecoders.h"

#include "oc_core/audio/oc_FFmpegDecoder.h"

// A switches byte, four bytes of seek target, then the ADTS AAC file.
OC_FUZZ_TARGET(aac_decoder)
{
    oc::fuzz::decodeFuzzedMedia<oc::FFmpegDecoder>(data, size);
}
