/*
 * Probes URLs on a loopback server and checks whether OCHttpAnalyzer takes the reply for audio, a
 * playlist or neither. The content type decides first. For a type that settles nothing the length
 * matters: a body that goes beyond 16384 bytes is no playlist, and it passes for MP3 only if its
 * type was absent or generic. Each probe sets the URL, executes and then reads the results, from
 * which createStream builds the description of the stream.
 */
#include "oc_core/io/oc_OCHttpAnalyzer.h"

#include "oc_core/io/oc_FeedFormat.h"
#include "oc_core/io/oc_PlaylistFormat.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

namespace oc
{

namespace
{
// Members are destroyed in reverse order, so the analyzer goes before the trace capture and the
// server it talked to. The trace is captured from before the first probe, at error level.
class OCHttpAnalyzerTest : public ::testing::Test
{
protected:
    // Runs a probe of the server's path; the analyzer stays for the checks.
    OCHttpAnalyzer& probe(const std::string& path)
    {
        analyzer.setUrl(server.url(path));
        analyzer.execute();
        return analyzer;
    }

    // A plain HTTP reply without a content type whose body runs on for ever.
    void routeUntypedStream(const std::string& path)
    {
        server.route(path,
                     [](const test::ServerRequest&, test::ServerReply& out)
                     {
                         out.sendStatusLine("HTTP/1.0 200 OK");
                         out.sendHeader("icy-br", " 96 ");
                         out.endHeaders();
                         std::string chunk(4096, '\xff');
                         // The loop ends only when a write fails, so the probe itself has to stop
                         // reading and drop the connection.
                         while (out.write(chunk))
                         {
                         }
                     });
    }

    test::LoopbackServer server;
    test::TraceCapture trace { CTracer::ERROR };
    OCHttpAnalyzer analyzer;
};
} // namespace

TEST_F(OCHttpAnalyzerTest, IcyStreamIsAudioWithItsHeaders)
{
    test::IcyStream stream;
    stream.contentType = "audio/aacp";
    stream.headers = { { "icy-name", "Loopback Radio" },
                       { "icy-br", "128" },
                       { "icy-genre", "Jazz" },
                       { "icy-url", "http://radio.example/" } };
    server.icyStream("/radio/", stream);

    probe("/radio/");
    EXPECT_TRUE(analyzer.wasConnected());
    EXPECT_TRUE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
    EXPECT_EQ(analyzer.getResponseCode(), 200);

    StreamDescription result = analyzer.createStream();
    // The description loses the trailing slash, while the request counted below still went to
    // "/radio/" as given.
    EXPECT_EQ(result.Url(), server.url("/radio"));
    EXPECT_EQ(result.IcyName(), "Loopback Radio");
    EXPECT_EQ(result.IcyGenre(), "Jazz");
    EXPECT_EQ(result.IcyUrl(), "http://radio.example/");
    EXPECT_EQ(result.Bitrate(), 128);
    EXPECT_EQ(result.Format(), FeedFormat::AAC);

    // One request has to be enough: the stream is described from the reply to the probe, without a
    // second connection.
    ASSERT_EQ(server.requestCount("/radio/"), 1u);
    test::ServerRequest request = server.requests().back();
    EXPECT_EQ(request.header("icy-metadata"), "1");
    EXPECT_EQ(request.header("user-agent"), "WinampMPEG/5.58");
}

TEST_F(OCHttpAnalyzerTest, StreamWithoutContentTypeIsTakenAsMp3)
{
    routeUntypedStream("/untyped");
    probe("/untyped");
    EXPECT_TRUE(analyzer.wasConnected());
    EXPECT_TRUE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
    EXPECT_EQ(analyzer.getResponseContentType(), "audio/mpeg");
    // The probe has to read past the limit before it can tell an endless stream from a short
    // document.
    EXPECT_GT(analyzer.getResponse().size(), 16384u);

    StreamDescription result = analyzer.createStream();
    EXPECT_EQ(result.Format(), FeedFormat::MP3);
    // The header's value was sent as " 96 ", so the spaces around the number must not spoil it.
    // The body has no frames to take a rate from.
    EXPECT_EQ(result.Bitrate(), 96);
    EXPECT_EQ(result.IcyName(), "");

    std::string traced = trace.text();
    EXPECT_NE(traced.find("Read more than 16384 bytes from stream with content type '', is this an unsupported "
                          "audio stream?"),
              std::string::npos)
        << traced;
    EXPECT_NE(traced.find("No specific content type received, assuming an audio/mpeg stream."), std::string::npos);
}

TEST_F(OCHttpAnalyzerTest, OctetStreamIsTakenAsMp3)
{
    // With 20000 bytes the body exceeds the 16384 that are buffered, so it counts as a stream
    // although it does end.
    server.reply("/octets", 200, "application/octet-stream", std::string(20000, '\x01'));
    probe("/octets");
    EXPECT_TRUE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
    EXPECT_EQ(analyzer.createStream().Format(), FeedFormat::MP3);
}

TEST_F(OCHttpAnalyzerTest, LongBodyOfAnotherTypeIsNeitherAudioNorPlaylist)
{
    // As long as the octet-stream body above, but with a type that says what it is, so MP3 is not
    // assumed.
    server.reply("/page", 200, "text/html", std::string(20000, 'x'));
    probe("/page");
    EXPECT_TRUE(analyzer.wasConnected());
    EXPECT_FALSE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
    EXPECT_EQ(analyzer.getResponseContentType(), "text/html");
    std::string traced = trace.text();
    EXPECT_NE(traced.find("content type 'text/html'"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("assuming an audio/mpeg stream"), std::string::npos);
}

TEST_F(OCHttpAnalyzerTest, PlaylistRepliesAreKept)
{
    struct Case
    {
        const char* path;
        const char* contentType;
        std::string body;
        PlaylistFormat::PlaylistFormatType format;
    };
    const Case cases[] = {
        { "/a.pls", "audio/x-scpls", "[playlist]\nFile1=http://127.0.0.1/1\nNumberOfEntries=1\n", PlaylistFormat::PLS },
        { "/b", "audio/x-mpegurl", "#EXTM3U\nhttp://127.0.0.1/1\n", PlaylistFormat::M3U },
        { "/c", "application/xspf+xml", "<playlist><trackList/></playlist>", PlaylistFormat::XSPF },
        { "/d", "video/x-ms-asf", "<asx version=\"3.0\"><entry><ref href=\"http://127.0.0.1/\"/></entry></asx>",
          PlaylistFormat::ASX },
        // Exactly the most that is buffered.
        { "/e", "text/plain", "http://127.0.0.1/1\n" + std::string(16384 - 19, '\n'), PlaylistFormat::Unknown },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        server.reply(c.path, 200, c.contentType, c.body);
        // A new analyzer for each case, so that no result carries over from the one before. Its
        // name hides the fixture's probe method inside the loop.
        OCHttpAnalyzer probe;
        probe.setUrl(server.url(c.path));
        probe.execute();
        EXPECT_TRUE(probe.wasConnected());
        EXPECT_TRUE(probe.isPlaylist());
        EXPECT_FALSE(probe.isAudio());
        EXPECT_EQ(probe.getResponse(), c.body);
        EXPECT_EQ(PlaylistFormat::GetType(probe.getResponseContentType()), c.format);
        EXPECT_TRUE(PlaylistFormat::IsPlaylist(probe.getUrl(), probe.getResponseContentType(), probe.getResponse()));
    }
}

TEST_F(OCHttpAnalyzerTest, OggStreamIsRefused)
{
    test::IcyStream stream;
    stream.contentType = "application/ogg";
    server.icyStream("/ogg", stream);
    probe("/ogg");
    EXPECT_TRUE(analyzer.wasConnected());
    EXPECT_FALSE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
    // The refusal has to be traced with type and URL, as the flags alone look the same as for an
    // unsuitable web page.
    EXPECT_NE(trace.text().find("Unsupported content type application/ogg for stream " + server.url("/ogg")),
              std::string::npos);
}

TEST_F(OCHttpAnalyzerTest, NotFoundFails)
{
    // The path is not set up here; the loopback server answers it with the status it names. The
    // short error body must not pass for a playlist.
    probe("/status/404");
    EXPECT_EQ(analyzer.getResponseCode(), 404);
    EXPECT_FALSE(analyzer.getSuccess());
    EXPECT_FALSE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
}

TEST_F(OCHttpAnalyzerTest, UnreachableServerIsNotConnected)
{
    // The URL is taken while the server still runs; after the stop nothing answers at that
    // address.
    std::string url = server.url("/gone");
    server.stop();
    analyzer.setUrl(url);
    analyzer.execute();
    EXPECT_FALSE(analyzer.wasConnected());
    EXPECT_FALSE(analyzer.isAudio());
    EXPECT_FALSE(analyzer.isPlaylist());
}

TEST_F(OCHttpAnalyzerTest, OnlyOneTrailingSlashIsRemoved)
{
    // Nothing is executed here: createStream works from the URL alone, and "stream//" keeps one of
    // its two slashes. An analyzer without a URL gives an empty description instead of failing.
    analyzer.setUrl("http://127.0.0.1/stream//");
    EXPECT_EQ(analyzer.createStream().Url(), "http://127.0.0.1/stream/");
    StreamDescription defaults = OCHttpAnalyzer().createStream();
    EXPECT_EQ(defaults.Url(), "");
    EXPECT_EQ(defaults.Bitrate(), 0);
    EXPECT_EQ(defaults.Format(), FeedFormat::Unknown);
}

} // namespace oc
