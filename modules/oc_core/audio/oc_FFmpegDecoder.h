#pragma once

#include "oc_core/audio/oc_Decoder.h"

namespace oc
{

// ADTS AAC through libavformat and libavcodec on a custom I/O context over the reader, converted by
// libswresample to stereo 32-bit float at the stream's own rate. A mono stream comes out as two equal
// channels. The frame index is its own: it grows with every audio packet read and is closed by an
// end-of-file entry. Reading a file that still grows blocks in 250 ms steps until bytes arrive or the
// reader reports its end.
class FFmpegDecoder : public Decoder
{
public:
    static ReferenceCountedObjectPtr<Decoder> Create(ReferenceCountedObjectPtr<IFileReader> reader);
    static void InitFFmpeg();
    static void CleanupFFmpeg();

    static constexpr int ioBufferSize = 4096;
    static constexpr int64_t probeSize = 5242880;
    static constexpr int growingFileWaitMs = 250;
};

} // namespace oc
