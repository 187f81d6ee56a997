/*
 * Serves a byte string through the CFileReader interface, with one position shared by Read, Seek
 * and EOS.
 */
#pragma once

#include "oc_basics/files/oc_IFileReader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace oc::fuzz
{

// A finished file held in memory: the decoders read a fuzz input as they read a recorded media file.
class MemoryFileReader : public CFileReader
{
public:
    explicit MemoryFileReader(std::string bytes) : bytes(std::move(bytes)) {}

    bool Open() override
    {
        open = true;
        return true;
    }
    bool IsOpen() override { return open; }
    unsigned long Read(unsigned char* buffer, unsigned long size) override
    {
        // The position never passes the end, so this subtraction can't wrap. With 10 bytes,
        // position 8 and a request for 4, it copies 2; the next read returns 0 and sets atEnd.
        const size_t count = std::min<size_t>(size, bytes.size() - position);
        if (count == 0)
        {
            atEnd = true;
            return 0;
        }
        std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        return static_cast<unsigned long>(count);
    }
    bool EOS() override { return atEnd || position >= bytes.size(); }
    int64_t Seek(int64_t target) override
    {
        // Out-of-range targets are clamped: with 10 bytes, -5 lands on 0 and 50 on 10. Clearing
        // atEnd lets reading resume, though EOS stays true at the end position.
        position = static_cast<size_t>(std::clamp<int64_t>(target, 0, static_cast<int64_t>(bytes.size())));
        atEnd = false;
        return static_cast<int64_t>(position);
    }
    int64_t Position() override { return static_cast<int64_t>(position); }
    int64_t Length() override { return static_cast<int64_t>(bytes.size()); }
    void ForceBufferRefill() override {}
    int MinimumBufferSize() override { return 0; }
    void Close() override { open = false; }

private:
    std::string bytes;
    size_t position = 0;
    bool open = false;
    bool atEnd = false;
};

} // namespace oc::fuzz
