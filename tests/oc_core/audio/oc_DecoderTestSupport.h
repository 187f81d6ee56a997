#pragma once

// Audio made at test time with the ffmpeg tool, and decoding helpers shared by the decoder tests.

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_core/audio/oc_Decoder.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

// A test signal with different content in the two channels, so that a swapped or duplicated channel shows.
inline std::string stereoSignal(int seconds)
{
    return "aevalsrc=sin(2*PI*440*t)*0.6|0.4*sin(2*PI*660*t)+0.2*sin(2*PI*97*t):d=" + std::to_string(seconds) +
           ":s=44100";
}

inline std::string monoSignal(int seconds)
{
    return "aevalsrc=0.5*sin(2*PI*523*t)+0.2*sin(2*PI*131*t):d=" + std::to_string(seconds) + ":s=44100";
}

// Encodes the lavfi source into path with the given output options.
inline std::filesystem::path encode(const std::filesystem::path& path, const std::string& source,
                                    const std::vector<std::string>& options)
{
    std::vector<std::string> args { "-f", "lavfi", "-i", source };
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path.string());
    ffmpeg(args);
    return path;
}

// A plain MP3: no ID3v2 tag and no Xing/Info frame.
inline std::vector<std::string> plainMp3(const std::string& bitrate = "128k")
{
    return { "-c:a", "libmp3lame", "-b:a", bitrate, "-write_xing", "0", "-id3v2_version", "0" };
}

inline std::vector<std::string> adtsAac()
{
    return { "-c:a", "aac", "-b:a", "128k", "-f", "adts" };
}

// What the ffmpeg tool decodes from a file, as interleaved floats.
inline std::vector<float> referenceDecode(const std::filesystem::path& input, const std::filesystem::path& raw,
                                          const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args { "-i", input.string() };
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), { "-f", "f32le", "-c:a", "pcm_f32le", raw.string() });
    ffmpeg(args);
    std::string bytes = readFileBytes(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

inline ReferenceCountedObjectPtr<IFileReader> openReader(const std::filesystem::path& path)
{
    ReferenceCountedObjectPtr<IFileReader> reader = FileReader::Create(File(path.string()));
    EXPECT_TRUE(reader->IsOpen()) << path;
    return reader;
}

struct DecodedBlock
{
    int64_t frame = 0;
    int64_t inputStart = 0;
    int64_t inputEnd = 0;
    size_t firstSample = 0; // into Decoded::samples
    size_t sampleCount = 0;
};

struct Decoded
{
    std::vector<float> samples;
    std::vector<DecodedBlock> blocks;
};

// Decodes until Decode answers false (at most maxBlocks blocks), appending to out.
inline void decodeInto(Decoder& decoder, Decoded& out, size_t maxBlocks = SIZE_MAX)
{
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    for (size_t n = 0; n < maxBlocks && decoder.Decode(&data, &bytes); ++n)
    {
        if (bytes == 0)
            continue;
        DecodedBlock block { decoder.CurrentFrame(), decoder.CurrentInputStart(), decoder.CurrentInputEnd(),
                             out.samples.size(), bytes / sizeof(float) };
        const auto* floats = reinterpret_cast<const float*>(data);
        out.samples.insert(out.samples.end(), floats, floats + block.sampleCount);
        out.blocks.push_back(block);
    }
}

inline Decoded decodeAll(Decoder& decoder)
{
    Decoded out;
    decodeInto(decoder, out);
    return out;
}

// The largest difference between two sample runs, or infinity when their lengths differ.
inline double maxDifference(const float* a, const float* b, size_t count)
{
    double worst = 0.0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    return worst;
}

inline double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return INFINITY;
    return maxDifference(a.data(), b.data(), a.size());
}

// Every block of `after` (decoded after a seek) equals the samples of the full decode at the block's frame.
inline void expectBlocksMatchFullDecode(const Decoded& after, const Decoded& full, int channels,
                                        double tolerance = 1e-6)
{
    ASSERT_FALSE(after.blocks.empty());
    for (const DecodedBlock& block : after.blocks)
    {
        size_t offset = static_cast<size_t>(block.frame) * static_cast<size_t>(channels);
        ASSERT_LE(offset + block.sampleCount, full.samples.size()) << "block at frame " << block.frame;
        EXPECT_LT(maxDifference(&after.samples[block.firstSample], &full.samples[offset], block.sampleCount), tolerance)
            << "block at frame " << block.frame;
    }
}

} // namespace oc::test
