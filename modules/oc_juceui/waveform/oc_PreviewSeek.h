#pragma once

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_data/general/oc_ITrackRef.h"

namespace oc::waveform
{

// Moves the preview to the frame, fading in. Through the mixer, which makes the stream's own seek on its
// audio thread: the stream's fade state belongs to that thread, and a seek straight from the message
// thread would race with it.
inline void seekPreview(IAudioMixer* mixer, IAudioStream2* stream, int64_t frame)
{
    if (stream == nullptr)
        return;
    if (mixer != nullptr)
        mixer->setPlayPos(stream->getITrackRef(), frame);
    else
        stream->setPlayPos(frame, true, false);
}

} // namespace oc::waveform
