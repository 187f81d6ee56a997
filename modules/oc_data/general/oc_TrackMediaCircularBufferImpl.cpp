/*
 * Carries a live stream through a byte ring in memory and holds reading back until enough has
 * gathered. Writer and reader share the ring under its lock: a write that reaches the threshold
 * ends buffering, reads then drain the ring, and ForceBufferRefill starts buffering again. The
 * reader passes changes of that state on to the media. Reader and writer also hold the buffer
 * object, which holds the media; the media's link back is not counted, so no reference cycle
 * forms.
 */
#include "oc_data/general/oc_TrackMediaCircularBufferImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace oc
{

ReferenceCountedObjectPtr<TrackMediaCircularBuffer> TrackMediaCircularBuffer::New(TrackMedia& media, int initialSize,
                                                                                  int maximumSize)
{
    return new TrackMediaCircularBufferImpl(media, initialSize, maximumSize);
}

TrackMediaCircularBufferImpl::TrackMediaCircularBufferImpl(TrackMedia& media, int initialSize, int maximumSize)
    : media(&media), ring(new Buffer(initialSize, maximumSize))
{
}

TrackMediaCircularBufferImpl::~TrackMediaCircularBufferImpl()
{
    media->bufferDestroyed(this);
}

ReferenceCountedObjectPtr<IFileReader> TrackMediaCircularBufferImpl::createReader()
{
    return new BufferReader(this, ring);
}

ReferenceCountedObjectPtr<IFileWriter> TrackMediaCircularBufferImpl::createWriter()
{
    return new BufferWriter(this, ring);
}

// The ring.

TrackMediaCircularBufferImpl::Buffer::Buffer(int initialSize, int maximumSize)
    : initialSize(initialSize), maximumSize(maximumSize), threshold(initialSize - 1), fifo(initialSize),
      storage(static_cast<size_t>(initialSize))
{
}

// Takes no lock itself, so the caller must hold it. The free space may wrap past the end: with
// start1 at 8 in a ring of 10, 5 bytes go in as 2 at index 8 and 3 at start2. A negative count is
// treated as 0.
int TrackMediaCircularBufferImpl::Buffer::copyIn(const unsigned char* data, int count)
{
    const int taken = std::min(std::max(count, 0), fifo.getFreeSpace());
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite(taken, start1, size1, start2, size2);
    if (size1 > 0)
        std::memcpy(storage.data() + start1, data, static_cast<size_t>(size1));
    if (size2 > 0)
        std::memcpy(storage.data() + start2, data + size1, static_cast<size_t>(size2));
    fifo.finishedWrite(size1 + size2);
    return size1 + size2;
}

int TrackMediaCircularBufferImpl::Buffer::write(const unsigned char* data, int count)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    const int taken = copyIn(data, count);
    // Falling below the threshold later does not restart buffering; that takes a refill.
    if (fifo.getNumReady() >= threshold)
        buffering = false;
    return taken;
}

// Returns 0 both while buffering and when the ring is empty, so the count alone does not tell the
// two apart.
int TrackMediaCircularBufferImpl::Buffer::read(unsigned char* data, int count)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    if (buffering)
        return 0;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(std::min(std::max(count, 0), fifo.getNumReady()), start1, size1, start2, size2);
    if (size1 > 0)
        std::memcpy(data, storage.data() + start1, static_cast<size_t>(size1));
    if (size2 > 0)
        std::memcpy(data + size1, storage.data() + start2, static_cast<size_t>(size2));
    fifo.finishedRead(size1 + size2);
    return size1 + size2;
}

void TrackMediaCircularBufferImpl::Buffer::refill()
{
    std::lock_guard<RecursiveMutex> guard(lock);
    buffering = true;
    // Doubled in 64 bits, so a large int cannot overflow before the cap. With an initial size of
    // 100 and a maximum of at least 200, the first refill takes the threshold from 99 to 198 and
    // the ring from 100 to 200.
    threshold = static_cast<int>(std::min<int64_t>(int64_t(threshold) * 2, maximumSize - 1));
    resize(static_cast<int>(std::min<int64_t>(int64_t(fifo.getTotalSize()) * 2, INT32_MAX)));
}

void TrackMediaCircularBufferImpl::Buffer::resize(int size)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    if (size < initialSize || size > maximumSize)
        return;
    // The ready bytes are copied out in reading order first, because the assign below wipes the
    // storage.
    std::vector<unsigned char> ready(static_cast<size_t>(std::min(fifo.getNumReady(), size)));
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(static_cast<int>(ready.size()), start1, size1, start2, size2);
    if (size1 > 0)
        std::memcpy(ready.data(), storage.data() + start1, static_cast<size_t>(size1));
    if (size2 > 0)
        std::memcpy(ready.data() + size1, storage.data() + start2, static_cast<size_t>(size2));
    fifo.setTotalSize(size);
    storage.assign(static_cast<size_t>(size), 0);
    // Back in without touching the buffering state: a refill keeps waiting for its new threshold.
    copyIn(ready.data(), static_cast<int>(ready.size()));
}

TrackMediaCircularBufferImpl::Buffer::Fill TrackMediaCircularBufferImpl::Buffer::getFill() const
{
    // One lock for all three values, so a threshold is never paired with the fill of another
    // moment.
    std::lock_guard<RecursiveMutex> guard(lock);
    return { buffering, threshold, fifo.getNumReady() };
}

int TrackMediaCircularBufferImpl::Buffer::getTotalSize() const
{
    std::lock_guard<RecursiveMutex> guard(lock);
    return fifo.getTotalSize();
}

// The reader.

TrackMediaCircularBufferImpl::BufferReader::BufferReader(ReferenceCountedObjectPtr<TrackMediaCircularBufferImpl> owner,
                                                         ReferenceCountedObjectPtr<Buffer> ring)
    : owner(std::move(owner)), ring(std::move(ring))
{
}

TrackMediaCircularBufferImpl::BufferReader::~BufferReader()
{
    // Dropping the hold through the media keeps a possible destruction of the buffer under the
    // media's lock, so acquireBuffer cannot pick up a dying one.
    owner->getTrackMedia().releaseBuffer(owner);
}

unsigned long TrackMediaCircularBufferImpl::BufferReader::Read(unsigned char* buffer, unsigned long size)
{
    const int count = ring->read(buffer, static_cast<int>(std::min<unsigned long>(size, INT32_MAX)));
    const Buffer::Fill fill = ring->getFill();
    // The media hears of a change of state, not of each read. A reader starts out as buffering, so
    // its first report comes once the threshold has been reached.
    if (fill.buffering == lastBuffering)
        return static_cast<unsigned long>(count);
    lastBuffering = fill.buffering;
    // With a threshold of 99, 40 ready bytes are reported as 40 while buffering but as 99 once it
    // is over; otherwise the media would take a draining ring for a buffering one.
    lastTarget = fill.threshold;
    // The media counts as buffering exactly while filled is below target.
    lastFilled = fill.buffering ? std::min(fill.ready, fill.threshold - 1) : std::max(fill.ready, fill.threshold);
    owner->getTrackMedia().raiseBufferStateChanged(lastTarget, lastFilled);
    return static_cast<unsigned long>(count);
}

// The writer.

TrackMediaCircularBufferImpl::BufferWriter::BufferWriter(ReferenceCountedObjectPtr<TrackMediaCircularBufferImpl> owner,
                                                         ReferenceCountedObjectPtr<Buffer> ring)
    : owner(std::move(owner)), ring(std::move(ring))
{
}

TrackMediaCircularBufferImpl::BufferWriter::~BufferWriter()
{
    owner->getTrackMedia().releaseBuffer(owner);
}

unsigned long TrackMediaCircularBufferImpl::BufferWriter::Write(const unsigned char* data, unsigned long size)
{
    return static_cast<unsigned long>(ring->write(data, static_cast<int>(std::min<unsigned long>(size, INT32_MAX))));
}

bool TrackMediaCircularBufferImpl::BufferWriter::Write(IFileReader& reader)
{
    unsigned char chunk[1024];
    for (;;)
    {
        const unsigned long count = reader.Read(chunk, sizeof chunk);
        if (count == 0)
            return true;
        // A full ring ends the copy; a chunk of which some bytes fit counts as written.
        if (Write(chunk, count) == 0)
            return false;
    }
}

} // namespace oc
