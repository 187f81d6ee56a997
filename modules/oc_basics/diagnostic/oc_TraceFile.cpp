#include "oc_basics/diagnostic/oc_TraceFile.h"

#include "oc_basics/files/oc_FileHelpers.h"

#include <cstdio>

namespace oc::TraceFile
{

namespace
{
struct tm localDate(time_t seconds)
{
    struct tm local
    {
    };
    localtime_r(&seconds, &local);
    return local;
}

bool sameLocalDay(const struct tm& a, const struct tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}
} // namespace

File datedName(const File& file, time_t createdAt)
{
    const struct tm created = localDate(createdAt);
    char prefix[32];
    snprintf(prefix, sizeof(prefix), "%04d%02d%02d-", created.tm_year + 1900, created.tm_mon + 1, created.tm_mday);
    return file.getSiblingFile(prefix + file.getFileName());
}

bool moveAsideWhenFromEarlierDay(const File& file, time_t now)
{
    if (!file.existsAsFile())
        return false;
    const time_t createdAt = static_cast<time_t>(FileHelpers::creationTimeSeconds(file));
    if (sameLocalDay(localDate(createdAt), localDate(now)))
        return false;
    return file.moveFileTo(datedName(file, createdAt));
}

} // namespace oc::TraceFile
