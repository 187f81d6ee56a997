#pragma once

#include "oc_basics/files/oc_FileWriter.h"

#include <cstdint>

namespace oc
{

// Writes a PCM WAVE file: the canonical 44-byte header, then the samples given to Write; Close puts the
// RIFF and data sizes into the header.
class WavWriter : public FileWriter
{
public:
    explicit WavWriter(const File& file);
    ~WavWriter() override;

    bool Open(uint16_t formatTag, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample);
    void Close() override;

private:
    using FileWriter::Open;
    int64_t riffSizePosition = -1;
    int64_t dataSizePosition = -1;

    bool writeLittleEndian(uint32_t value, int bytes);
};

} // namespace oc
