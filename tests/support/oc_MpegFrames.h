#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oc::test
{

// The start of every whole MPEG-1 layer III frame in the bytes, walked from the first run of two valid
// headers (a file cut out of a stream may begin inside a frame); a frame the bytes cut short is left out.
std::vector<int64_t> mpegFrameStarts(const std::string& bytes);

// How many of those frames start in [from, to).
int64_t mpegFramesBetween(const std::string& bytes, int64_t from, int64_t to);

} // namespace oc::test
