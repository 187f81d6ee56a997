#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

// The bytes at which the compressed frames of a piece of an MP3 or ADTS AAC stream begin, read from their
// headers: a header counts only where the next frames' headers follow it at the lengths it gives (a
// piece that starts inside a frame, or a damaged run, is passed over up to the next such chain). Empty for
// other content types and where no chain is found.
std::vector<int64_t> compressedFrameStarts(const std::string& contentType, const unsigned char* data, size_t size);

// The frame start nearest `byte` (the first for none before it); `byte` itself for no starts.
int64_t nearestFrameStart(const std::vector<int64_t>& starts, int64_t byte);

} // namespace oc
