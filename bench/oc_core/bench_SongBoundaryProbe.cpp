// The song-boundary search over real joins (scripts/boundary-probe.sh makes them and names them in the file
// that OC_BOUNDARY_PROBE gives: one join a line, its name, the second at which the next song begins and
// its path without extension; an ".mp3" of 128 kbit/s and an ".aac" of ADTS at 96 kbit/s beside it). The
// title is placed before and after each join as stations place it; every cut is searched in the recorder's
// 30 s window around the title and measured against the join on the file's own frames. Prints, per codec
// and title offset, the share of cuts more than 1 s and 2 s off, the cuts worse than the title by more
// than 0.5 s and the cuts that are no frame start; then the same per kind of join. Without the file it
// measures nothing.
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_SongBoundarySearch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double titleOffsets[] = { -5.0, -2.0, 0.0, 2.0, 5.0, 10.0 };

// The compressed frames of a file: where each begins and its first sample.
struct Frames
{
    std::vector<int64_t> bytes;
    std::vector<int64_t> samples;
    long sampleRate = 44100;
    // Samples the encoder and decoder put before the audio.
    int64_t delay = 0;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// MPEG-1 layer III frames, 1152 samples each.
Frames mp3Frames(const std::string& data)
{
    static const int rates[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    static const int sampleRates[] = { 44100, 48000, 32000, 0 };
    Frames frames;
    frames.delay = 576 + 529;
    size_t at = 0;
    int64_t sample = 0;
    while (at + 4 <= data.size())
    {
        const auto* h = reinterpret_cast<const unsigned char*>(data.data() + at);
        const int rate = rates[h[2] >> 4];
        const int sr = sampleRates[(h[2] >> 2) & 3];
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA || rate == 0 || sr == 0)
        {
            ++at;
            continue;
        }
        frames.sampleRate = sr;
        frames.bytes.push_back(static_cast<int64_t>(at));
        frames.samples.push_back(sample);
        sample += 1152;
        at += static_cast<size_t>(144 * rate * 1000 / sr + ((h[2] >> 1) & 1));
    }
    return frames;
}

// ADTS frames, 1024 samples each.
Frames adtsFrames(const std::string& data)
{
    static const long sampleRates[] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                        22050, 16000, 12000, 11025, 8000,  7350 };
    Frames frames;
    frames.delay = 1024;
    size_t at = 0;
    int64_t sample = 0;
    while (at + 7 <= data.size())
    {
        const auto* h = reinterpret_cast<const unsigned char*>(data.data() + at);
        const size_t length = ((h[3] & 3u) << 11) | (h[4] << 3) | (h[5] >> 5);
        const int rateIndex = (h[2] >> 2) & 15;
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0 || length < 7 || rateIndex > 12)
        {
            ++at;
            continue;
        }
        frames.sampleRate = sampleRates[rateIndex];
        frames.bytes.push_back(static_cast<int64_t>(at));
        frames.samples.push_back(sample);
        sample += 1024 * ((h[6] & 3) + 1);
        at += length;
    }
    return frames;
}

// The frame that holds the byte, and whether the byte is that frame's start.
size_t frameOfByte(const Frames& f, int64_t byte, bool& start)
{
    size_t lo = 0, hi = f.bytes.size();
    while (hi - lo > 1)
    {
        const size_t mid = (lo + hi) / 2;
        (f.bytes[mid] <= byte ? lo : hi) = mid;
    }
    start = f.bytes[lo] == byte;
    return lo;
}

double secondsOfFrame(const Frames& f, size_t k)
{
    return static_cast<double>(f.samples[k] - f.delay) / static_cast<double>(f.sampleRate);
}

size_t frameOfSecond(const Frames& f, double seconds)
{
    const auto sample = static_cast<int64_t>(seconds * static_cast<double>(f.sampleRate)) + f.delay;
    size_t k = 0;
    while (k + 1 < f.samples.size() && f.samples[k + 1] <= sample)
        ++k;
    return k;
}

struct Tally
{
    int runs = 0;
    int over1 = 0;
    int over2 = 0;
    int worse = 0;
    int insideFrame = 0;
    int failed = 0;
    void add(double error, double titleError, bool inside)
    {
        ++runs;
        over1 += std::fabs(error) > 1.0;
        over2 += std::fabs(error) > 2.0;
        worse += std::fabs(error) > std::fabs(titleError) + 0.5;
        insideFrame += inside;
    }
};

void printTally(const std::string& label, const Tally& t)
{
    const double n = t.runs > 0 ? t.runs : 1;
    std::printf("%-26s %5d %7.1f%% %7.1f%% %6d %7d %6d\n", label.c_str(), t.runs, 100.0 * t.over1 / n,
                100.0 * t.over2 / n, t.worse, t.insideFrame, t.failed);
}

void BM_SongBoundaryProbe(benchmark::State& state)
{
    const char* manifest = std::getenv("OC_BOUNDARY_PROBE");
    if (manifest == nullptr)
    {
        state.SkipWithError("OC_BOUNDARY_PROBE names no joins");
        return;
    }
    oc::Decoder::InitDecoders();
    std::FILE* csv = std::getenv("OC_BOUNDARY_PROBE_CSV") != nullptr ? std::fopen(std::getenv("OC_BOUNDARY_PROBE_CSV"), "w") : nullptr;
    std::map<std::string, Tally> byOffset, byKind;
    int gapRuns = 0, gapsFound = 0;
    for (auto _ : state)
    {
        std::ifstream lines(manifest);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::string name, path;
            double truth = 0.0;
            if (!(fields >> name >> truth >> path))
                continue;
            const std::string kind = name.substr(0, name.rfind('-'));
            const bool gap = kind == "silence1" || kind == "silence2" || kind == "noisefloor";
            const double gapLength = kind == "silence1" ? 1.0 : kind == "silence2" ? 2.0 : 1.5;
            for (const bool aac : { false, true })
            {
                const std::string file = path + (aac ? ".aac" : ".mp3");
                const std::string data = readAll(file);
                const Frames frames = aac ? adtsFrames(data) : mp3Frames(data);
                if (frames.bytes.size() < 2)
                    continue;
                const int kbps = aac ? 96 : 128;
                const auto windowBytes = static_cast<int64_t>(30000 * (kbps * 1024.0) / 1000 * 0.125);
                for (const double offset : titleOffsets)
                {
                    // The title arrives inside a frame, wherever the stream's metadata interval falls.
                    const size_t titleFrame = frameOfSecond(frames, truth + offset);
                    const int64_t titleByte = frames.bytes[titleFrame] + 37;
                    const oc::SongCutWindow window =
                        oc::songCutWindow(titleByte, windowBytes, 0, static_cast<int64_t>(data.size()));
                    oc::SongBoundaryRequest request;
                    request.start = window.start;
                    request.end = window.end;
                    request.titlePoint = window.fallback;
                    std::string failure;
                    const std::optional<int64_t> cut =
                        oc::findSongBoundary(oc::File(file), aac ? "audio/aac" : "audio/mpeg", request, failure);
                    const std::string label = std::string(aac ? "AAC " : "MP3 ") + std::to_string(static_cast<int>(offset));
                    if (!cut)
                    {
                        ++byOffset[label].failed;
                        continue;
                    }
                    bool start = false;
                    const size_t k = frameOfByte(frames, *cut, start);
                    const double error = secondsOfFrame(frames, k) - truth;
                    const double titleError = secondsOfFrame(frames, titleFrame) - truth;
                    byOffset[label].add(error, titleError, !start);
                    byKind[kind].add(error, titleError, !start);
                    if (gap && offset > -5.5 && offset < 10.5)
                    {
                        ++gapRuns;
                        gapsFound += error >= -gapLength - 0.2 && error <= 0.2;
                    }
                    if (csv != nullptr)
                        std::fprintf(csv, "%s,%s,%g,%.3f,%d,%.3f\n", name.c_str(), aac ? "aac" : "mp3", offset, error, start ? 0 : 1, titleError);
                }
            }
        }
    }
    if (csv != nullptr)
        std::fclose(csv);
    std::printf("\n%-26s %5s %8s %8s %6s %7s %6s\n", "title at (s)", "runs", ">1 s", ">2 s", "worse", "inside", "failed");
    for (const bool aac : { false, true })
        for (const double offset : titleOffsets)
        {
            const std::string label = std::string(aac ? "AAC " : "MP3 ") + std::to_string(static_cast<int>(offset));
            printTally(label, byOffset[label]);
        }
    std::printf("\n%-26s %5s %8s %8s %6s %7s %6s\n", "kind", "runs", ">1 s", ">2 s", "worse", "inside", "failed");
    for (const auto& [kind, tally] : byKind)
        printTally(kind, tally);
    std::printf("\ngaps found: %d of %d gap runs\n", gapsFound, gapRuns);
    state.counters["gaps_missed"] = gapRuns - gapsFound;
}

} // namespace

BENCHMARK(BM_SongBoundaryProbe)->Iterations(1)->Unit(benchmark::kSecond);
