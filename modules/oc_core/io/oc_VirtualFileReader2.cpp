/*
 * Serves a file that may still be growing and separates "nothing yet" from "nothing more", which
 * both reach the caller as a read of 0 bytes; EOS tells them apart. Open comes before Read. Reads
 * are held back while buffering is set, until enough bytes lie ahead or writing has finished, and
 * ForceBufferRefill sets it again with a larger minimum.
 */
#include "oc_core/io/oc_VirtualFileReader2.h"

#include "oc_basics/files/oc_FileReader.h"

namespace oc
{

ReferenceCountedObjectPtr<VirtualFileReader2> VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia> media)
{
    // Both values are fetched before the pointer is moved: inside the call, the move could be
    // evaluated first and leave media null.
    const File file = media->getFile();
    const bool finished = media->getWritingHasFinished();
    return ReferenceCountedObjectPtr<VirtualFileReader2>(new VirtualFileReader2(std::move(media), file, finished));
}

ReferenceCountedObjectPtr<VirtualFileReader2> VirtualFileReader2::Create(const File& file, bool writingHasFinished)
{
    return ReferenceCountedObjectPtr<VirtualFileReader2>(new VirtualFileReader2(nullptr, file, writingHasFinished));
}

VirtualFileReader2::VirtualFileReader2(ReferenceCountedObjectPtr<ITrackMedia> media, const File& file,
                                       bool writingHasFinished)
    : media(std::move(media)), file(file), writingHasFinished(writingHasFinished), buffering(!writingHasFinished)
{
}

VirtualFileReader2::~VirtualFileReader2()
{
    inner = nullptr;
    media = nullptr;
}

bool VirtualFileReader2::Open()
{
    inner = FileReader::Create(file);
    if (!inner->IsOpen())
    {
        // Nothing will ever arrive: end at once rather than wait.
        buffering = false;
        // Set directly, without a report to the media; a later end notice then finds the flag set
        // and does nothing.
        writingHasFinished = true;
        endOfStream = true;
    }
    return inner->IsOpen();
}

bool VirtualFileReader2::IsOpen()
{
    return inner != nullptr && inner->IsOpen();
}

bool VirtualFileReader2::updateBufferState()
{
    const int64_t available = inner->Length() - inner->Position();
    const bool below = available < minimumBuffer;
    // A changed fill is reported even when the state stays the same. With 20000 bytes ahead and a
    // minimum of 32768 the reader goes on buffering; at exactly 32768 it stops.
    if (below != buffering || available != lastReportedFill)
    {
        buffering = below;
        lastReportedFill = available;
        if (media != nullptr)
            media->raiseBufferStateChanged(minimumBuffer, available);
    }
    return buffering;
}

unsigned long VirtualFileReader2::Read(unsigned char* buffer, unsigned long size)
{
    if (endOfStream || inner == nullptr)
        return 0;
    // The finished test lets the tail of a file through when it is shorter than the minimum, which
    // would otherwise be held back for good.
    if (buffering && updateBufferState() && !finishedWriting())
        return 0;
    const unsigned long count = inner->Read(buffer, size);
    if (count == 0 && finishedWriting())
        endOfStream = true;
    return count;
}

// The notice may be queued on the very thread that waits here for bytes (a decoder that blocks until data
// arrives): the media itself is asked too, so the reader never waits for a notice it is holding up.
bool VirtualFileReader2::finishedWriting()
{
    if (writingHasFinished)
        return true;
    if (media == nullptr || !media->getWritingHasFinished())
        return false;
    markWritingFinished();
    return true;
}

void VirtualFileReader2::markWritingFinished()
{
    // The exchange lets only the first caller pass, so the notice and the reading thread cannot
    // both report the end.
    if (writingHasFinished.exchange(true))
        return;
    buffering = false;
    lastReportedFill = minimumBuffer.load();
    media->raiseBufferStateChanged(minimumBuffer, minimumBuffer);
}

int64_t VirtualFileReader2::Seek(int64_t position)
{
    endOfStream = false;
    return inner == nullptr ? 0 : inner->Seek(position);
}

int64_t VirtualFileReader2::Position()
{
    return IsOpen() ? inner->Position() : 0;
}

int64_t VirtualFileReader2::Length()
{
    return inner == nullptr ? 0 : inner->Length();
}

void VirtualFileReader2::ForceBufferRefill()
{
    if (buffering || writingHasFinished)
        return;
    const int64_t doubled = minimumBuffer * 2;
    // The minimum goes from 32768 to 65536 and on to 524288; the next doubling reaches the maximum
    // and gives 1048575, where it stays.
    minimumBuffer = doubled < maximumBuffer ? doubled : maximumBuffer - 1;
    buffering = true;
}

void VirtualFileReader2::onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> endedMedia, int64_t, int64_t,
                                                int64_t, bool finished)
{
    // The null test also covers a reader made without media, where two null pointers would compare
    // equal and the report would go through a null pointer.
    if (endedMedia == nullptr || endedMedia.get() != media.get() || !finished)
        return;
    markWritingFinished();
}

void VirtualFileReader2::Close()
{
    inner = nullptr;
}

} // namespace oc
