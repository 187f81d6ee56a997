#include "oc_core/audio/oc_SongBoundarySearch.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_EndpointDetection.h"
#include "oc_core/io/oc_SubregionReader.h"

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

} // namespace oc
