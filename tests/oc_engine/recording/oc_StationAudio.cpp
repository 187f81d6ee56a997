/*
 * Loads test audio as mono float samples and offers small helpers for working on it. WAV files are
 * parsed directly by walking their chunks, while other media goes through ffmpeg into a scratch
 * file that is read back and removed. The WAV paths assume 16-bit stereo at the station's rate and
 * don't check the format chunk. Jobs run in batches of threads, so those that decode at the same
 * time need different scratch paths.
 */
#include "oc_StationAudio.h"

#include "support/oc_Fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace oc::test
{

std::string fileBytes(const std::filesystem::path& path)
{
    // Opened at the end so that tellg gives the size. A file that can't be opened gives an empty
    // string, which wavMono then reports as having no audio.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

namespace
{

// The audio of a station's own WAV file (16-bit stereo), read directly: a run reads dozens of them.
std::vector<float> wavMono(const std::filesystem::path& wav)
{
    const std::string bytes = fileBytes(wav);
    // The chunks start after the 12 bytes of the RIFF header; each has a four-byte id and a
    // four-byte size before its data.
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        uint32_t size = 0;
        std::copy_n(bytes.data() + at + 4, 4, reinterpret_cast<char*>(&size));
        if (bytes.compare(at, 4, "data") == 0)
        {
            // The size in the header is capped by the bytes really there, so a file cut short
            // gives the frames it holds. A frame is 4 bytes, two for each channel.
            const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 4;
            std::vector<float> samples(frames);
            const char* data = bytes.data() + at + 8;
            for (size_t i = 0; i < frames; ++i)
            {
                int16_t left = 0, right = 0;
                std::copy_n(data + 4 * i, 2, reinterpret_cast<char*>(&left));
                std::copy_n(data + 4 * i + 2, 2, reinterpret_cast<char*>(&right));
                // Averages the channels and scales to -1..1 in one division: 16384 on both sides
                // gives 32768 / 65536 = 0.5.
                samples[i] = static_cast<float>((left + right) / 65536.0);
            }
            return samples;
        }
        // Chunks are padded to an even length, so one with 5 data bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error("no audio in " + wav.string());
}

} // namespace

std::vector<float> decodeMono(const std::filesystem::path& media, const std::filesystem::path& scratch)
{
    if (media.extension() == ".wav")
        return wavMono(media);
    ffmpeg({ "-i", media.string(), "-f", "f32le", "-ac", "1", "-ar", std::to_string(stationRate), scratch.string() });
    std::ifstream in(scratch, std::ios::binary | std::ios::ate);
    std::vector<float> samples(in ? static_cast<size_t>(in.tellg()) / sizeof(float) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    in.close();
    // Removed after the stream is closed, since Windows refuses to delete a file that is open.
    std::filesystem::remove(scratch);
    return samples;
}

void runSideBySide(const std::vector<std::function<void()>>& jobs)
{
    // hardware_concurrency may return 0 when the number is unknown, and the minimum of two covers
    // that; 16 threads give batches of 8.
    const size_t width = std::max(2u, std::thread::hardware_concurrency() / 2);
    std::exception_ptr failure;
    for (size_t from = 0; from < jobs.size(); from += width)
    {
        std::vector<std::future<void>> running;
        for (size_t i = from; i < std::min(jobs.size(), from + width); ++i)
            running.push_back(std::async(std::launch::async, jobs[i]));
        // Each job of the batch is waited for even after one has failed, and later batches still
        // run. The first failure in job order is kept and rethrown at the end.
        for (auto& job : running)
            try
            {
                job.get();
            }
            catch (...)
            {
                if (!failure)
                    failure = std::current_exception();
            }
    }
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<float> decimated(const std::vector<float>& values, size_t factor)
{
    // Values left over after the last full run are dropped: 103 values with a factor of 5 give 20
    // means.
    std::vector<float> out(values.size() / factor);
    for (size_t i = 0; i < out.size(); ++i)
    {
        double sum = 0.0;
        for (size_t k = 0; k < factor; ++k)
            sum += values[i * factor + k];
        out[i] = static_cast<float>(sum / static_cast<double>(factor));
    }
    return out;
}

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

double wavSeconds(const std::filesystem::path& wav)
{
    std::ifstream in(wav, std::ios::binary);
    char header[12];
    in.read(header, 12);
    while (in)
    {
        char id[4];
        uint32_t size = 0;
        in.read(id, 4);
        in.read(reinterpret_cast<char*>(&size), 4);
        // One second is 44100 frames of 4 bytes, or 176400 bytes, so a data size of 1764000 gives
        // 10 s. The size comes from the chunk header; the samples are not read.
        if (in && std::string(id, 4) == "data")
            return static_cast<double>(size) / (stationRate * 4.0);
        in.seekg(size, std::ios::cur);
    }
    throw std::runtime_error("no audio in " + wav.string());
}

} // namespace oc::test
