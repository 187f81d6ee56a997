#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

class FileReader;

// The bytes [start, end) of a file as a stream of their own, positions counted from start. The bounds
// are clamped to the file as it is at construction; later growth is not seen. The region's bytes are
// read ahead in large blocks (a recording's bytes never change once written), so that decoders, which
// ask for a few kilobytes at a time, cost few system calls.
class SubregionReader : public CFileReader
{
public:
    static ReferenceCountedObjectPtr<SubregionReader> Create(const File& file, int64_t start, int64_t end);
    // A relative path names a file in the storage folder, as media file names are stored.
    static ReferenceCountedObjectPtr<SubregionReader> Create(const std::string& path, int64_t start, int64_t end);

    SubregionReader(const File& file, int64_t start, int64_t end);
    ~SubregionReader() override;

    bool Open() override;
    bool IsOpen() override;
    unsigned long Read(unsigned char* buffer, unsigned long size) override;
    bool EOS() override;
    int64_t Seek(int64_t position) override;
    int64_t Position() override;
    int64_t Length() override { return end - start; }
    void ForceBufferRefill() override {}
    int MinimumBufferSize() override { return 0; }
    void Close() override;

    int64_t BytesLeft();

private:
    // Fills the read-ahead block from the inner reader; false when nothing is left.
    bool refill(unsigned long left);
    unsigned long unread() const { return static_cast<unsigned long>(aheadEnd - aheadNext); }

    File file;
    int64_t start;
    int64_t end;
    ReferenceCountedObjectPtr<FileReader> inner;
    std::vector<unsigned char> ahead;
    size_t aheadNext = 0;
    size_t aheadEnd = 0;
};

} // namespace oc
