#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_data/general/oc_Album.h"

#include <atomic>

namespace oc
{

// Scales a downloaded cover into the album's now-playing and playlist images, on a pool thread.
class AlbumArtResizerTask : public ThreadPoolJob
{
public:
    AlbumArtResizerTask(ReferenceCountedObjectPtr<Album> album, const File& file);

    JobStatus runJob() override;
    // True once the job has written both images.
    bool getSuccess() const { return success.load(); }

private:
    ReferenceCountedObjectPtr<Album> album;
    File file;
    std::atomic<bool> success { false };
};

} // namespace oc
