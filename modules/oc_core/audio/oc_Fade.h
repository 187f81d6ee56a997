#pragma once

namespace oc
{

class OrvaAudioBlock;

// The linear gain ramp of one stream, counted in frames. Linear in amplitude, so a fade-out and a
// fade-in of one length that start together sum to full gain.
class Fade
{
public:
    Fade() = default;

    void FadeIn(float frames);
    // Continues from the gain an active fade has reached.
    void FadeOut(float frames);
    // Finished at once: the stream ends without ramping.
    void FadeOut();

    // Ramps the block's unread frames in place; clears the fade in the block where it completes.
    void Apply(OrvaAudioBlock& block);

    bool IsFadeOut() const { return fadeOut; }
    bool IsFinished() const { return position >= length; }

private:
    float gainAt(float at) const;

    float length = 0.0f;
    float position = 0.0f;
    bool fadeOut = false;
};

} // namespace oc
