/*
 * Builds trace lines in a caller's fixed buffer: a time, thread and level prefix, the message,
 * then CR LF. User info is stripped from addresses after formatting, and a message that had to be
 * cut first loses an address left incomplete at its end.
 */
#include "oc_basics/diagnostic/oc_TraceLine.h"

#include "oc_basics/time/oc_Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace oc::TraceLine
{

namespace
{
size_t formatPrefix(char* buffer, int level)
{
    const Time now = Time::getCurrentTime();
    const long threadId = static_cast<long>(pthread_self());
    char threadText[32];
    snprintf(threadText, sizeof(threadText), "%ld", threadId);
    const int written = snprintf(buffer, bufferSize, "%02d:%02d:%02d:%03d [%s] %s ", now.getHours(), now.getMinutes(),
                                 now.getSeconds(), now.getMilliseconds(), threadText, levelName(level));
    return written > 0 ? static_cast<size_t>(written) : 0;
}

bool endsAuthority(char c)
{
    return c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
}
// A line cut inside an address's "user:password@host" would keep the password without its "@": an address
// whose authority runs to the cut loses it.
size_t withoutCutAuthority(char* text, size_t length)
{
    // The value length means that no "://" was found, as a match starts at length - 3 at the
    // latest.
    size_t lastScheme = length;
    for (size_t i = 0; i + 3 <= length; ++i)
        if (memcmp(text + i, "://", 3) == 0)
            lastScheme = i;
    if (lastScheme == length)
        return length;
    const size_t authorityStart = lastScheme + 3;
    // An authority that ends before the cut is complete, so removeUserInfo can deal with it.
    for (size_t i = authorityStart; i < length; ++i)
        if (endsAuthority(text[i]))
            return length;
    return authorityStart;
}
} // namespace

const char* levelName(int level)
{
    static const char* const names[] = { "NONE", "ERROR", "WARNING", "STANDARD", "INFO", "DEBUG", "DETAIL" };
    return level >= 0 && level < 7 ? names[level] : "";
}

size_t format(char* buffer, int level, const char* messageFormat, va_list args)
{
    const size_t prefix = formatPrefix(buffer, level);
    // At most bufferSize - prefix - 4 message characters, so the line with CR LF stays within bufferSize - 2.
    const size_t room = bufferSize - prefix - 4;
    // The extra byte is for the terminator, which CR then overwrites. A 40-byte prefix leaves room
    // for 8148 characters, and the line ends at 40 + 8148 + 2 = 8190 at most.
    const int written = vsnprintf(buffer + prefix, room + 1, messageFormat, args);
    size_t length = prefix + (written < 0 ? 0 : std::min(static_cast<size_t>(written), room));
    // vsnprintf returns the full length the message needed, so a value above room means it was
    // cut.
    if (written > 0 && static_cast<size_t>(written) > room)
        length = prefix + withoutCutAuthority(buffer + prefix, length - prefix);
    length = prefix + removeUserInfo(buffer + prefix, length - prefix);
    buffer[length++] = '\r';
    buffer[length++] = '\n';
    buffer[length] = '\0';
    return length;
}

size_t removeUserInfo(char* text, size_t length)
{
    size_t searchFrom = 0;
    for (;;)
    {
        const char* found = static_cast<const char*>(memmem(text + searchFrom, length - searchFrom, "://", 3));
        if (found == nullptr)
            return length;
        const size_t authorityStart = static_cast<size_t>(found - text) + 3;
        size_t authorityEnd = authorityStart;
        // The last "@" counts, since a password may contain one itself.
        size_t lastAt = length;
        while (authorityEnd < length && !endsAuthority(text[authorityEnd]))
        {
            if (text[authorityEnd] == '@')
                lastAt = authorityEnd;
            ++authorityEnd;
        }
        if (lastAt != length)
        {
            const size_t cut = lastAt + 1 - authorityStart;
            memmove(text + authorityStart, text + lastAt + 1, length - lastAt - 1);
            length -= cut;
        }
        // Going on right behind "://" guarantees progress and still finds an address nested in the
        // rest of this one.
        searchFrom = authorityStart;
    }
}

} // namespace oc::TraceLine
