#pragma once

#include "oc_basics/files/oc_FileWriter.h"

namespace oc
{

class TrackMediaFileBufferImpl;

// Appends the recorder's bytes to the media's file; missing folders are created.
class TrackMediaFileBufferWriter : public FileWriter
{
public:
    explicit TrackMediaFileBufferWriter(ReferenceCountedObjectPtr<TrackMediaFileBufferImpl> buffer);
    ~TrackMediaFileBufferWriter() override;

private:
    ReferenceCountedObjectPtr<TrackMediaFileBufferImpl> buffer;
};

} // namespace oc
