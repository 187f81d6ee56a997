#pragma once

#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IResampler.h"

namespace oc
{

class IGaplessDecoder;

// The resampler on libswresample. Created and given its rate on the stream's thread; Read runs on the
// audio I/O thread; Read and UpdateSampleRate never overlap. Set-up failures throw OrvaException.
class FFmpegResampler : public IResampler
{
public:
    static ReferenceCountedObjectPtr<IResampler> New(IGaplessDecoder* source, OrvaAudioBlockPool& pool, int channels,
                                                     int sampleRate);
};

} // namespace oc
