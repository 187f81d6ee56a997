#pragma once

#include "oc_basics/containers/oc_AbstractFifo.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackMediaCircularBuffer.h"

#include <cstdint>
#include <vector>

namespace oc
{

class TrackMediaCircularBufferImpl : public TrackMediaCircularBuffer
{
public:
    // The shared ring. A full ring drops what does not fit rather than overwrite unread bytes or block.
    class Buffer : public ReferenceCountedObject
    {
    public:
        Buffer(int initialSize, int maximumSize);

        // The number of bytes taken; reaching the threshold ends buffering.
        int write(const unsigned char* data, int count);
        // Nothing while buffering.
        int read(unsigned char* data, int count);
        // After the player ran dry: buffer again up to a doubled threshold in a doubled ring (both capped).
        void refill();
        // Keeps every ready byte; sizes outside initial and maximum size are ignored.
        void resize(int size);

        struct Fill
        {
            bool buffering;
            int threshold;
            int ready;
        };
        Fill getFill() const;
        int getTotalSize() const;

    private:
        int copyIn(const unsigned char* data, int count);

        const int initialSize;
        const int maximumSize;
        int threshold;
        AbstractFifo fifo;
        std::vector<unsigned char> storage;
        bool buffering = true;
        mutable RecursiveMutex lock;
    };

    class BufferReader : public CFileReader, public ITrackMedia::Listener
    {
    public:
        BufferReader(ReferenceCountedObjectPtr<TrackMediaCircularBufferImpl> owner,
                     ReferenceCountedObjectPtr<Buffer> ring);
        ~BufferReader() override;

        bool Open() override { return true; }
        bool IsOpen() override { return true; }
        // Reports each change of buffering to the media.
        unsigned long Read(unsigned char* buffer, unsigned long size) override;
        // A live stream has no end.
        bool EOS() override { return false; }
        int64_t Seek(int64_t position) override { return position; }
        int64_t Position() override { return 0; }
        int64_t Length() override { return 0; }
        void ForceBufferRefill() override { ring->refill(); }
        int MinimumBufferSize() override { return 0; }
        void Close() override {}

    private:
        ReferenceCountedObjectPtr<TrackMediaCircularBufferImpl> owner;
        ReferenceCountedObjectPtr<Buffer> ring;
        int lastTarget = 0;
        int lastFilled = 0;
        bool lastBuffering = true;
    };

    class BufferWriter : public IFileWriter
    {
    public:
        BufferWriter(ReferenceCountedObjectPtr<TrackMediaCircularBufferImpl> owner,
                     ReferenceCountedObjectPtr<Buffer> ring);
        ~BufferWriter() override;

        bool Open() override { return true; }
        unsigned long Write(const unsigned char* data, unsigned long size) override;
        // Copies in chunks of 1024 bytes; true when the reader was drained.
        bool Write(IFileReader& reader) override;
        void Close() override {}
        void resizeBuffer(int size) override { ring->resize(size); }
        int getBufferSize() override { return ring->getTotalSize(); }

    private:
        ReferenceCountedObjectPtr<TrackMediaCircularBufferImpl> owner;
        ReferenceCountedObjectPtr<Buffer> ring;
    };

    TrackMediaCircularBufferImpl(TrackMedia& media, int initialSize, int maximumSize);
    ~TrackMediaCircularBufferImpl() override;

    ReferenceCountedObjectPtr<IFileReader> createReader() override;
    ReferenceCountedObjectPtr<IFileWriter> createWriter() override;
    TrackMedia& getTrackMedia() const { return *media; }

private:
    // Counted, so that a reader that outlives every other holder still reports to a live media.
    ReferenceCountedObjectPtr<TrackMedia> media;
    ReferenceCountedObjectPtr<Buffer> ring;
};

} // namespace oc
