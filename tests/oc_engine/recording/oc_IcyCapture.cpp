/*
 * Separates a captured ICY stream into its plain audio and a list of title changes. The metadata
 * interval is taken from the saved headers; the body is then walked as audio of that length, one
 * length byte and a metadata block, over and over. Title positions count audio bytes, not body
 * bytes. With an interval of 4 and a length byte of 1, a title is placed at audio byte 4 while
 * audio resumes at body byte 21.
 */
#include "oc_IcyCapture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace oc::test
{

namespace
{

int64_t metaInterval(const std::string& headers)
{
    std::istringstream lines(headers);
    std::string line;
    int64_t interval = 0;
    while (std::getline(lines, line))
    {
        std::string lower(line);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // curl -D writes the headers of every response it followed: the last one counts.
        if (lower.rfind("http/", 0) == 0)
            interval = 0;
        // The match uses the lowercased copy, and 12 is the length of "icy-metaint:". atoll skips
        // the space before the number and stops at the carriage return after it.
        if (lower.rfind("icy-metaint:", 0) == 0)
            interval = std::atoll(line.c_str() + 12);
    }
    return interval;
}

std::string streamTitle(const std::string& block)
{
    const std::string key = "StreamTitle='";
    const size_t from = block.find(key);
    if (from == std::string::npos)
        return {};
    const size_t start = from + key.size();
    // The title ends at a quote followed by a semicolon, so the apostrophe in StreamTitle='Don't
    // Stop'; stays in it. Without that ending, the rest of the block is taken.
    const size_t end = block.find("';", start);
    return block.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

IcyCapture splitIcyCapture(const std::string& headers, const std::string& body)
{
    IcyCapture capture;
    const int64_t interval = metaInterval(headers);
    if (interval <= 0)
    {
        capture.audio = body;
        return capture;
    }
    capture.audio.reserve(body.size());
    size_t at = 0;
    std::string current;
    bool first = true;
    while (at < body.size())
    {
        const size_t audio = std::min(body.size() - at, static_cast<size_t>(interval));
        capture.audio.append(body, at, audio);
        at += audio;
        if (at >= body.size())
            break;
        // The length byte counts units of 16 bytes, so 2 means 32 bytes and 0 means no metadata
        // this time. The cast keeps values from 128 up from turning negative.
        const size_t length = static_cast<unsigned char>(body[at]) * 16u;
        ++at;
        if (at + length > body.size())
            break;
        if (length > 0)
        {
            const std::string title = streamTitle(body.substr(at, length));
            // Servers may repeat the current title, so a repeat is not a change; the first block
            // counts even when its title is empty.
            if (first || title != current)
                capture.titles.push_back({ static_cast<int64_t>(capture.audio.size()), title });
            current = title;
            first = false;
        }
        at += length;
    }
    return capture;
}

std::vector<std::string> icyCaptureCommand(const std::string& url, const std::filesystem::path& body,
                                           const std::filesystem::path& headers)
{
    return { "curl", "-s", "-f", "-H", "Icy-MetaData: 1", "-D", headers.string(), "-o", body.string(), url };
}

} // namespace oc::test
