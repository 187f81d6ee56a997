#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_Frame.h"

#include <cstdint>
#include <string>

namespace oc
{

class File;

// The table {input byte offset, first sample frame} of every compressed frame of one media file, with
// the file's length in frames, channel count and sample rate; stored beside the media as its ".sei" file.
// No lock: filled by one thread, then handed on.
class IFrameIndex : public ReferenceCountedObject
{
public:
    // An empty index: length -1 (unknown), 2 channels, 44100 Hz.
    static ReferenceCountedObjectPtr<IFrameIndex> New();

    ~IFrameIndex() override = default;

    // The entry with the greatest frame offset not above frameOffset, clamped to the first and last.
    virtual bool GetFrameByFrameOffset(int64_t frameOffset, Frame& out) const = 0;
    // The same by input offset.
    virtual bool GetFrameByInputPosition(int64_t inputPosition, Frame& out) const = 0;
    // The input offset at which decoding starts so that `frames` frames come before the frame that
    // begins exactly at inputPosition; 0 when no frame begins there.
    virtual int64_t GetPrimeOffset(int frames, int64_t inputPosition) const = 0;
    // Reads a ".sei" file into a new, empty index. A file that does not hold a well-formed index
    // (partial entries, offsets that go backwards, impossible header values) is refused: false, and the
    // index is left as it was, so the caller rebuilds it.
    virtual bool Read(const File& file) = 0;
    // True when the whole index reached the file; otherwise no file is left.
    virtual bool Write(const File& file) const = 0;
    virtual void Reserve(int count) = 0;
    // Drops the frame without notice when an entry with a greater frame offset exists.
    virtual void Append(const Frame& frame) = 0;
    virtual void Clear() = 0;
    virtual int32_t Size() const = 0;
    virtual bool Empty() const = 0;
    virtual bool IsNotEmpty() const = 0;
    virtual const Frame& Front() const = 0;
    virtual Frame& Front() = 0;
    virtual const Frame& Back() const = 0;
    virtual Frame& Back() = 0;
    virtual const Frame& operator[](int index) const = 0;
    virtual Frame& operator[](int index) = 0;
    virtual int64_t LengthInFrames() const = 0;
    virtual void LengthInFrames(int64_t length) = 0;
    virtual int32_t NumberOfChannels() const = 0;
    virtual void NumberOfChannels(int channels) = 0;
    virtual long SampleRate() const = 0;
    virtual void SampleRate(long rate) = 0;
    virtual std::string getDump() const = 0;
    // Exact match of an entry's input offset; index is the entry count when there is none.
    virtual bool GetIndexByInputPosition(int64_t inputPosition, unsigned long& index) const = 0;
    // Read, and also refuse an index that a media file of mediaSize bytes cannot have: a frame that
    // begins after its end, or at its end other than as the closing entry of a scan to the end (a ".sei"
    // left from another or an older file of that name).
    virtual bool Read(const File& file, int64_t mediaSize) = 0;
};

} // namespace oc
