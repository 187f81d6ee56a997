/*
 * Runs arbitrary bytes through the frame index reader by way of a file on disk, then looks up
 * frames in an accepted index and writes it out and reads it back to compare the two. A rejected
 * file has to leave the index empty.
 */
#include "oc_FuzzCheck.h"
#include "oc_FuzzInput.h"
#include "oc_FuzzTarget.h"

#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_IFrameIndex.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace
{
// The process id in the name keeps fuzz processes that run side by side from overwriting each
// other's files.
std::string frameIndexFuzzPath(const char* suffix)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/oc-fuzz-frame-index-" +
           std::to_string(getpid()) + suffix;
}
} // namespace

// Four bytes of media size (0: not known), four of a position to look up, then the ".sei" file.
OC_FUZZ_TARGET(frame_index)
{
    // Built once per process; each input then truncates and reuses the same file.
    static const std::string storedPath = frameIndexFuzzPath(".sei");
    static const std::string rewrittenPath = frameIndexFuzzPath("-again.sei");
    oc::fuzz::FuzzInput input(data, size);
    const int64_t mediaSize = input.takeUint32();
    const int64_t position = input.takeUint32();
    {
        // The inner block closes the stream, so that the bytes are on disk before Read opens the
        // file.
        std::ofstream stream(storedPath, std::ios::binary | std::ios::trunc);
        const std::string stored = input.rest();
        stream.write(stored.data(), static_cast<std::streamsize>(stored.size()));
    }
    auto index = oc::IFrameIndex::New();
    const bool read = mediaSize == 0 ? index->Read(oc::File(storedPath)) : index->Read(oc::File(storedPath), mediaSize);
    if (!read)
    {
        OC_FUZZ_CHECK(index->Empty());
        return;
    }
    oc::Frame frame;
    index->GetFrameByFrameOffset(position, frame);
    index->GetFrameByInputPosition(position, frame);
    // The remainder keeps the first argument within 0 to 63, while the position itself stays
    // unbounded.
    index->GetPrimeOffset(static_cast<int>(position % 64), position);
    unsigned long found = 0;
    index->GetIndexByInputPosition(position, found);
    // The index may equal Size(), one past the last entry.
    OC_FUZZ_CHECK(found <= static_cast<unsigned long>(index->Size()));

    // What was accepted is written back unchanged and accepted again.
    index->Write(oc::File(rewrittenPath));
    auto again = oc::IFrameIndex::New();
    OC_FUZZ_CHECK(again->Read(oc::File(rewrittenPath)));
    OC_FUZZ_CHECK(again->Size() == index->Size());
    OC_FUZZ_CHECK(again->LengthInFrames() == index->LengthInFrames());
    for (int i = 0; i < index->Size(); ++i)
        OC_FUZZ_CHECK((*again)[i].InputOffset() == (*index)[i].InputOffset() &&
                      (*again)[i].FrameOffset() == (*index)[i].FrameOffset());
}
