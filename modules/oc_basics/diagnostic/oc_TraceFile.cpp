/*
 * Sets aside a trace file left from another local day by renaming it after the day it was created.
 */
#include "oc_basics/diagnostic/oc_TraceFile.h"

#include <cstdio>

namespace oc::TraceFile
{

namespace
{
bool sameLocalDay(Time a, Time b)
{
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth() && a.getDayOfMonth() == b.getDayOfMonth();
}
} // namespace

File datedName(const File& file, Time createdAt)
{
    char prefix[32];
    // Months count from zero here, so March, 2, prints as 03.
    snprintf(prefix, sizeof(prefix), "%04d%02d%02d-", createdAt.getYear(), createdAt.getMonth() + 1,
             createdAt.getDayOfMonth());
    return file.getSiblingFile(prefix + file.getFileName());
}

bool moveAsideWhenFromEarlierDay(const File& file, Time now)
{
    // A missing file is no error: there is nothing to move.
    if (!file.existsAsFile())
        return false;
    const Time createdAt = file.getCreationTime();
    if (sameLocalDay(createdAt, now))
        return false;
    return file.moveFileTo(datedName(file, createdAt));
}

} // namespace oc::TraceFile
