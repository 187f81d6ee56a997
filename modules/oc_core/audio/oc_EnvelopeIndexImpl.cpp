/*
 * Keeps a track's envelopes in memory and in a file that holds the sample peak as one double, then
 * the envelope records. No record count is stored, so Read goes on until a record fails.
 */
#include "oc_core/audio/oc_EnvelopeIndexImpl.h"

#include "oc_basics/files/oc_File.h"

#include <fstream>

namespace oc
{

ReferenceCountedObjectPtr<IEnvelopeIndex> IEnvelopeIndex::New()
{
    return new EnvelopeIndexImpl();
}

void EnvelopeIndexImpl::Read(const File& file)
{
    std::ifstream stream;
    File::openIFStream(file.getFullPathName(), stream, std::ios::binary);
    double peak = 0.0;
    if (!stream.is_open() || !readLittleEndianDouble(stream, peak))
        return;
    // Taken even when no record follows.
    samplePeak = peak;
    // A record counts only when all its 48 bytes were read; trailing bytes fail the stream.
    for (;;)
    {
        Envelope envelope;
        envelope.get(stream);
        if (!stream)
            break;
        // Appends, so reading into a filled index adds to its envelopes.
        envelopes.push_back(envelope);
    }
}

void EnvelopeIndexImpl::Write(const File& file) const
{
    file.deleteFile();
    std::ofstream stream;
    File::openOFStream(file.getFullPathName(), stream, std::ios::binary | std::ios::trunc);
    if (stream.good())
        writeLittleEndianDouble(stream, samplePeak);
    for (const Envelope& envelope : envelopes)
        envelope.put(stream);
    stream.close();
}

ReferenceCountedObjectPtr<IEnvelopeIndex> EnvelopeIndexImpl::Clone()
{
    return Clone(0, envelopes.size());
}

ReferenceCountedObjectPtr<IEnvelopeIndex> EnvelopeIndexImpl::Clone(unsigned long start, unsigned long count)
{
    auto* copy = new EnvelopeIndexImpl();
    // The range is not checked: start + count must not exceed the number of envelopes.
    copy->envelopes.assign(envelopes.begin() + static_cast<std::ptrdiff_t>(start),
                           envelopes.begin() + static_cast<std::ptrdiff_t>(start + count));
    // The peak is still the whole index's, even for a partial copy.
    copy->samplePeak = samplePeak;
    return copy;
}

} // namespace oc
