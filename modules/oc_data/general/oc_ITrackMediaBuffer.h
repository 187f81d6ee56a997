#pragma once

#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

// What serves a track media's readers and writers: its growing file, or a ring in memory for a station
// streamed live. Every reader and writer keeps its buffer alive, so those that exist at once share it.
class ITrackMediaBuffer : public ReferenceCountedObject
{
public:
    ~ITrackMediaBuffer() override = default;
    virtual ReferenceCountedObjectPtr<IFileReader> createReader() = 0;
    virtual ReferenceCountedObjectPtr<IFileWriter> createWriter() = 0;
};

} // namespace oc
