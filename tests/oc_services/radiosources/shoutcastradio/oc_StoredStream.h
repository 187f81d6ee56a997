#pragma once

#include "oc_RecordingShoutcast.h"

#include <string>
#include <vector>

namespace oc::test
{

// A metadata block: the length byte (in units of 16) and the text padded with NULs.
inline std::string metadataBlock(const std::string& text)
{
    std::string block = text;
    block.resize((text.size() + 15) / 16 * 16, '\0');
    return std::string(1, static_cast<char>(block.size() / 16)) + block;
}

// A recorded ICY body with the hook calls it must give (after ParsedConnectedImpl, adjacent audio joined).
struct StoredStream
{
    int metaint = 64;
    std::string bytes;
    std::vector<HookCall> expected;
    size_t firstLengthByte = 0;
    size_t firstBlockStart = 0; // the first text byte of the first non-empty block
};

// Audio bytes that are unlike metadata: a length byte taken as audio, or audio taken as metadata, shows.
inline std::string audioBytes(size_t offset, size_t count)
{
    std::string bytes;
    for (size_t i = offset; i < offset + count; ++i)
        bytes += static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

// Five metadata periods of 64 audio bytes: titles, an empty block, a stream URL and Latin-1 bytes,
// then a short last period.
inline StoredStream storedStream()
{
    struct Period
    {
        std::string metadata; // empty: a length byte of 0
        std::string artist;
        std::string title;
    };
    const std::vector<Period> periods {
        { "StreamTitle='Artist One - Song One';", "Artist One", "Song One" },
        { "", "", "" },
        { "StreamTitle='Artist Two - Song Two';StreamUrl='http://radio.example/two';", "Artist Two", "Song Two" },
        { "StreamTitle='Bj\xf6rk - J\xf3ga';", "Bj\xc3\xb6rk", "J\xc3\xb3ga" },
        { "", "", "" },
    };
    StoredStream stream;
    size_t audioOffset = 0;
    std::string pendingAudio;
    for (const Period& period : periods)
    {
        const std::string audio = audioBytes(audioOffset, static_cast<size_t>(stream.metaint));
        audioOffset += audio.size();
        stream.bytes += audio;
        pendingAudio += audio;
        if (stream.firstLengthByte == 0)
        {
            stream.firstLengthByte = stream.bytes.size();
            stream.firstBlockStart = stream.bytes.size() + 1;
        }
        stream.bytes += metadataBlock(period.metadata);
        if (period.metadata.empty())
            continue;
        stream.expected.push_back({ HookCall::audio, pendingAudio, {}, {} });
        pendingAudio.clear();
        // The text as received: Latin-1 bytes come out as UTF-8.
        std::string text = period.metadata;
        if (text.find('\xf6') != std::string::npos)
            text = "StreamTitle='Bj\xc3\xb6rk - J\xc3\xb3ga';";
        stream.expected.push_back({ HookCall::metadata, text, period.artist, period.title });
    }
    const std::string tail = audioBytes(audioOffset, 30);
    stream.bytes += tail;
    pendingAudio += tail;
    stream.expected.push_back({ HookCall::audio, pendingAudio, {}, {} });
    return stream;
}

} // namespace oc::test
