/*
 * Writes a WAVE header with two sizes left at 0, lets the caller append samples, and fills the
 * sizes in on closing. Open remembers where each size field lies, and Close computes the values
 * from the final write position. Samples go through the inherited Write, so the position must be
 * at the end of the data when Close is called.
 */
#include "oc_basics/files/oc_WavWriter.h"

#include <exception>

namespace oc
{

namespace
{
void littleEndian(uint32_t value, int bytes, unsigned char* out)
{
    // The lowest byte goes first: 0x1234 in 2 bytes gives 0x34, 0x12. bytes may be at most 4, the
    // size of the callers' arrays and of the value.
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}
} // namespace

WavWriter::WavWriter(const File& file) : FileWriter(file) {}

WavWriter::~WavWriter()
{
    try
    {
        // Called here, while the object is still a WavWriter, so that the sizes are filled in; the
        // base destructor then finds the file closed.
        Close();
    }
    catch (const std::exception&)
    {
        // Nothing can be reported from a destructor; the samples written so far stay in the file.
    }
}

bool WavWriter::writeLittleEndian(uint32_t value, int bytes)
{
    unsigned char out[4];
    littleEndian(value, bytes, out);
    return FileWriter::Write(out, static_cast<unsigned long>(bytes)) != 0;
}

// Not in append mode: the two size fields are written in place when the file is closed.
bool WavWriter::Open(uint16_t formatTag, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample)
{
    if (!openFile(false))
        return false;
    // The bytes of one sample for all channels: 16 bits in stereo give 16 / 8 * 2 = 4.
    const uint32_t blockAlign = bitsPerSample / 8 * channels;
    FileWriter::Write("RIFF", 4);
    // Taken before the placeholder is written, so it is the field's own offset: 4 in a new file,
    // and 40 for the data size.
    riffSizePosition = Position();
    writeLittleEndian(0, 4);
    FileWriter::Write("WAVEfmt ", 8);
    writeLittleEndian(16, 4);
    writeLittleEndian(formatTag, 2);
    writeLittleEndian(channels, 2);
    writeLittleEndian(sampleRate, 4);
    writeLittleEndian(sampleRate * bitsPerSample / 8 * channels, 4);
    writeLittleEndian(blockAlign, 2);
    writeLittleEndian(bitsPerSample, 2);
    FileWriter::Write("data", 4);
    dataSizePosition = Position();
    return writeLittleEndian(0, 4);
}

void WavWriter::Close()
{
    const int64_t end = hasFailed() ? -1 : Position();
    const int64_t riffField = riffSizePosition;
    const int64_t dataField = dataSizePosition;
    // Forgotten before anything is written, so a second Close, such as the destructor's, does not
    // touch the header again even if this one throws.
    riffSizePosition = dataSizePosition = -1;
    try
    {
        if (end >= 0 && riffField >= 0 && dataField >= 0)
        {
            unsigned char field[4];
            // Each size counts the bytes after its own field. With 1000 sample bytes the end is
            // 1044, so RIFF gets 1044 - 4 - 4 = 1036 and data gets 1044 - 40 - 4 = 1000.
            littleEndian(static_cast<uint32_t>(end - riffField - 4), 4, field);
            writeAt(riffField, field, 4);
            littleEndian(static_cast<uint32_t>(end - dataField - 4), 4, field);
            writeAt(dataField, field, 4);
        }
    }
    catch (...)
    {
        // The descriptor is released before the error goes on to the caller.
        FileWriter::Close();
        throw;
    }
    FileWriter::Close();
}

} // namespace oc
