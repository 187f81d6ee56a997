/*
 * Writes and reads envelopes as little-endian doubles, passing each value through a 64-bit integer
 * so that the file does not depend on the machine's byte order.
 */
#include "oc_core/audio/oc_Envelope.h"

#include "oc_core/audio/oc_Frame.h"

#include <cstdint>
#include <cstring>

namespace oc
{

void writeLittleEndianDouble(std::ostream& stream, double value)
{
    int64_t bits = 0;
    // Copies the bit pattern; a numeric conversion would lose the fraction.
    std::memcpy(&bits, &value, sizeof bits);
    writeLittleEndian(stream, bits, 8);
}

bool readLittleEndianDouble(std::istream& stream, double& value)
{
    int64_t bits = 0;
    if (!readLittleEndian(stream, bits, 8))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

void Envelope::get(std::istream& stream)
{
    // Values gather here first, so a record that breaks off leaves peak and trough untouched.
    double values[2 * bandCount];
    for (double& value : values)
        if (!readLittleEndianDouble(stream, value))
            return;
    for (int band = 0; band < bandCount; ++band)
    {
        peak[band] = values[2 * band];
        trough[band] = values[2 * band + 1];
    }
}

void Envelope::put(std::ostream& stream) const
{
    if (!stream.good())
        return;
    for (int band = 0; band < bandCount; ++band)
    {
        writeLittleEndianDouble(stream, peak[band]);
        writeLittleEndianDouble(stream, trough[band]);
    }
}

} // namespace oc
