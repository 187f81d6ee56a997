/*
 * Turns a downloaded cover or artist picture into the two JPEG files an album keeps of it, and
 * maps between picture content types and file extensions. Both public resize methods go through
 * resizePair, which loads the source once and passes it to ResizeImage for each target.
 * ResizeImage scales, cuts, writes a temporary file and renames it over the target. A failed step,
 * or a job asked to exit before the second picture is begun, ends with both targets deleted.
 */
#include "oc_services/general/oc_OrvaImage.h"

#include "appkit/oc_ScreenScale.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_data/general/oc_Album.h"
#include "oc_services/general/oc_ImageHeader.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace oc
{

namespace
{
// Without a job there is nothing to cancel, so the work runs to its end.
bool shouldExit(ThreadPoolJob* job)
{
    return job != nullptr && job->shouldExit();
}

std::string temporaryName()
{
    // One generator per thread, since std::mt19937 may not be shared between threads without a
    // lock.
    static thread_local std::mt19937 random { std::random_device {}() };
    char text[16];
    // Padded to eight hex digits: the number 42 gives temp_0000002a.jpg.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
    return std::string("temp_") + text + ".jpg";
}

// Deletes the target along with the temporary file, so an older picture at that path does not
// survive a failure. The constant false lets callers log, clean up and return in one statement.
bool fail(const char* format, const File& target, const File& temporary)
{
    const std::string path = target.getFullPathName();
    CTracer::Instance()->Write(CTracer::ERROR, format, path.c_str());
    target.deleteFile();
    temporary.deleteFile();
    return false;
}

// Scales to cover width × height points at the display scale, cut from the top and centred sideways,
// and writes a JPEG that replaces the target in one step.
bool ResizeImage(const juce::Image& image, const File& target, int width, int height, float quality)
{
    const double scale = OrvaImage::getDisplayScaleFactor();
    // Rounded up to whole pixels: 109 points at a scale of 1.5 are 163.5 and become 164.
    const int tw = static_cast<int>(std::ceil(scale * width));
    const int th = static_cast<int>(std::ceil(scale * height));
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    int sw = iw;
    int sh = ih;
    int x = 0;
    if (iw != tw || ih != th)
    {
        const double byWidth = static_cast<double>(tw) / iw;
        const double byHeight = static_cast<double>(th) / ih;
        // The larger factor makes both sides reach the target. For 1000 × 800 into 512 × 512 the
        // factors are 0.512 and 0.64; 0.64 gives 640 × 512 and x = 64. An 800 × 1000 picture
        // becomes 512 × 640, x stays 0 and the lower 128 rows are cut off.
        const double m = std::max(byWidth, byHeight);
        sw = static_cast<int>(std::lround(iw * m));
        sh = static_cast<int>(std::lround(ih * m));
        if (byHeight > byWidth)
            x = static_cast<int>(std::abs(tw - sw) * 0.5);
    }

    File folder = target.getParentDirectory();
    folder.createDirectory();
    // Placed in the target's own folder so that the rename stays within one file system.
    const File temporary = folder.getChildFile(temporaryName());
    // juce::FileOutputStream continues at the end of an existing file, so a leftover of this name
    // has to go first.
    temporary.deleteFile();

    juce::Image scaled = (sw == iw && sh == ih) ? image : image.rescaled(sw, sh, juce::Graphics::highResamplingQuality);
    if (!scaled.isValid())
        return fail("Could not rescale image", target, temporary);
    juce::Image cut = scaled.getClippedImage(juce::Rectangle<int>(x, 0, tw, th));
    // getClippedImage trims the rectangle to the image, so a scaled picture that came out too
    // small shows up here as a wrong size.
    if (!cut.isValid() || cut.getWidth() != tw || cut.getHeight() != th)
        return fail("Could not clip image", target, temporary);
    {
        juce::FileOutputStream stream(juce::File(temporary.getFullPathName()), 32768);
        if (!stream.openedOk())
            return fail("Could not open image at %s", target, temporary);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(quality);
        if (!jpeg.writeImageToStream(cut, stream))
            return fail("Could not write image to %s", target, temporary);
        // Bytes still in the buffer may fail only when written out, so the status is read after
        // the flush. The enclosing block then closes the file before it is renamed.
        stream.flush();
        if (stream.getStatus().failed())
            return fail("Could not write image to %s", target, temporary);
    }
    // rename() replaces the target in one step: it is never missing while another thread reads it.
    if (std::rename(temporary.getFullPathName().c_str(), target.getFullPathName().c_str()) != 0)
        return fail("Could not write image to %s", target, temporary);
    return true;
}

bool resizePair(const File& file, ThreadPoolJob* job, const File& first, int w1, int h1, float q1, const File& second,
                int w2, int h2, float q2, int minimumSize)
{
    const juce::Image image = OrvaImage::LoadAlbumPicture(file);
    // The && chain stops at the first failure. Both sides must exceed minimumSize: with 50, a side
    // of 50 pixels is refused and 51 is accepted.
    const bool written = image.isValid() && image.getWidth() > minimumSize && image.getHeight() > minimumSize &&
                         !shouldExit(job) && ResizeImage(image, first, w1, h1, q1) && !shouldExit(job) &&
                         ResizeImage(image, second, w2, h2, q2);
    // ResizeImage removes only its own target, so a first picture already written is removed here
    // when the second fails or the job exits in between.
    if (!written)
    {
        first.deleteFile();
        second.deleteFile();
    }
    return written;
}
} // namespace

std::string OrvaImage::GetFileExtension(const std::string& type)
{
    return IsJPEG(type) ? ".jpg" : IsPNG(type) ? ".png" : ".unknown";
}

std::string OrvaImage::GetContentTypeByFileExtension(const std::string& extension)
{
    // Compared exactly: ".jpeg" or ".JPG" gives an empty text.
    return extension == ".jpg" ? "image/jpeg" : extension == ".png" ? "image/png" : "";
}

juce::Image OrvaImage::LoadAlbumPicture(const File& file)
{
    // The path goes through fromUTF8 because a juce::String made directly from a char pointer
    // expects plain ASCII.
    return ImageHeader::loadWithin(juce::File(juce::String::fromUTF8(file.getFullPathName().c_str())),
                                   { maximumDecodedSide, static_cast<juce::int64>(TransferLimits::imageBytes) });
}

double OrvaImage::getDisplayScaleFactor()
{
    return ScreenScale::getDisplayScaleFactor();
}

// At a display scale of 2 the files are 512 and 218 pixels a side. The minimum of 0 accepts a
// source of any size.
bool OrvaImage::ResizeImageForAlbumArt(const File& image, const Album& album, ThreadPoolJob* job)
{
    return resizePair(image, job, album.getNowPlayingImagePath(), NowPlayingDimension(), NowPlayingDimension(), 0.6f,
                      album.getPlaylistImagePath(), PlaylistDimension(), PlaylistDimension(), 0.3f, 0);
}

// The minimum of 50 turns down tiny sources, which would otherwise be enlarged to 1024 × 768
// points.
bool OrvaImage::ResizeImageForArtistArt(const File& image, const Album& album, ThreadPoolJob* job)
{
    return resizePair(image, job, album.getSlideshowLandscapeImagePath(), SlideshowLandscapeWidth(),
                      SlideshowLandscapeHeight(), 0.6f, album.getSlideshowPortraitImagePath(),
                      SlideshowPortraitWidth(), SlideshowPortraitHeight(), 0.6f, 50);
}

} // namespace oc
