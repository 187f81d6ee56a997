#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace oc
{

// One compressed frame of a media file: the byte at which it begins and the first sample frame decoded
// from it. Ordered and compared by frame offset only.
class Frame
{
public:
    static constexpr int storedSize = 16;

    Frame() = default;
    Frame(int64_t inputOffset, int64_t frameOffset) : inputOffset(inputOffset), frameOffset(frameOffset) {}

    int64_t InputOffset() const { return inputOffset; }
    void InputOffset(int64_t offset) { inputOffset = offset; }
    int64_t FrameOffset() const { return frameOffset; }
    void FrameOffset(int64_t offset) { frameOffset = offset; }

    std::string getDescription() const;

    bool operator==(const Frame& other) const { return frameOffset == other.frameOffset; }
    bool operator<(const Frame& other) const { return frameOffset < other.frameOffset; }

    // The 16 stored bytes, little-endian: input offset, then frame offset. get takes them only when the
    // read succeeded; put writes only to a good stream.
    void get(std::istream& stream);
    void put(std::ostream& stream) const;

private:
    int64_t inputOffset = 0;
    int64_t frameOffset = 0;
};

// Little-endian signed integers of the side files.
void writeLittleEndian(std::ostream& stream, int64_t value, int bytes);
bool readLittleEndian(std::istream& stream, int64_t& value, int bytes);

} // namespace oc
