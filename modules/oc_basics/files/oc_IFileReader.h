#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace oc
{

// A byte source with a position. Readers of media files must cope with files that grow while they
// are read: the length is asked afresh, and the end of the stream is not the end of the data.
class IFileReader : public ReferenceCountedObject
{
public:
    ~IFileReader() override = default;
    virtual bool Open() = 0;
    virtual bool IsOpen() = 0;
    // The number of bytes read; 0 at the end or on failure.
    virtual unsigned long Read(unsigned char* buffer, unsigned long size) = 0;
    virtual bool EOS() = 0;
    virtual int64_t Seek(int64_t position) = 0;
    virtual int64_t Position() = 0;
    virtual int64_t Length() = 0;
    virtual void ReadToEnd(std::vector<unsigned char>& bytes) = 0;
    virtual void ReadToEnd(std::ostream& stream) = 0;
    virtual std::string ReadString() = 0;
    virtual std::string ReadString(int minimumBytes) = 0;
    virtual void ForceBufferRefill() = 0;
    virtual int MinimumBufferSize() = 0;
    virtual void Close() = 0;
};

// The whole-content operations of every reader, built on its Read.
class CFileReader : public IFileReader
{
public:
    void ReadToEnd(std::vector<unsigned char>& bytes) override;
    void ReadToEnd(std::ostream& stream) override;
    // The bytes as UTF-8 when they are valid UTF-8, else as Latin-1.
    std::string ReadString() override;
    // Reads in whole chunks until at least minimumBytes arrived or the data ends.
    std::string ReadString(int minimumBytes) override;

    static constexpr unsigned long chunkSize = 2048;
};

} // namespace oc
