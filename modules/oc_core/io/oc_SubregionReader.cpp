#include "oc_core/io/oc_SubregionReader.h"

#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/info/oc_SystemInfo.h"

#include <algorithm>

namespace oc
{

ReferenceCountedObjectPtr<SubregionReader> SubregionReader::Create(const File& file, int64_t start, int64_t end)
{
    return ReferenceCountedObjectPtr<SubregionReader>(new SubregionReader(file, start, end));
}

ReferenceCountedObjectPtr<SubregionReader> SubregionReader::Create(const std::string& path, int64_t start, int64_t end)
{
    const File file = File::isAbsolutePath(path) ? File(path) : SystemInfo::getStorageDirectory().getChildFile(path);
    return Create(file, start, end);
}

SubregionReader::SubregionReader(const File& file, int64_t regionStart, int64_t regionEnd) : file(file)
{
    const int64_t size = std::max<int64_t>(file.getSize(), 0);
    start = std::min(std::max<int64_t>(regionStart, 0), size);
    end = std::min(std::max(regionEnd, start), size);
}

SubregionReader::~SubregionReader() = default;

bool SubregionReader::Open()
{
    inner = FileReader::Create(file);
    aheadNext = aheadEnd = 0;
    if (inner->IsOpen())
        inner->Seek(start);
    return inner->IsOpen();
}

bool SubregionReader::IsOpen()
{
    return inner != nullptr && inner->IsOpen();
}

namespace
{
constexpr unsigned long subregionReadAheadBytes = 64 * 1024;
}

unsigned long SubregionReader::Read(unsigned char* buffer, unsigned long size)
{
    if (inner == nullptr)
        return 0;
    unsigned long done = 0;
    for (;;)
    {
        const unsigned long taken = std::min(size - done, unread());
        std::copy_n(ahead.data() + aheadNext, taken, buffer + done);
        aheadNext += taken;
        done += taken;
        if (size > 0 && done == size)
            return done;
        const auto left = static_cast<unsigned long>(std::max<int64_t>(0, end - inner->Position()));
        // The end flag is raised by the read after the last bytes, as without reading ahead.
        if (done > 0 && left == 0)
            return done;
        // At the region's end the inner reader is still asked (for nothing), so that it raises its end flag.
        if (left == 0 || size == 0 || size - done >= subregionReadAheadBytes)
            return done + inner->Read(buffer + done, std::min(size - done, left));
        if (!refill(left))
            return done;
    }
}

bool SubregionReader::refill(unsigned long left)
{
    ahead.resize(subregionReadAheadBytes);
    aheadNext = 0;
    aheadEnd = inner->Read(ahead.data(), std::min(subregionReadAheadBytes, left));
    return aheadEnd > 0;
}

bool SubregionReader::EOS()
{
    return inner == nullptr || inner->EOS();
}

int64_t SubregionReader::Seek(int64_t position)
{
    if (inner == nullptr)
        return 0;
    aheadNext = aheadEnd = 0;
    // Positions are the region's own, in and out, and never leave it.
    // Clamped before the start is added, so that no requested position can overflow.
    return inner->Seek(start + std::clamp<int64_t>(position, 0, end - start)) - start;
}

int64_t SubregionReader::Position()
{
    return IsOpen() ? inner->Position() - start - static_cast<int64_t>(unread()) : 0;
}

int64_t SubregionReader::BytesLeft()
{
    return inner == nullptr ? 0 : std::max<int64_t>(0, end - inner->Position() + static_cast<int64_t>(unread()));
}

void SubregionReader::Close()
{
    inner = nullptr;
    aheadNext = aheadEnd = 0;
}

} // namespace oc
