/*
 * Gathers what Read() delivers into a vector, a stream or a string, one stack chunk at a time,
 * until it returns 0. The string versions collect the bytes first and convert once, so a UTF-8
 * character split between two chunks stays whole.
 */
#include "oc_basics/files/oc_IFileReader.h"

#include "oc_basics/string/oc_StringUtils.h"

namespace oc
{

namespace
{
std::string readerTextOf(const std::vector<unsigned char>& bytes)
{
    return StringUtils::FromData(bytes.data(), bytes.size(), "utf-8");
}
} // namespace

void CFileReader::ReadToEnd(std::vector<unsigned char>& bytes)
{
    unsigned char chunk[chunkSize];
    while (const unsigned long got = Read(chunk, chunkSize))
        bytes.insert(bytes.end(), chunk, chunk + got);
}

void CFileReader::ReadToEnd(std::ostream& stream)
{
    unsigned char chunk[chunkSize];
    while (const unsigned long got = Read(chunk, chunkSize))
        stream.write(reinterpret_cast<const char*>(chunk), static_cast<std::streamsize>(got));
}

std::string CFileReader::ReadString()
{
    std::vector<unsigned char> bytes;
    ReadToEnd(bytes);
    return readerTextOf(bytes);
}

std::string CFileReader::ReadString(int minimumBytes)
{
    std::vector<unsigned char> bytes;
    unsigned char chunk[chunkSize];
    // With a minimum of 0 or less, one successful read is enough. Whole chunks are kept, so the
    // result may exceed the minimum.
    while (bytes.size() < static_cast<size_t>(std::max(minimumBytes, 0)) || bytes.empty())
    {
        const unsigned long got = Read(chunk, chunkSize);
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return readerTextOf(bytes);
}

} // namespace oc
