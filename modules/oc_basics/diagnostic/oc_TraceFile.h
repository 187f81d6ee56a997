#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/time/oc_Time.h"

namespace oc::TraceFile
{

// The name a trace file created at that time moves to: "<yyyymmdd>-<name>" (local date) beside it.
File datedName(const File& file, Time createdAt);

// Moves a trace file created on a local day other than the day of `now` to its dated name.
// True when it was moved.
bool moveAsideWhenFromEarlierDay(const File& file, Time now);

} // namespace oc::TraceFile
