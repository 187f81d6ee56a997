#pragma once

#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace oc::test
{

// One hook call as the subclass saw it. Consecutive audio runs are merged by normalized().
struct HookCall
{
    enum Kind
    {
        starting,
        connected,
        audio,
        metadata,
        finished
    };
    Kind kind;
    std::string bytes;  // audio: the run; metadata: the metadata text
    std::string artist; // metadata only
    std::string title;  // metadata only

    bool operator==(const HookCall& other) const = default;
};

inline const char* kindName(HookCall::Kind kind)
{
    static const char* names[] = { "starting", "connected", "audio", "metadata", "finished" };
    return names[kind];
}

// Prints a call readably in failure messages (audio runs by length only).
inline void PrintTo(const HookCall& call, std::ostream* out)
{
    *out << kindName(call.kind);
    if (call.kind == HookCall::audio)
        *out << "(" << call.bytes.size() << " bytes)";
    if (call.kind == HookCall::metadata)
        *out << "(\"" << call.bytes << "\" artist \"" << call.artist << "\" title \"" << call.title << "\")";
}

// The hook sequence with adjacent audio runs joined: the same stream gives the same sequence however
// it was chunked.
inline std::vector<HookCall> normalized(const std::vector<HookCall>& calls)
{
    std::vector<HookCall> out;
    for (const HookCall& call : calls)
    {
        if (call.kind == HookCall::audio && !out.empty() && out.back().kind == HookCall::audio)
            out.back().bytes += call.bytes;
        else
            out.push_back(call);
    }
    return out;
}

// An ICY client that records every hook call. Each hook can be told to refuse (return false) or to
// throw; calls are guarded by a mutex so that another thread may watch a running transfer.
class RecordingShoutcast : public OCHttpShoutcast
{
public:
    using OCHttpShoutcast::writeImpl;

    // The hook that misbehaves, and how.
    HookCall::Kind failingHook = HookCall::starting;
    bool refuse = false;
    bool raise = false;
    // A caller-set stop: the next audio run is refused.
    std::atomic<bool> stopRequested { false };
    // Where each audio run lay in memory, to check that runs are passed in place.
    std::vector<std::pair<const char*, size_t>> runLocations;

    std::vector<HookCall> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }

    // Waits until the condition holds over the recorded calls; false after the timeout.
    bool waitFor(const std::function<bool(const std::vector<HookCall>&)>& condition, int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return condition(recorded); });
    }

protected:
    void ParsedStartingImpl() override
    {
        record({ HookCall::starting, {}, {}, {} });
        misbehaves(HookCall::starting);
    }
    bool ParsedConnectedImpl() override
    {
        record({ HookCall::connected, {}, {}, {} });
        return !misbehaves(HookCall::connected);
    }
    bool ParsedWriteImpl(const char* data, size_t length) override
    {
        runLocations.emplace_back(data, length);
        record({ HookCall::audio, std::string(data, length), {}, {} });
        return !misbehaves(HookCall::audio) && !stopRequested;
    }
    bool ParsedMetadataReceivedImpl() override
    {
        record({ HookCall::metadata, getMetadata(), getMetadataArtist(), getMetadataTitle() });
        return !misbehaves(HookCall::metadata);
    }
    bool ParsedFinishedImpl() override
    {
        record({ HookCall::finished, {}, {}, {} });
        return !misbehaves(HookCall::finished);
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<HookCall> recorded;

    void record(HookCall call)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            recorded.push_back(std::move(call));
        }
        changed.notify_all();
    }

    // True when this hook is to refuse; throws when it is to raise.
    bool misbehaves(HookCall::Kind kind)
    {
        if (kind != failingHook)
            return false;
        if (raise)
            throw std::runtime_error(std::string("hook failed: ") + kindName(kind));
        return refuse;
    }
};

// Counts the calls of one kind.
inline size_t countOf(const std::vector<HookCall>& calls, HookCall::Kind kind)
{
    size_t n = 0;
    for (const HookCall& call : calls)
        n += call.kind == kind ? 1 : 0;
    return n;
}

// Every audio byte in order.
inline std::string audioOf(const std::vector<HookCall>& calls)
{
    std::string bytes;
    for (const HookCall& call : calls)
        if (call.kind == HookCall::audio)
            bytes += call.bytes;
    return bytes;
}

} // namespace oc::test
