#pragma once

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/io/oc_VirtualFileReader2.h"

namespace oc
{

class TrackMediaFileBufferImpl;

// The playback reader of a recorded media: a growing-file reader that listens to its media to learn when
// writing has finished. The notices arrive on a queue of its own, drained before every read, so the reader
// needs no thread and sees the end on the thread that reads.
class TrackMediaFileBufferReader : public VirtualFileReader2
{
public:
    explicit TrackMediaFileBufferReader(ReferenceCountedObjectPtr<TrackMediaFileBufferImpl> buffer);
    ~TrackMediaFileBufferReader() override;

    unsigned long Read(unsigned char* buffer, unsigned long size) override;

private:
    ReferenceCountedObjectPtr<TrackMediaFileBufferImpl> buffer;
    ManualCallQueue notices { "TrackMediaFileBufferReader" };
};

} // namespace oc
