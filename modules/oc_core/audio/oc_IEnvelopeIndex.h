#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_Envelope.h"

#include <cstdint>

namespace oc
{

class File;

// The envelopes of a track, one per thumbnail sample, with the track's sample peak; storable as a ".env"
// side file. No lock: filled by one thread, then handed on.
class IEnvelopeIndex : public ReferenceCountedObject
{
public:
    static ReferenceCountedObjectPtr<IEnvelopeIndex> New();

    ~IEnvelopeIndex() override = default;

    virtual void Reserve(int count) = 0;
    virtual void Append(const Envelope& envelope) = 0;
    virtual void Clear() = 0;
    virtual int32_t Size() const = 0;
    virtual bool Empty() const = 0;
    virtual bool IsNotEmpty() const = 0;
    // Unchecked.
    virtual Envelope& operator[](int index) = 0;
    virtual const Envelope& operator[](int index) const = 0;
    // The largest absolute sample value seen.
    virtual double SamplePeak() = 0;
    virtual void SamplePeak(double peak) = 0;
    // A missing or unreadable file leaves the index as it was; whole records are appended.
    virtual void Read(const File& file) = 0;
    // Failures are silent.
    virtual void Write(const File& file) const = 0;
    virtual ReferenceCountedObjectPtr<IEnvelopeIndex> Clone() = 0;
    // The envelopes start .. start + count - 1, which must lie inside the list.
    virtual ReferenceCountedObjectPtr<IEnvelopeIndex> Clone(unsigned long start, unsigned long count) = 0;
};

} // namespace oc
