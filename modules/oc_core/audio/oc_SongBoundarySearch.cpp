#include "oc_core/audio/oc_SongBoundarySearch.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_EndpointDetection.h"
#include "oc_core/io/oc_SubregionReader.h"

#include <algorithm>
#include <exception>

namespace oc
{

std::optional<int64_t> findSongBoundary(const File& file, const std::string& contentType, int64_t start, int64_t end,
                                        int frameWindowMs, int analyzeWindowMs, std::string& failure)
{
    try
    {
        ReferenceCountedObjectPtr<SubregionReader> window = SubregionReader::Create(file, start, end);
        if (!window->Open())
            OC_THROW("Can't open the search window");
        EndpointDetection detection(frameWindowMs, analyzeWindowMs);
        detection.Init(contentType, window.get());
        detection.FindSilenceEndpoints();
        if (detection.Endpoints().empty())
            detection.FindLoudnessChangeEndpoints();
        return start + detection.EndpointByteOffset();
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
