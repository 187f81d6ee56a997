/*
 * Feeds playlist bodies in PLS, M3U, XSPF, ASX and RAM form to
 * RadioPlaylist::AnalyzePlaylistStream and checks which addresses come out and how many error
 * lines are traced. The first test is driven by a table: an entry holds the URL, content type,
 * body and limit to pass in, next to the addresses and trace text expected back, and one loop puts
 * the entries through the same checks. A body that cannot be parsed must give an empty list and a
 * traced error, not an exception. The second test covers the JSON side: defaults for absent keys,
 * then reading and writing back the same text.
 */
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_RadioPlaylist.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace oc
{

namespace
{
using Addresses = std::vector<std::string>;

// Counts matches that do not overlap, because the search resumes part.size() characters past the
// last hit: in "aaaa", "aa" is found at 0 and 2, which gives 2. part must not be empty, or the
// position would not advance and the loop would not end.
size_t occurrencesOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Builds a well-formed XSPF body that is levels + 2 elements deep, since playlist and trackList
// enclose the chain of a elements. The chain is closed again before the only track. So nested(62)
// reaches 64 levels and nested(63) reaches 65, and a refusal can come only from the depth, not
// from a syntax error.
std::string nested(size_t levels)
{
    std::string body = "<playlist><trackList>";
    for (size_t i = 0; i < levels; ++i)
        body += "<a>";
    for (size_t i = 0; i < levels; ++i)
        body += "</a>";
    return body + "<track><location>http://h/deep</location></track></trackList></playlist>";
}

// Entries are filled by position, so a field that is moved or put in the middle has to be carried
// through the whole table in cases().
struct PlaylistCase
{
    const char* what;
    std::string url;
    std::string contentType;
    std::string body;
    // 0 means no limit; a positive value caps the number of addresses returned.
    size_t limit;
    Addresses expected;
    // An exact number, so 0 also asserts that a body without usable addresses was dropped
    // silently.
    size_t errorLines;
    // Part of the trace to look for; an empty string skips that check. The texts for broken XML
    // stop after the colon, which leaves the parser's own wording open.
    std::string errorText;
};

const std::string kPls = "http://h/list.pls";
const std::string kM3u = "http://h/list.m3u";
const std::string kXspf = "http://h/list.xspf";
const std::string kAsxType = "video/x-ms-asf";

// Mixes both line endings with # lines, so the carriage return and the directives have to go
// before the two addresses match.
const std::string kM3uBody = "#EXTM3U\n#EXTINF:-1,Station\nhttp://h/one\r\nhttp://h/two\n";
// Five tracks give three addresses: the one without a location is passed over, the blanks around
// the second address are trimmed and the repeated first address is kept once. With limit 2 the
// result is addresses 1 and 2, so the track without a location does not use up the limit.
const std::string kXspfTracks = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
                                "<track><title>T</title><location>http://h/1</location></track>"
                                "<track><title>no location</title></track>"
                                "<track><location> http://h/2 </location></track>"
                                "<track><location>http://h/1</location></track>"
                                "<track><location>http://h/3</location></track>"
                                "</trackList></playlist>\n";

std::vector<PlaylistCase> cases()
{
    // Two kinds of empty result are told apart. An ASX body that does not start with the asx tag,
    // even if only blanks or an XML declaration come first, gives nothing and traces nothing,
    // while broken XML, too much nesting or an unknown format traces one error. Addresses need an
    // http or https scheme, in capitals or not, and keep their spelling. In ASX the entries inside
    // a Repeat come first, and only the first ref of an entry counts.
    return {
        { "PLS header, one address twice and a title",
          kPls,
          "audio/x-scpls",
          "[playlist]\nNumberOfEntries=2\nFile1=http://h/a\nTitle1=Station\nFile2=http://h/a\nLength1=-1\n",
          0,
          { "http://h/a" },
          0,
          "" },
        { "M3U, no limit", kM3u, "", kM3uBody, 0, { "http://h/one", "http://h/two" }, 0, "" },
        { "M3U, limit 1", kM3u, "", kM3uBody, 1, { "http://h/one" }, 0, "" },
        { "M3U capitals keep their case",
          kM3u,
          "",
          "HTTP://HOST/LIVE/STREAM.MP3?KEY=ABC\n",
          0,
          { "HTTP://HOST/LIVE/STREAM.MP3?KEY=ABC" },
          0,
          "" },
        { "doubled scheme", kM3u, "", "  http://http://h/s  \n", 0, { "http://h/s" }, 0, "" },
        { "M3U https addresses kept, other schemes dropped",
          kM3u,
          "",
          "#EXTM3U\nhttps://h/s\nHTTPS://h/t\nftp://h/u\nfile:///etc/passwd\nrtsp://h/v\nhttps:/h/w\n",
          0,
          { "https://h/s", "HTTPS://h/t" },
          0,
          "" },
        { "bare https list", kM3u, "", "https://h/a\n  https://h/b  \r\n", 0, { "https://h/a", "https://h/b" }, 0, "" },
        { "XSPF https and other schemes",
          kXspf,
          "",
          "<playlist><trackList><track><location>https://h/1</location></track>"
          "<track><location>file:///etc/passwd</location></track><track><location>ftp://h/2</location></track>"
          "</trackList></playlist>",
          0,
          { "https://h/1" },
          0,
          "" },
        { "ASX https and other schemes",
          "http://h/x",
          kAsxType,
          "<asx><entry><ref href=\"https://h/1\"/></entry><entry><ref href=\"mms://h/2\"/></entry></asx>",
          0,
          { "https://h/1" },
          0,
          "" },
        { "RAM https and other schemes",
          "http://h/x.ram",
          "audio/x-pn-realaudio",
          "https://h/a\nrtsp://h/b\nfile:///etc/passwd\n",
          0,
          { "https://h/a" },
          0,
          "" },
        { "PLS entries only with web schemes, trimmed",
          kPls,
          "",
          "[playlist]\nFile1=ftp://h/s\nFile2=file:///etc/passwd\nFile3=https://h/s\nFile4=  HTTP://h/x \r\n"
          "File5=\nFile6=javascript:alert(1)\n",
          0,
          { "https://h/s", "HTTP://h/x" },
          0,
          "" },
        { "PLS limit 0 returns all",
          kPls,
          "",
          "[playlist]\nFile1=http://h/1\nFile2=http://h/2\nFile3=http://h/3\n",
          0,
          { "http://h/1", "http://h/2", "http://h/3" },
          0,
          "" },
        { "XSPF, no limit, repeats and tracks without location skipped",
          kXspf,
          "",
          kXspfTracks,
          0,
          { "http://h/1", "http://h/2", "http://h/3" },
          0,
          "" },
        { "XSPF, limit 2", kXspf, "", kXspfTracks, 2, { "http://h/1", "http://h/2" }, 0, "" },
        { "XSPF bare ampersand",
          kXspf,
          "application/xspf+xml",
          "<playlist><trackList><track><location>http://h/s?a=1&b=2&amp;c=3</location></track></trackList>"
          "</playlist>",
          0,
          { "http://h/s?a=1&b=2&c=3" },
          0,
          "" },
        { "XSPF address keeps its case",
          kXspf,
          "",
          "<PlayList><TRACKLIST><Track><Location>http://Host/Live/Stream.MP3?Key=AbC</Location></Track>"
          "</TRACKLIST></PlayList>",
          0,
          { "http://Host/Live/Stream.MP3?Key=AbC" },
          0,
          "" },
        { "XSPF broken XML",
          kXspf,
          "",
          "<playlist><trackList><track><location>http://h/s</location></track></playlist",
          0,
          {},
          1,
          "Exception parsing Xspf playlist: " },
        { "XSPF nested 100000 levels", kXspf, "", nested(100000), 0, {}, 1, "Exception parsing Xspf playlist: " },
        { "XSPF nested 64 levels in all still parses", kXspf, "", nested(62), 0, { "http://h/deep" }, 0, "" },
        { "XSPF nested 65 levels in all", kXspf, "", nested(63), 0, {}, 1, "elements nested too deeply" },
        { "ASX nested too deeply",
          "http://h/x",
          kAsxType,
          "<asx>" + nested(100) + "</asx>",
          0,
          {},
          1,
          "Exception parsing ASF playlist: " },
        { "ASX in capitals, repeat entries first, first ref only",
          "http://h/x",
          kAsxType,
          "<ASX VERSION=\"3.0\"><ENTRY><REF HREF=\"http://h/One\"/><REF HREF=\"http://h/two\"/></ENTRY>"
          "<Repeat><Entry><Ref Href=\"http://h/Rep?a=1&b=2\"/></Entry></Repeat>"
          "<ENTRY><TITLE>no ref</TITLE></ENTRY><ENTRY><REF/></ENTRY></ASX>",
          0,
          { "http://h/Rep?a=1&b=2", "http://h/One" },
          0,
          "" },
        { "ASX body not starting with <asx",
          "http://h/x",
          kAsxType,
          "<?xml version=\"1.0\"?><asx><entry><ref href=\"http://h/s\"/></entry></asx>",
          0,
          {},
          0,
          "" },
        { "ASX body after blanks",
          "http://h/x",
          kAsxType,
          "  <asx><entry><ref href=\"http://h/s\"/></entry></asx>",
          0,
          {},
          0,
          "" },
        { "ASX broken XML",
          "http://h/x",
          kAsxType,
          "<asx><entry><ref href=\"http://h/s\"></entry></asx>",
          0,
          {},
          1,
          "Exception parsing ASF playlist: " },
        { "RAM lines cleaned",
          "http://h/x.ram",
          "audio/x-pn-realaudio",
          "http://h/a\r\nrtsp://h/b\n\nhttp://h/a\n http://http://h/c\n",
          0,
          { "http://h/a", "http://h/c" },
          0,
          "" },
        { "unknown format",
          "http://h/page",
          "text/html",
          "<html><body>no list</body></html>",
          0,
          {},
          1,
          "Unknown content type text/html for stream http://h/page" },
    };
}
} // namespace

TEST(RadioPlaylistAnalyze, BodiesOfEveryFormat)
{
    for (const PlaylistCase& c : cases())
    {
        // Opened before the call and anew for each entry, so that the errors of one body do not
        // count towards the next.
        test::TraceCapture trace(CTracer::ERROR);
        const Addresses addresses = RadioPlaylist::AnalyzePlaylistStream(c.url, c.contentType, c.body, c.limit);
        EXPECT_EQ(addresses, c.expected) << c.what;
        const std::string traced = trace.text();
        EXPECT_EQ(occurrencesOf(traced, " ERROR "), c.errorLines) << c.what << "\n" << traced;
        if (!c.errorText.empty())
        {
            EXPECT_NE(traced.find(c.errorText), std::string::npos) << c.what << "\n" << traced;
        }
    }
}

TEST(RadioPlaylistJson, DefaultsRoundTripAndLargeIds)
{
    rapidjson::Document empty;
    empty.Parse("{}");
    RadioPlaylist playlist;
    // Set beforehand to show that FromJson writes the default for an absent key: the address
    // becomes empty and the radio ID goes from 3 to 0, instead of both staying as they were.
    playlist.Url("http://old");
    playlist.setRadioID(3);
    playlist.FromJson(empty);
    EXPECT_EQ(playlist.Url(), "");
    EXPECT_EQ(playlist.getRadioID(), 0);
    EXPECT_TRUE(playlist.Active());
    EXPECT_FALSE(playlist.Disabled());
    EXPECT_EQ(playlist.Bitrate(), 0);

    rapidjson::Document in;
    // The IDs are 2^33 + 1 and 2^32 + 1. Cut to 32 bits both would become 1, so the checks fail if
    // a narrower integer is used on the way in or out.
    in.Parse(R"({"id": 8589934593, "rid": 4294967297, "br": 128, "url": "http://h/l.pls", "oc": 2,
                 "ac": false, "di": true})");
    playlist.FromJson(in);
    EXPECT_EQ(playlist.RadioPlaylistID(), 8589934593LL);
    EXPECT_EQ(playlist.getRadioServerID(), 4294967297LL);
    // Made an object from the start, because a default Document is null and rapidjson adds members
    // only to objects.
    rapidjson::Document out(rapidjson::kObjectType);
    playlist.ToJson(out, out.GetAllocator());
    // rapidjson compares objects without regard to member order; the text comparison after it
    // fixes the order as well.
    EXPECT_EQ(out, in) << JsonUtils::ToString(out, false);
    EXPECT_EQ(JsonUtils::ToString(out, false),
              R"({"id":8589934593,"rid":4294967297,"br":128,"url":"http://h/l.pls","oc":2,"ac":false,"di":true})");
}

} // namespace oc
