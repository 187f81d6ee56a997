#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileWriter.h"

#include <cstdint>

namespace oc
{

// Appends to a plain file. Every Write reaches the file before it returns, so readers on other threads
// can follow the file while it grows; Close also forces the bytes onto the disk. A failing write or seek
// throws std::ios_base::failure to the caller.
class FileWriter : public IFileWriter
{
public:
    explicit FileWriter(const File& file);
    ~FileWriter() override;

    bool Open() override;
    unsigned long Write(const unsigned char* data, unsigned long size) override;
    bool Write(IFileReader& reader) override;
    bool Write(const void* data, unsigned long size);
    void Close() override;
    void resizeBuffer(int) override {}
    int getBufferSize() override { return copyChunkSize; }

    int64_t Seek(int64_t position);
    // -1 when the writer has failed or is not open.
    int64_t Position();

    static constexpr int copyChunkSize = 4096;
    static constexpr unsigned long readerCopyChunkSize = 64 * 1024;

protected:
    // Opens for writing; appending puts every write at the end whatever the position.
    bool openFile(bool append);
    // Writes at a position without moving the write position (used for header fields).
    void writeAt(int64_t position, const void* data, unsigned long size);
    bool hasFailed() const { return failed; }

private:
    File file;
    int descriptor = -1;
    bool failed = false;

    [[noreturn]] void fail(const char* what);
    // Writes every byte at the write position (position -1) or at the given position; throws on failure.
    void writeAll(const unsigned char* bytes, unsigned long size, int64_t position);
};

} // namespace oc
