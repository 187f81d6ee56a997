#pragma once

namespace oc
{

class AudioStream2;

// The stream-side events of the mixer: play and pause, and the crossfade from one stream to the next.
class AudioMixerPlaybackListener
{
public:
    virtual void OnPlayChanged(bool play) = 0;
    // to is null when the mixer stops without a successor.
    virtual void OnCrossfade(AudioStream2* from, AudioStream2* to, float seconds) = 0;

protected:
    ~AudioMixerPlaybackListener() = default;
};

} // namespace oc
