/*
 * Pins down how FeedFormat maps content types to feed formats, and formats to file extensions and
 * display names. The lookup from text is exact, and whatever it does not know becomes Unknown
 * instead of an error.
 */
#include "oc_core/io/oc_FeedFormat.h"

#include <gtest/gtest.h>

namespace oc
{

TEST(FeedFormat, ClassifiesEveryListedContentType)
{
    struct Case
    {
        const char* contentType;
        FeedFormat::FeedFormatType type;
    };
    const Case cases[] = {
        { "audio/mpeg", FeedFormat::MP3 },        { "audio/x-mpeg", FeedFormat::MP3 },
        { "audio/mp3", FeedFormat::MP3 },         { "audio/x-mp3", FeedFormat::MP3 },
        { "audio/mpeg3", FeedFormat::MP3 },       { "audio/x-mpeg3", FeedFormat::MP3 },
        { "audio/mpg", FeedFormat::MP3 },         { "audio/x-mpg", FeedFormat::MP3 },
        { "audio/x-mpegaudio", FeedFormat::MP3 }, { "audio/aacp", FeedFormat::AAC },
        { "audio/aac", FeedFormat::AAC },         { "application/ogg", FeedFormat::Ogg },
        { "audio/ogg", FeedFormat::Ogg },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        // The predicates are checked against the same expected type, so exactly one of the three
        // format checks may hold for a listed type. IsAudio is narrower than its name: it is false
        // for Ogg.
        EXPECT_EQ(FeedFormat::GetType(c.contentType), c.type);
        EXPECT_EQ(FeedFormat::IsMpeg(c.contentType), c.type == FeedFormat::MP3);
        EXPECT_EQ(FeedFormat::IsAAC(c.contentType), c.type == FeedFormat::AAC);
        EXPECT_EQ(FeedFormat::IsOgg(c.contentType), c.type == FeedFormat::Ogg);
        EXPECT_EQ(FeedFormat::IsAudio(c.contentType), c.type != FeedFormat::Ogg);
    }
}

// Case, parameters and surrounding white space all count. A caller that holds "audio/mpeg;
// charset=utf-8" gets Unknown unless it strips the parameter first.
TEST(FeedFormat, MatchesOnlyExactly)
{
    for (const char* contentType : { "Audio/MPEG", "audio/mpeg; charset=utf-8", " audio/mpeg", "audio/mpeg ",
                                     "audio/aac+", "", "text/html", "audio/aacp\n" })
    {
        SCOPED_TRACE(contentType);
        EXPECT_EQ(FeedFormat::GetType(contentType), FeedFormat::Unknown);
        EXPECT_FALSE(FeedFormat::IsAudio(contentType));
    }
}

TEST(FeedFormat, ExtensionsAndNames)
{
    EXPECT_EQ(FeedFormat::GetFileExtension(FeedFormat::Unknown), ".unknown");
    EXPECT_EQ(FeedFormat::GetFileExtension(FeedFormat::MP3), ".mp3");
    EXPECT_EQ(FeedFormat::GetFileExtension(FeedFormat::AAC), ".aac");
    EXPECT_EQ(FeedFormat::GetFileExtension(FeedFormat::Ogg), ".ogg");
    EXPECT_EQ(FeedFormat::GetName(FeedFormat::Unknown), "Unknown");
    EXPECT_EQ(FeedFormat::GetName(FeedFormat::MP3), "MP3");
    EXPECT_EQ(FeedFormat::GetName(FeedFormat::AAC), "AAC");
    EXPECT_EQ(FeedFormat::GetName(FeedFormat::Ogg), "Ogg");
    // Numbers that stand for none of the formats above must still get the Unknown answers, so both
    // functions need a fallback for them.
    EXPECT_EQ(FeedFormat::GetName(static_cast<FeedFormat::FeedFormatType>(7)), "Unknown");
    EXPECT_EQ(FeedFormat::GetFileExtension(static_cast<FeedFormat::FeedFormatType>(-1)), ".unknown");
}

} // namespace oc
