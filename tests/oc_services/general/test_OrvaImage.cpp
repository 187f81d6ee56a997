#include "appkit/oc_ScreenScale.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_data/general/oc_Album.h"
#include "oc_services/general/oc_OrvaImage.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <filesystem>

namespace oc
{

namespace
{
juce::Image load(const File& file)
{
    return juce::ImageFileFormat::loadFrom(juce::File(file.getFullPathName()));
}

bool isRed(juce::Colour colour)
{
    return colour.getRed() > 200 && colour.getBlue() < 80;
}
} // namespace

class OrvaImageTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    const File previousStorage = SystemInfo::getStorageDirectory();
    ReferenceCountedObjectPtr<Album> album = new Album();

    void SetUp() override
    {
        SystemInfo::setStorageDirectory(File((dir / "Storage").string()));
        album->setAlbumID(42);
    }
    void TearDown() override
    {
        ScreenScale::setOverride(0);
        SystemInfo::setStorageDirectory(previousStorage);
    }

    // A blue cover with a red band of the given size at its left or top edge.
    File cover(int width, int height, const std::string& band, const std::string& name = "cover.png")
    {
        const auto path = dir / name;
        test::ffmpeg({ "-f", "lavfi", "-i", "color=blue:s=" + std::to_string(width) + "x" + std::to_string(height),
                       "-vf", "drawbox=" + band + ":color=red:t=fill", "-frames:v", "1", path.string() });
        return File(path.string());
    }
};

TEST_F(OrvaImageTest, AlbumImagesFollowTheDisplayScale)
{
    for (auto [scale, nowPlaying, playlist] : { std::tuple { 1.0, 256, 109 }, std::tuple { 2.0, 512, 218 } })
    {
        ScreenScale::setOverride(scale);
        ASSERT_TRUE(OrvaImage::ResizeImageForAlbumArt(cover(300, 300, "x=0:y=0:w=10:h=10"), *album, nullptr));
        EXPECT_EQ(load(album->getNowPlayingImagePath()).getWidth(), nowPlaying);
        EXPECT_EQ(load(album->getNowPlayingImagePath()).getHeight(), nowPlaying);
        EXPECT_EQ(load(album->getPlaylistImagePath()).getWidth(), playlist);
        EXPECT_EQ(load(album->getPlaylistImagePath()).getHeight(), playlist);
    }
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "Storage" / "albums"))
        left += entry.path().filename().string().rfind("temp_", 0) == 0;
    EXPECT_EQ(left, 0);
}

TEST_F(OrvaImageTest, WideCoversAreCentredSidewaysAndTallOnesCutFromTheTop)
{
    ScreenScale::setOverride(1.0);
    // 600 × 400 scales to 384 × 256 and is cut at x = 64: the red band of 100 source pixels is gone.
    ASSERT_TRUE(OrvaImage::ResizeImageForAlbumArt(cover(600, 400, "x=0:y=0:w=100:h=400"), *album, nullptr));
    juce::Image wide = load(album->getNowPlayingImagePath());
    EXPECT_FALSE(isRed(wide.getPixelAt(2, 128)));
    // 400 × 600 scales to 256 × 384 and keeps its top: the red band on top stays.
    ASSERT_TRUE(OrvaImage::ResizeImageForAlbumArt(cover(400, 600, "x=0:y=0:w=400:h=100", "tall.png"), *album, nullptr));
    juce::Image tall = load(album->getNowPlayingImagePath());
    EXPECT_TRUE(isRed(tall.getPixelAt(128, 2)));
    EXPECT_FALSE(isRed(tall.getPixelAt(128, 250)));
}

TEST_F(OrvaImageTest, UnreadableCoverLeavesNoAlbumImages)
{
    ScreenScale::setOverride(1.0);
    ASSERT_TRUE(OrvaImage::ResizeImageForAlbumArt(cover(256, 256, "x=0:y=0:w=10:h=10"), *album, nullptr));
    test::writeFileBytes(dir / "broken.png", "not an image");
    EXPECT_FALSE(OrvaImage::ResizeImageForAlbumArt(File((dir / "broken.png").string()), *album, nullptr));
    EXPECT_FALSE(album->getNowPlayingImagePath().exists());
    EXPECT_FALSE(album->getPlaylistImagePath().exists());
}

TEST_F(OrvaImageTest, ContentTypesAndExtensionsCompareExactly)
{
    EXPECT_TRUE(OrvaImage::IsPNG("image/png"));
    EXPECT_FALSE(OrvaImage::IsPNG("image/PNG"));
    EXPECT_FALSE(OrvaImage::IsJPEG("image/PNG"));
    EXPECT_EQ(OrvaImage::GetFileExtension("image/PNG"), ".unknown");
    EXPECT_EQ(OrvaImage::GetFileExtension("image/jpeg"), ".jpg");
    EXPECT_EQ(OrvaImage::GetContentTypeByFileExtension(".png"), "image/png");
    EXPECT_EQ(OrvaImage::GetContentTypeByFileExtension(".JPG"), "");
}

TEST_F(OrvaImageTest, DisplayScaleIsNeverBelowOne)
{
    ScreenScale::setOverride(0.5);
    EXPECT_EQ(OrvaImage::getDisplayScaleFactor(), 1.0);
    ScreenScale::setOverride(0);
    EXPECT_GE(OrvaImage::getDisplayScaleFactor(), 1.0);
}

TEST_F(OrvaImageTest, CoverOfTheExactSizeIsWrittenAsItIs)
{
    ScreenScale::setOverride(1.0);
    ASSERT_TRUE(OrvaImage::ResizeImageForAlbumArt(cover(256, 256, "x=0:y=0:w=128:h=256"), *album, nullptr));
    juce::Image image = load(album->getNowPlayingImagePath());
    EXPECT_EQ(image.getWidth(), 256);
    EXPECT_EQ(image.getHeight(), 256);
    EXPECT_TRUE(isRed(image.getPixelAt(64, 128)));
    EXPECT_FALSE(isRed(image.getPixelAt(192, 128)));
}

} // namespace oc
