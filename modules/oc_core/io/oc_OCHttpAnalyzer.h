#pragma once

#include "oc_basics/http/oc_OCHttpRequest.h"
#include "oc_core/io/oc_StreamDescription.h"

#include <cstdint>
#include <string>

namespace oc
{

// Probes an address entered for a station: does it answer, does it deliver an MP3 or AAC stream or a
// playlist, and what do its ICY headers say. An audio stream is ended as soon as its first data arrive;
// any other body is kept (up to a limit) so that a playlist can be parsed from it.
class OCHttpAnalyzer : public OCHttpRequest
{
public:
    // Bodies longer than this are not playlists: the transfer ends there.
    static constexpr uint32_t maximumBufferedBytes = 16384;
    // A probe that has not told by then (a server that drips) is ended.
    static constexpr int64_t probeTimeoutMs = 30 * 1000;

    OCHttpAnalyzer();

    bool wasConnected() const { return connected; }
    bool isAudio() const { return audio; }
    bool isPlaylist() const { return playlist; }
    const std::string& getResponse() const { return response; }

    // The stream as probed: its address, ICY name, address, genre and bit rate, and its feed format.
    StreamDescription createStream() const;

protected:
    size_t writeImpl(const char* data, size_t size, size_t count) override;
    bool finishedImpl() override;

private:
    // A return value that makes the transfer end.
    static size_t endTransfer(size_t bytes) { return bytes + 1; }
    size_t bufferBody(const char* data, size_t bytes);
    size_t keepAudio(const char* data, size_t bytes);
    // Audio kept at most, for the rate of its frames.
    static constexpr size_t audioProbeBytes = 8192;

    bool contentChecked = false;
    bool connected = false;
    bool playlist = false;
    bool audio = false;
    uint32_t received = 0;
    std::string buffer;
    std::string response;
};

} // namespace oc
