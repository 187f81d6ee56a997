#pragma once

// Audio of the test stations as plain samples: their items are 44.1 kHz 16-bit stereo WAV files, and a
// capture or an item is looked at as mono float samples at that rate.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace oc::test
{

constexpr int stationRate = 44100;

// The media decoded by ffmpeg to mono floats at the station's rate (the scratch file is removed); one of
// the station's own WAV files is read as it is.
std::vector<float> decodeMono(const std::filesystem::path& media, const std::filesystem::path& scratch);

// A whole file as bytes, read in one go (the captures and their decoded audio are tens of megabytes).
std::string fileBytes(const std::filesystem::path& path);

// Runs the jobs (each making its own files) side by side, a few at a time, and rethrows the first failure.
void runSideBySide(const std::vector<std::function<void()>>& jobs);

// The mean of each run of factor values.
std::vector<float> decimated(const std::vector<float>& values, size_t factor);

// A number with three decimals, for ffmpeg's and liquidsoap's arguments.
std::string decimal(double value);

// The length of a WAV file made by ffmpeg (16-bit stereo, the data after a header of any size).
double wavSeconds(const std::filesystem::path& wav);

} // namespace oc::test
