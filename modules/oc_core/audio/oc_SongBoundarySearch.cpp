#include "oc_core/audio/oc_SongBoundarySearch.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_BoundaryFeatures.h"
#include "oc_core/audio/oc_FrameStarts.h"
#include "oc_core/audio/oc_SongJoinSearch.h"
#include "oc_core/io/oc_SubregionReader.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <vector>

namespace oc
{

namespace
{

// The first sample frame of the compressed frame that holds the window's byte; 0 before the window.
int64_t frameAtByte(const IFrameIndex& index, int64_t byte)
{
    Frame frame;
    if (byte <= 0 || !index.GetFrameByInputPosition(byte, frame))
        return 0;
    return frame.FrameOffset();
}

// The frames of the window from its first byte, read from their headers: a window that starts inside a
// frame would hand the decoder a piece it resynchronises on, with frame positions it can only guess.
std::vector<int64_t> framesOfWindow(const File& file, const std::string& contentType, int64_t start, int64_t end)
{
    // One plain read of the whole window: it is small, and read through the buffered reader it would cost
    // as much as its decode.
    std::ifstream in(file.getFullPathName(), std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(std::max<int64_t>(0, end - start)));
    if (!in.seekg(start))
        OC_THROW("Can't open the search window");
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return compressedFrameStarts(contentType, bytes.data(), static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
}

} // namespace

std::optional<int64_t> findSongBoundary(const File& file, const std::string& contentType,
                                        const SongBoundaryRequest& request, std::string& failure)
{
    try
    {
        const std::vector<int64_t> frames = framesOfWindow(file, contentType, request.start, request.end);
        const int64_t start = request.start + (frames.empty() ? 0 : frames.front());
        ReferenceCountedObjectPtr<SubregionReader> window = SubregionReader::Create(file, start, request.end);
        if (!window->Open())
            OC_THROW("Can't open the search window");
        const BoundaryFeatures features = measureBoundaryFeatures(contentType, window.get(), request.analyzeWindowMs);
        if (features.windows() == 0 || features.index == nullptr || features.index->Empty())
            OC_THROW("Nothing in the search window decodes");

        SongJoinQuery query;
        query.titleFrame = frameAtByte(*features.index, request.titlePoint - start);
        query.earliestFrame = frameAtByte(*features.index, request.earliest - start);
        query.frameWindowMs = request.frameWindowMs;
        const SongJoin join = findSongJoin(features, query);
        Frame frame;
        features.index->GetFrameByFrameOffset(join.frame, frame);
        // A frame start the headers confirm, whatever position the decoder gave its frame.
        const int64_t cut = request.start + nearestFrameStart(frames, start - request.start + frame.InputOffset());
        return std::max(cut, std::min(request.earliest, request.end));
    }
    catch (const std::exception& error)
    {
        failure = error.what();
        return std::nullopt;
    }
}

SongCutWindow songCutWindow(int64_t titlePoint, int64_t windowBytes, int64_t offsetBytes, int64_t size)
{
    const int64_t shifted = titlePoint + offsetBytes;
    const auto centre = static_cast<int64_t>(shifted + windowBytes * 0.5);
    SongCutWindow window;
    window.end = std::max<int64_t>(0, std::min(centre, size));
    window.start = std::clamp<int64_t>(centre - windowBytes, 0, window.end);
    window.fallback = std::clamp(shifted, window.start, window.end);
    return window;
}

} // namespace oc
