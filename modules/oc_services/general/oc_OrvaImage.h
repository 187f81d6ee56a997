#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace juce
{
class Image;
}

namespace oc
{

class Album;
class File;
class ThreadPoolJob;

// An image (address, description, content type, size, bytes) and the program's image rules: content
// types and extensions, the album image sizes and the scaling of covers into the album's files.
class OrvaImage
{
public:
    const std::string& Url() const { return url; }
    void Url(const std::string& text) { url = text; }
    const std::string& Description() const { return description; }
    void Description(const std::string& text) { description = text; }
    const std::string& MimeType() const { return mimeType; }
    void MimeType(const std::string& text) { mimeType = text; }
    int32_t Width() const { return width; }
    void Width(int32_t value) { width = value; }
    int32_t Height() const { return height; }
    void Height(int32_t value) { height = value; }
    const std::vector<char>& Data() const { return data; }
    void Data(const std::vector<char>& bytes) { data = bytes; }

    // Sizes in points; images are written at these times the display scale factor.
    static int NowPlayingDimension() { return 256; }
    static int PlaylistDimension() { return 109; }
    static int SlideshowLandscapeWidth() { return 1024; }
    static int SlideshowLandscapeHeight() { return 768; }
    static int SlideshowPortraitWidth() { return 768; }
    static int SlideshowPortraitHeight() { return 640; }
    static int SlideshowThumbnailDimension() { return 128; }
    static int ThumbCount() { return 18; }

    static bool IsPNG(const std::string& type) { return type == "image/png"; }
    static bool IsJPEG(const std::string& type) { return type == "image/jpeg"; }
    static std::string GetFileExtension(const std::string& type);
    static std::string GetContentTypeByFileExtension(const std::string& extension);
    static double getDisplayScaleFactor();
    // A cover as downloaded or an album image as written, decoded only when its header shows it is no larger
    // than maximumDecodedSide a side (and the file no larger than a downloaded picture may be); else invalid.
    static juce::Image LoadAlbumPicture(const File& file);
    static constexpr int maximumDecodedSide = 6000;

    // True when both album images were written; otherwise neither is left. job may be null.
    static bool ResizeImageForAlbumArt(const File& image, const Album& album, ThreadPoolJob* job);
    static bool ResizeImageForArtistArt(const File& image, const Album& album, ThreadPoolJob* job);

private:
    std::string url;
    std::string description;
    std::string mimeType;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<char> data;
};

} // namespace oc
