#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace oc::TraceLine
{

constexpr size_t bufferSize = 8192;

// "NONE" ... "DETAIL"; "" for a value outside the levels.
const char* levelName(int level);

// Formats one complete trace line into a buffer of bufferSize bytes: "hh:mm:ss:mmm [thread] LEVEL "
// then the message (cut to fit) and CR LF. Returns the line's length (at most bufferSize - 2).
size_t format(char* buffer, int level, const char* messageFormat, va_list args);

// Drops the user-info part ("user:password@") of every address in the text, in place; returns the new length.
size_t removeUserInfo(char* text, size_t length);

} // namespace oc::TraceLine
