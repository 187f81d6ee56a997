#include "oc_core/audio/oc_FrameIndexImpl.h"

#include "oc_basics/files/oc_File.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace oc
{

namespace
{

constexpr int64_t headerSize = 8 + 4 + 8;
constexpr int64_t noMediaSizeLimit = std::numeric_limits<int64_t>::max();

struct StoredHeader
{
    int64_t lengthInFrames = 0;
    int64_t channels = 0;
    int64_t sampleRate = 0;
};

bool readHeader(std::istream& stream, StoredHeader& header)
{
    return readLittleEndian(stream, header.lengthInFrames, 8) && readLittleEndian(stream, header.channels, 4) &&
           readLittleEndian(stream, header.sampleRate, 8);
}

bool isPlausibleHeader(const StoredHeader& header)
{
    return header.lengthInFrames >= -1 && header.channels > 0 && header.sampleRate > 0 &&
           header.sampleRate <= std::numeric_limits<long>::max();
}

// Entries of a real index begin at distinct, increasing bytes of the media and never go back in time. A
// decoder that read to the end closes its index with an entry at the end of the media: the byte after its
// last frame and the sample after its last one, which is the length. Only that last entry may lie there; a
// frame of a longer file that happens to begin where this one ends does not give the length.
bool isPlausibleEntry(const Frame& entry, const Frame* previous, int64_t mediaSize, bool closing)
{
    if (entry.InputOffset() < 0 || entry.FrameOffset() < 0 || entry.InputOffset() > mediaSize ||
        (entry.InputOffset() == mediaSize && !closing))
        return false;
    return previous == nullptr ||
           (entry.InputOffset() > previous->InputOffset() && entry.FrameOffset() >= previous->FrameOffset());
}

// The entry with the greatest key not above value (the last of equal ones), clamped to the first and the
// last entry; the entries are sorted by that key.
bool findLastNotAbove(const std::vector<Frame>& entries, int64_t value, int64_t (Frame::*key)() const, Frame& out)
{
    if (entries.empty())
        return false;
    auto after = std::upper_bound(entries.begin(), entries.end(), value,
                                  [key](int64_t v, const Frame& entry) { return v < (entry.*key)(); });
    out = after == entries.begin() ? entries.front() : *(after - 1);
    return true;
}

} // namespace

ReferenceCountedObjectPtr<IFrameIndex> IFrameIndex::New()
{
    return ReferenceCountedObjectPtr<IFrameIndex>(new FrameIndexImpl());
}

void FrameIndexImpl::Append(const Frame& frame)
{
    // Entries only ever grow in frame offset, so the last one is the greatest.
    if (!entries.empty() && entries.back().FrameOffset() > frame.FrameOffset())
        return;
    entries.push_back(frame);
}

bool FrameIndexImpl::GetFrameByFrameOffset(int64_t frameOffset, Frame& out) const
{
    return findLastNotAbove(entries, frameOffset, &Frame::FrameOffset, out);
}

bool FrameIndexImpl::GetFrameByInputPosition(int64_t inputPosition, Frame& out) const
{
    return findLastNotAbove(entries, inputPosition, &Frame::InputOffset, out);
}

bool FrameIndexImpl::GetIndexByInputPosition(int64_t inputPosition, unsigned long& index) const
{
    index = 0;
    if (entries.empty())
        return false;
    for (; index < entries.size(); ++index)
        if (entries[index].InputOffset() == inputPosition)
            return true;
    return false;
}

int64_t FrameIndexImpl::GetPrimeOffset(int frames, int64_t inputPosition) const
{
    unsigned long index = 0;
    if (!GetIndexByInputPosition(inputPosition, index))
        return 0;
    unsigned long primeIndex = 0;
    if (index != 0 && frames <= 0)
        primeIndex = index;
    else if (frames > 0 && index >= static_cast<unsigned long>(frames))
        primeIndex = index - static_cast<unsigned long>(frames);
    return entries[primeIndex].InputOffset();
}

bool FrameIndexImpl::Write(const File& file) const
{
    file.deleteFile();
    std::ofstream stream;
    File::openOFStream(file.getFullPathName(), stream, std::ios::binary | std::ios::trunc);
    if (stream.good())
        writeLittleEndian(stream, lengthInFrames, 8);
    if (stream.good())
        writeLittleEndian(stream, channels, 4);
    if (stream.good())
        writeLittleEndian(stream, sampleRate, 8);
    for (const Frame& entry : entries)
        entry.put(stream);
    // The last bytes reach the file only when it is closed: a full disk shows there.
    const bool opened = stream.is_open();
    stream.close();
    if (opened && !stream.fail())
        return true;
    // A file cut short would be taken for a shorter index.
    file.deleteFile();
    return false;
}

bool FrameIndexImpl::Read(const File& file)
{
    return readChecked(file, noMediaSizeLimit);
}

bool FrameIndexImpl::Read(const File& file, int64_t mediaSize)
{
    return readChecked(file, mediaSize);
}

bool FrameIndexImpl::readChecked(const File& file, int64_t mediaSize)
{
    const int64_t size = file.getSize();
    if (size < headerSize || (size - headerSize) % Frame::storedSize != 0)
        return false;
    std::ifstream stream;
    File::openIFStream(file.getFullPathName(), stream, std::ios::binary);
    StoredHeader header;
    if (!stream.is_open() || !readHeader(stream, header) || !isPlausibleHeader(header))
        return false;

    // Checked in full before anything is taken, so a refused file leaves the index as it was.
    std::vector<Frame> stored;
    stored.reserve(static_cast<size_t>((size - headerSize) / Frame::storedSize));
    for (int64_t remaining = size - headerSize; remaining > 0; remaining -= Frame::storedSize)
    {
        int64_t input = 0;
        int64_t frame = 0;
        if (!readLittleEndian(stream, input, 8) || !readLittleEndian(stream, frame, 8))
            return false;
        const Frame entry(input, frame);
        const bool closing = remaining == Frame::storedSize && frame == header.lengthInFrames;
        if (!isPlausibleEntry(entry, stored.empty() ? nullptr : &stored.back(), mediaSize, closing))
            return false;
        stored.push_back(entry);
    }
    entries.insert(entries.end(), stored.begin(), stored.end());
    lengthInFrames = header.lengthInFrames;
    channels = static_cast<int32_t>(header.channels);
    sampleRate = static_cast<long>(header.sampleRate);
    return true;
}

std::string FrameIndexImpl::getDump() const
{
    std::string dump;
    for (const Frame& entry : entries)
        dump += entry.getDescription() + ",\n";
    return dump;
}

} // namespace oc
