/*
 * Checks how PlaylistFormat recognises playlists from three inputs: an address, a content type and
 * the first bytes of a body. Most tests leave the other inputs empty or neutral, such as
 * "text/plain", so that a single input decides the result. GetType is tested on content types
 * alone, while the Is... functions accept a match from any of the three. The last test covers the
 * way back, from a format to its file extension.
 */
#include "oc_core/io/oc_PlaylistFormat.h"

#include <gtest/gtest.h>

namespace oc
{

TEST(PlaylistFormat, ContentTypesNameTheirFormat)
{
    struct Case
    {
        const char* contentType;
        PlaylistFormat::PlaylistFormatType type;
    };
    // The last four rows mark the limits of the match: it is case-sensitive and takes the whole
    // string, so "Audio/X-Scpls" and a type followed by "; charset=utf-8" are both Unknown.
    const Case cases[] = {
        { "audio/mpegurl", PlaylistFormat::M3U },
        { "audio/mpeg-url", PlaylistFormat::M3U },
        { "audio/x-mpegurl", PlaylistFormat::M3U },
        { "audio/x-mpequrl", PlaylistFormat::M3U },
        { "audio/x-scpls", PlaylistFormat::PLS },
        { "audio/scpls", PlaylistFormat::PLS },
        { "application/pls", PlaylistFormat::PLS },
        { "audio/x-shoutcast-stream", PlaylistFormat::PLS },
        { "application/xspf+xml", PlaylistFormat::XSPF },
        { "video/x-ms-asf", PlaylistFormat::ASX },
        { "video/x-ms-asx", PlaylistFormat::ASX },
        { "audio/x-pn-realaudio", PlaylistFormat::RAM },
        { "audio/mpeg", PlaylistFormat::Unknown },
        { "Audio/X-Scpls", PlaylistFormat::Unknown },
        { "audio/x-scpls; charset=utf-8", PlaylistFormat::Unknown },
        { "", PlaylistFormat::Unknown },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(PlaylistFormat::GetType(c.contentType), c.type);
        // With address and body empty, only the content type can make this a playlist, so the
        // answer has to agree with GetType.
        EXPECT_EQ(PlaylistFormat::IsPlaylist("", c.contentType, ""), c.type != PlaylistFormat::Unknown);
    }
}

TEST(PlaylistFormat, AddressesEndingInAnExtension)
{
    // Unlike content types, extensions match in any case.
    EXPECT_TRUE(PlaylistFormat::IsM3u("http://h/list.M3U", "", ""));
    EXPECT_TRUE(PlaylistFormat::IsPls("http://h/list.pls", "", ""));
    EXPECT_TRUE(PlaylistFormat::IsXspf("http://h/list.xspf", "", ""));
    EXPECT_TRUE(PlaylistFormat::IsAsf("http://h/list.asx", "", ""));
    EXPECT_TRUE(PlaylistFormat::IsRamPls("http://h/list.ram", "", "anything"));
    // ".m3u8" is not taken for ".m3u", and neither the type nor the body offers another match.
    EXPECT_FALSE(PlaylistFormat::IsPlaylist("http://h/list.m3u8", "text/plain", "hello"));
    // The extension must end the address; a query string after it prevents the match.
    EXPECT_FALSE(PlaylistFormat::IsPls("http://h/list.pls?x=1", "", ""));
}

TEST(PlaylistFormat, M3uAndPlsAcceptEachOthersHeader)
{
    // The third body is the bare header in mixed case, with no line break or entry after it, and
    // is still enough for both formats.
    for (const char* body : { "[playlist]\nFile1=http://a/\n", "#EXTM3U\nhttp://a/\n", "[Playlist]" })
    {
        SCOPED_TRACE(body);
        EXPECT_TRUE(PlaylistFormat::IsM3u("", "text/plain", body));
        EXPECT_TRUE(PlaylistFormat::IsPls("", "text/plain", body));
    }
}

TEST(PlaylistFormat, BodyOfAddressLinesIsM3u)
{
    struct Case
    {
        const char* body;
        bool m3u;
    };
    // Blank lines, surrounding spaces, a carriage return and a "File1=" prefix are tolerated, but
    // one other line among those looked at rejects the body, and so does a body without any
    // address.
    const Case cases[] = {
        { "http://a.example/stream\nhttp://b.example/stream\n", true },
        { "http://a.example/stream\nhttp://b.example/stream\nplain text\n", false },
        { "  HTTP://a.example/x  \r\n\r\nFile1=http://b.example/y\n", true },
        { "https://a.example/stream\n", true },
        { "HTTPS://a.example/stream\nhttp://b.example/stream\n", true },
        { "File1=https://a.example/\n", true },
        { "ftp://a.example/stream\n", false },
        { "httpsx://a.example/stream\n", false },
        { "file without equals http://a/\n", false },
        { "", false },
        { "\n\n\n", false },
        // Only the first five lines are looked at.
        { "http://1/\nhttp://2/\nhttp://3/\nhttp://4/\nhttp://5/\nnot an address\n", true },
        { "http://1/\nhttp://2/\nhttp://3/\nhttp://4/\nnot an address\nhttp://6/\n", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(PlaylistFormat::IsM3u("http://h/stream", "text/plain", c.body), c.m3u);
    }
}

TEST(PlaylistFormat, XspfBodyMustEndWithTheClosingTag)
{
    const std::string xspf = "<?xml version=\"1.0\"?><playlist><trackList/></playlist>";
    EXPECT_TRUE(PlaylistFormat::IsXspf("", "text/xml", xspf));
    // One line break after the closing tag defeats the body check; the next two lines show that
    // the extension or the content type still decides without it.
    EXPECT_FALSE(PlaylistFormat::IsXspf("", "text/xml", xspf + "\n"));
    EXPECT_TRUE(PlaylistFormat::IsXspf("http://h/a.xspf", "text/xml", xspf + "\n"));
    EXPECT_TRUE(PlaylistFormat::IsXspf("", "application/xspf+xml", xspf + "\n"));
}

TEST(PlaylistFormat, AsxBodyStartsWithItsTag)
{
    EXPECT_TRUE(PlaylistFormat::IsAsf("", "text/xml", "<ASX version=\"3.0\"><entry/></ASX>"));
    // The tag may be in either case, but a single space before it is enough to fail.
    EXPECT_FALSE(PlaylistFormat::IsAsf("", "text/xml", " <asx version=\"3.0\"></asx>"));
}

TEST(PlaylistFormat, FileExtensions)
{
    EXPECT_EQ(PlaylistFormat::GetFileExtension(PlaylistFormat::M3U), ".m3u");
    EXPECT_EQ(PlaylistFormat::GetFileExtension(PlaylistFormat::PLS), ".pls");
    EXPECT_EQ(PlaylistFormat::GetFileExtension(PlaylistFormat::ASX), ".asx");
    EXPECT_EQ(PlaylistFormat::GetFileExtension(PlaylistFormat::RAM), ".ram");
    EXPECT_EQ(PlaylistFormat::GetFileExtension(PlaylistFormat::XSPF), ".xspf");
    EXPECT_EQ(PlaylistFormat::GetFileExtension(PlaylistFormat::Unknown), ".unknown");
}

} // namespace oc
