#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

class IFileReader;

// A byte sink.
class IFileWriter : public ReferenceCountedObject
{
public:
    ~IFileWriter() override = default;
    virtual bool Open() = 0;
    // The number of bytes written; 0 on a reported failure.
    virtual unsigned long Write(const unsigned char* data, unsigned long size) = 0;
    // Copies the reader's remaining bytes; false when a write failed.
    virtual bool Write(IFileReader& reader) = 0;
    virtual void Close() = 0;
    virtual void resizeBuffer(int size) = 0;
    virtual int getBufferSize() = 0;
};

} // namespace oc
