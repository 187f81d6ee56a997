/*
 * Holds envelopes in append order in one vector, next to a sample peak that is set separately:
 * Append does not update it.
 */
#pragma once

#include "oc_core/audio/oc_IEnvelopeIndex.h"

#include <vector>

namespace oc
{

class EnvelopeIndexImpl : public IEnvelopeIndex
{
public:
    // Changes capacity only, so Size() stays the same; count must not be negative, as the cast
    // would make it huge.
    void Reserve(int count) override { envelopes.reserve(static_cast<size_t>(count)); }
    void Append(const Envelope& envelope) override { envelopes.push_back(envelope); }
    // The sample peak keeps its value here.
    void Clear() override { envelopes.clear(); }
    int32_t Size() const override { return static_cast<int32_t>(envelopes.size()); }
    bool Empty() const override { return envelopes.empty(); }
    bool IsNotEmpty() const override { return !envelopes.empty(); }
    // Unchecked: index must be from 0 to Size() - 1. An Append that outgrows the capacity, or
    // Clear, invalidates the returned reference.
    Envelope& operator[](int index) override { return envelopes[static_cast<size_t>(index)]; }
    const Envelope& operator[](int index) const override { return envelopes[static_cast<size_t>(index)]; }
    double SamplePeak() override { return samplePeak; }
    void SamplePeak(double peak) override { samplePeak = peak; }
    void Read(const File& file) override;
    void Write(const File& file) const override;
    ReferenceCountedObjectPtr<IEnvelopeIndex> Clone() override;
    ReferenceCountedObjectPtr<IEnvelopeIndex> Clone(unsigned long start, unsigned long count) override;

private:
    std::vector<Envelope> envelopes;
    double samplePeak = 0.0;
};

} // namespace oc
