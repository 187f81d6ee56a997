/*
 * Runs the scaling of one downloaded cover as a pool job and keeps its outcome in an atomic flag,
 * which another thread can read.
 */
#include "oc_services/providers/oc_AlbumArtResizerTask.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_services/general/oc_OrvaImage.h"

#include <exception>

namespace oc
{

AlbumArtResizerTask::AlbumArtResizerTask(ReferenceCountedObjectPtr<Album> album, const File& file)
    : ThreadPoolJob("AlbumArtResizerTask"), album(std::move(album)), file(file)
{
}

ThreadPoolJob::JobStatus AlbumArtResizerTask::runJob()
{
    try
    {
        success = OrvaImage::ResizeImageForAlbumArt(file, *album, this);
    }
    catch (const std::exception& error)
    {
        // The flag stays false, and the job still ends as finished.
        CTracer::Instance()->Write(CTracer::ERROR, "%s", error.what());
    }
    return jobHasFinished;
}

} // namespace oc
