#pragma once

// A stream whose notices the test sends, a mixer that writes down its play and seek calls, and mouse input through
// a real window's peer.

#include "../general/oc_RealPointer.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "support/oc_FakeAudioMixer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace oc::test
{

class ScriptedStream : public IAudioStream2
{
public:
    void setPlayPos(int64_t frame, bool, bool) override { seeks.push_back(frame); }
    ReferenceCountedObjectPtr<ITrackRef> getITrackRef() override { return nullptr; }
    void addListener(Listener* listener, CallQueue*) override { listeners.push_back(listener); }
    void removeListener(Listener* listener) override
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

    void prepare(int64_t in, int64_t out, int64_t length, long rate)
    {
        for (Listener* listener : std::vector<Listener*>(listeners))
            listener->OnPrepared(this, in, out, length, rate);
    }
    void playPos(int64_t frame)
    {
        for (Listener* listener : std::vector<Listener*>(listeners))
            listener->OnPlayPos(this, frame);
    }
    void play(bool playing)
    {
        for (Listener* listener : std::vector<Listener*>(listeners))
            listener->OnPlay(this, playing);
    }

    std::vector<Listener*> listeners;
    std::vector<int64_t> seeks;
};

class PlayRecordingMixer : public FakeAudioMixer
{
public:
    void SetPlay(bool play) override
    {
        std::lock_guard<std::mutex> guard(playMutex);
        plays.push_back(play);
    }
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef>, int64_t position) override
    {
        std::lock_guard<std::mutex> guard(playMutex);
        seeks.push_back(position);
    }
    std::vector<bool> getPlays()
    {
        std::lock_guard<std::mutex> guard(playMutex);
        return plays;
    }
    std::vector<int64_t> getSeeks()
    {
        std::lock_guard<std::mutex> guard(playMutex);
        return seeks;
    }

private:
    std::mutex playMutex;
    std::vector<bool> plays;
    std::vector<int64_t> seeks;
};

// Presses at `from` (relative to `target`), moves with the button down to `to` in a few steps, and lets go,
// all through the peer of the target's window as a real mouse would arrive.
inline void dragThroughPeer(juce::Component& target, juce::Point<int> from, juce::Point<int> to,
                            const std::function<void()>& betweenSteps = {})
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    // Where the points are at the start: the target may move while it is dragged.
    auto* top = target.getTopLevelComponent();
    const juce::Point<int> shift = top->getLocalPoint(&target, juce::Point<int>());
    using Source = juce::MouseInputSource;
    const auto send = [&](juce::Point<int> p, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent(Source::InputSourceType::mouse, (p + shift).toFloat(), mods, Source::defaultPressure,
                               Source::defaultOrientation, juce::Time::currentTimeMillis());
    };
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
    send(from, {});
    send(from, down);
    constexpr int steps = 5;
    for (int i = 1; i <= steps; ++i)
    {
        send(from + (to - from) * i / steps, down);
        if (betweenSteps)
            betweenSteps();
    }
    send(to, {});
}

inline void clickThroughPeer(juce::Component& target, juce::Point<int> at)
{
    dragThroughPeer(target, at, at);
}

} // namespace oc::test
