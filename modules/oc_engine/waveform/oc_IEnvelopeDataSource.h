#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"

#include <cstdint>

namespace oc
{

// Decodes a media file in slices on a time-slice thread and hands the envelopes of its thumbnail samples
// to the thumbnail that owns it.
class IEnvelopeDataSource : public ReferenceCountedObject, public TimeSliceClient
{
public:
    ~IEnvelopeDataSource() override = default;

    virtual int32_t getNumberOfChannels() const = 0;
    virtual double getSampleRate() const = 0;
    virtual int64_t getLengthInFrames() const = 0;
    virtual int64_t getNumFramesFinished() const = 0;
    int useTimeSlice() override = 0;
    virtual bool getFinished() const = 0;
};

} // namespace oc
