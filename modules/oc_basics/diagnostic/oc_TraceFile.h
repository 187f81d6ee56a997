#pragma once

#include "oc_basics/files/oc_File.h"

#include <ctime>

namespace oc::TraceFile
{

// The name a trace file created at that time moves to: "<yyyymmdd>-<name>" (local date) beside it.
File datedName(const File& file, time_t createdAt);

// Moves a trace file created on a local day before the day of `now` to its dated name.
// True when it was moved.
bool moveAsideWhenFromEarlierDay(const File& file, time_t now);

} // namespace oc::TraceFile
