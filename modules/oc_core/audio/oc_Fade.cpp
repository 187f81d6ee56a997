#include "oc_core/audio/oc_Fade.h"

#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <algorithm>

namespace oc
{

void Fade::FadeIn(float frames)
{
    position = 0.0f;
    length = frames;
    fadeOut = false;
}

void Fade::FadeOut(float frames)
{
    position = length != 0.0f ? length - position : 0.0f;
    length = frames;
    fadeOut = true;
}

void Fade::FadeOut()
{
    position = length;
    fadeOut = true;
}

float Fade::gainAt(float at) const
{
    const float ramp = at / length;
    return fadeOut ? 1.0f - ramp : ramp;
}

void Fade::Apply(OrvaAudioBlock& block)
{
    const int fill = block.Fill();
    if (length <= 0.0f || fill <= 0)
        return;
    // The ramp keeps its slope through the block in which it completes, but the gain itself stays within
    // [0, 1]: past the end a fade-in would amplify and a fade-out would invert the signal.
    const float startGain = gainAt(position);
    const float step = (gainAt(position + static_cast<float>(fill)) - startGain) / static_cast<float>(fill);
    for (int channel = 0; channel < block.NumberOfChannels(); ++channel)
    {
        float* samples = block.Channel(channel);
        for (int i = 0; i < fill; ++i)
            samples[i] *= std::clamp(startGain + static_cast<float>(i) * step, 0.0f, 1.0f);
    }
    position += static_cast<float>(fill);
    if (position >= length)
    {
        length = 0.0f;
        position = 0.0f;
    }
}

} // namespace oc
