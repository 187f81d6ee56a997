#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"

namespace oc
{

// Reads a plain file. The length is taken from the open file at every call, so a file that another
// writer extends can be followed: after the end-of-stream flag is set, Read still delivers new bytes.
class FileReader : public CFileReader
{
public:
    explicit FileReader(const File& file);
    ~FileReader() override;

    // A reader on which Open() has been called; callers test IsOpen().
    static ReferenceCountedObjectPtr<FileReader> Create(const File& file);

    bool Open() override;
    bool IsOpen() override;
    unsigned long Read(unsigned char* buffer, unsigned long size) override;
    bool EOS() override { return endOfStream; }
    int64_t Seek(int64_t position) override;
    int64_t Position() override { return position; }
    int64_t Length() override;
    void ForceBufferRefill() override {}
    int MinimumBufferSize() override { return 0; }
    void Close() override;

private:
    File file;
    int descriptor = -1;
    int64_t position = 0;
    bool endOfStream = false;
};

} // namespace oc
