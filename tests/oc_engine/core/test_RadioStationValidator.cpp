// The station address validator against the loopback server: audio replies, playlists followed to their
// streams, duplicates, the error texts, playlist texts, a stop during a probe and playlists that list
// themselves.
#include "oc_NoticeQueue.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_engine/core/oc_IRadioStationValidator.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace oc
{

namespace
{
using State = IRadioStationValidator::State;

// One callback as it arrived, kept by value so that a test can still read it after the validator
// has moved on to another state.
struct ValidatorNotice
{
    State state;
    std::vector<RadioStream> streams;
    std::string name;
    std::string message;
};

// Records the notices in the order of their delivery. The log is added together with a
// NoticeQueue, and the tests wait on that queue until finished() holds before they read the
// entries.
class NoticeLog : public IRadioStationValidator::Listener
{
public:
    // The two unnamed strings of the callback are dropped; no test here looks at them.
    void onRadioStationValidatorStatusChanged(IRadioStationValidator::State state, std::vector<RadioStream> streams,
                                              std::string name, std::string, std::string,
                                              std::string message) override
    {
        notices.push_back({ state, streams, name, message });
    }

    // The texts of the notices during the validation, each once where it repeats.
    std::vector<std::string> progressTexts() const
    {
        // Only neighbouring repeats are merged: A, A, B, A gives A, B, A. Notices in another state
        // than Validating are left out, so the final notice with its empty message does not appear
        // in the lists the tests compare.
        std::vector<std::string> texts;
        for (const ValidatorNotice& notice : notices)
            if (notice.state == IRadioStationValidator::Validating && (texts.empty() || texts.back() != notice.message))
                texts.push_back(notice.message);
        return texts;
    }
    // Depends on the order of the enum: StreamsFound, NoStreamFound and Stopped must not compare
    // below StreamsFound, while NotStarted and Validating must. A new listener is told NotStarted
    // at once, so a non-empty log alone does not mean the validation has ended.
    bool finished() const
    {
        return !notices.empty() && notices.back().state >= IRadioStationValidator::StreamsFound;
    }

    std::vector<ValidatorNotice> notices;
};

// Builds the expected text from the same translated resource the validator uses, so the comparison
// does not depend on the language. A placeholder that the text does not contain is simply not
// replaced, which lets callers leave out the content type or the status.
std::string filled(const std::string& key, const std::string& url, const std::string& contentType = {},
                   const std::string& httpStatus = {})
{
    std::string text = Resources::Translate(key);
    StringUtils::ReplaceAllCi("{url}", url, text);
    StringUtils::ReplaceAllCi("{contenttype}", contentType, text);
    StringUtils::ReplaceAllCi("{status}", httpStatus, text);
    return text;
}

std::string validating(const std::string& url)
{
    return Resources::Translate("Validating") + " " + url;
}

// Holds the server, the queue, the log and the validator for one test. The log and the queue are
// declared before subject, so they outlive the fixture's own reference to the validator, and the
// destructor detaches the log before any of them goes.
class RadioStationValidatorTest : public ::testing::Test
{
protected:
    // Both streams are ready before a test body runs, so tests need only their paths to list them
    // in playlists.
    RadioStationValidatorTest()
    {
        stream(kbps64, 64);
        stream(kbps128, 128);
    }

    // An endless MP3 stream announcing the bit rate.
    void stream(const std::string& path, int kbps)
    {
        // The station name and the bit rate that the tests expect come from these two headers: the
        // path /128 announces "Radio 128" and 128.
        test::IcyStream icy;
        icy.headers = { { "icy-name", "Radio " + std::to_string(kbps) }, { "icy-br", std::to_string(kbps) } };
        server.icyStream(path, icy);
    }

    // Runs the validation on the validator's own worker up to its final notice.
    NoticeLog& validate(ReferenceCountedObjectPtr<IRadioStationValidator> validator)
    {
        // The validator is stored first so that the destructor can stop it even if the wait fails.
        // The listener is added before the start, or early progress texts could be missed. The log
        // is not cleared here, so a second call in one test would find the old final notice and
        // return at once.
        subject = validator;
        subject->addListener(&log, notices);
        subject->validateRadioStationAsync();
        EXPECT_TRUE(notices.waitUntil([&] { return log.finished(); }));
        return log;
    }

    ~RadioStationValidatorTest() override
    {
        // Tests that keep their validator in a local variable leave subject null and have to stop
        // it and remove the listener themselves. Here the stop comes first, while the log is still
        // a valid receiver for a last notice.
        if (subject != nullptr)
        {
            subject->stop();
            subject->removeListener(&log);
        }
    }

    // An address where nothing listens.
    std::string closedAddress()
    {
        // A server is started only to obtain a usable address and is stopped before the address is
        // returned, so a connection to it fails instead of getting an HTTP reply.
        test::LoopbackServer closed;
        const std::string url = closed.url("/nothing");
        closed.stop();
        return url;
    }

    const std::string kbps64 = "/64";
    const std::string kbps128 = "/128";
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    test::NoticeQueue notices;
    NoticeLog log;
    ReferenceCountedObjectPtr<IRadioStationValidator> subject;
};
} // namespace

TEST_F(RadioStationValidatorTest, AnAudioReplyGivesOneStreamWithItsBitrate)
{
    // A direct stream address is treated as a playlist of one: getPlaylists() has a single entry,
    // which carries the bit rate of the stream found. The final notice brings the name from the
    // stream's header and no message, since the texts belong to the steps before it.
    const std::string url = server.url(kbps128);
    NoticeLog& result = validate(IRadioStationValidator::New(url));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::StreamsFound);
    const std::vector<RadioStream> streams = subject->getStreams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].Url(), url);
    EXPECT_EQ(streams[0].Bitrate(), 128);
    ASSERT_EQ(subject->getPlaylists().size(), 1u);
    EXPECT_EQ(subject->getPlaylists()[0].Bitrate(), 128);
    EXPECT_EQ(result.notices.back().name, "Radio 128");
    EXPECT_EQ(result.notices.back().message, "");
    EXPECT_EQ(result.progressTexts(),
              (std::vector<std::string> { validating(url),
                                          filled("{url} is audio stream with content type {contenttype}", url,
                                               "audio/mpeg") }));
}

TEST_F(RadioStationValidatorTest, APlaylistIsFollowedToItsStreamsBestBitrateFirst)
{
    const std::string list = server.url("/list.pls");
    // The weaker stream is listed first on purpose. The probes follow the order of the list, as
    // the progress texts show with 64 before 128, while getStreams() puts 128 first and the
    // playlist takes that best bit rate.
    server.reply("/list.pls", 200, "audio/x-scpls",
                 "[playlist]\nNumberOfEntries=2\nFile1=" + server.url(kbps64) + "\nFile2=" + server.url(kbps128) +
                     "\nVersion=2\n");
    NoticeLog& result = validate(IRadioStationValidator::New(list));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::StreamsFound);
    const std::vector<RadioStream> streams = subject->getStreams();
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].Url(), server.url(kbps128));
    EXPECT_EQ(streams[0].Bitrate(), 128);
    EXPECT_EQ(streams[1].Bitrate(), 64);
    EXPECT_EQ(subject->getPlaylists()[0].Bitrate(), 128);
    const std::string audio = "{url} is audio stream with content type {contenttype}";
    EXPECT_EQ(result.progressTexts(),
              (std::vector<std::string> {
                  validating(list), filled("{url} is playlist with content type {contenttype}", list, "audio/x-scpls"),
                  validating(server.url(kbps64)), filled(audio, server.url(kbps64), "audio/mpeg"),
                  validating(server.url(kbps128)), filled(audio, server.url(kbps128), "audio/mpeg") }));
}

// Stations' playlists list https streams: in every format they are followed, over TLS to a server whose
// certificate the test's own authority signed, and found; addresses of other schemes are not.
TEST_F(RadioStationValidatorTest, PlaylistsOfHttpsStreamsGiveThoseStreamsInEveryFormat)
{
    // Set before the first TLS connection of the test, so that the client finds the test authority
    // when it checks the server's certificate.
    environment.set("SSL_CERT_FILE", test::LoopbackServer::testCaFile());
    test::LoopbackServer secure({ .tls = true });
    test::IcyStream icy;
    icy.headers = { { "icy-name", "Secure Radio" }, { "icy-br", "96" } };
    secure.icyStream("/live", icy);
    const std::string stream = secure.url("/live");
    // Makes sure the stream really has an https address; over plain http the cases below would
    // pass without testing TLS at all.
    ASSERT_EQ(stream.rfind("https://", 0), 0u);
    const std::string other = "ftp://127.0.0.1:1/x";
    // The path also serves as the trace name of a case, and "bare" marks the one whose body goes
    // straight to the validator. The bodies vary in line ends, surrounding blanks and repeats:
    // /list.txt names the same stream twice, once with CRLF and once with LF, and must still give
    // one stream.
    struct Case
    {
        const char* path;
        const char* contentType;
        std::string body;
    } cases[] = {
        { "/header.m3u", "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Secure\n" + stream + "\n" + other + "\n" },
        { "/plain.m3u", "audio/x-mpegurl", stream + "\n" },
        // A list of address lines with no header, sent as plain text.
        { "/list.txt", "text/plain", stream + "\r\n" + stream + "\n" },
        { "/list.pls", "audio/x-scpls", "[playlist]\nNumberOfEntries=1\nFile1=" + stream + "\n" },
        { "/list.xspf", "application/xspf+xml",
          "<playlist><trackList><track><location>" + stream + "</location></track></trackList></playlist>" },
        { "/list.asx", "video/x-ms-asf", "<asx><entry><ref href=\"" + stream + "\"/></entry></asx>" },
        { "/list.ram", "audio/x-pn-realaudio", stream + "\n" + other + "\n" },
        { "bare", "audio/x-mpegurl", "  " + stream + "\r\n" + other + "\n  " },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        secure.reply(c.path, 200, c.contentType, c.body);
        // Each case has its own log and queue, so the final notice of the case before cannot
        // satisfy the wait for this one.
        NoticeLog caseLog;
        test::NoticeQueue caseNotices;
        // A bare list is the text the user typed in: the validator is given it, not an address.
        ReferenceCountedObjectPtr<IRadioStationValidator> validator =
            c.path == std::string("bare") ? IRadioStationValidator::New(c.body, c.contentType)
                                          : IRadioStationValidator::New(secure.url(c.path));
        validator->addListener(&caseLog, caseNotices);
        validator->validateRadioStationAsync();
        ASSERT_TRUE(caseNotices.waitUntil([&] { return caseLog.finished(); }));
        // Stopping after the final notice leaves the result alone: StreamsFound and the streams
        // are still expected below. The listener is removed before caseLog goes out of scope at
        // the end of the iteration.
        validator->stop();
        validator->removeListener(&caseLog);

        EXPECT_EQ(validator->getResult(), IRadioStationValidator::StreamsFound);
        const std::vector<RadioStream> streams = validator->getStreams();
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].Url(), stream);
        EXPECT_EQ(streams[0].Bitrate(), 96);
        EXPECT_EQ(caseLog.notices.back().name, "Secure Radio");
    }
}

TEST_F(RadioStationValidatorTest, AnAddressListedTwiceOrInAnotherLetterCaseIsKeptOnce)
{
    const std::string url = server.url(kbps128);
    server.reply("/twice.m3u", 200, "audio/x-mpegurl", url + "\n" + url + "\n");
    std::string upper = url;
    // Only the four letters of the scheme change. The stream is thus named three times, twice
    // inside the playlist and once directly beside it, yet it is requested once and listed once.
    upper.replace(0, 4, "HTTP");
    validate(IRadioStationValidator::New(std::vector<std::string> { server.url("/twice.m3u"), upper }));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::StreamsFound);
    EXPECT_EQ(subject->getStreams().size(), 1u);
    EXPECT_EQ(server.requestCount(kbps128), 1u);
}

TEST_F(RadioStationValidatorTest, FailingAddressesGiveTheirTextsAndThenNoStream)
{
    // The replies separate the signs the validator goes by. /untyped-site has no content type and
    // must be recognised from its body, despite leading blanks and capital letters. /broken claims
    // audio/mpeg, but its status 500 decides. /secret gets a text of its own while its failure
    // kind is the same HttpError as for 404.
    server.reply("/secret", 401, "text/html", "who are you");
    server.reply("/video", 200, "application/ogg", std::string(2000, 'o'));
    server.reply("/site", 200, "text/html", "<!doctype html><html><body><a href=\"/listen\">Listen</a></body></html>");
    server.reply("/untyped-site", 200, "", "  <HTML><body>Our station</body></HTML>");
    server.reply("/gone", 404, "text/html", "<html><body>Not here</body></html>");
    server.reply("/broken", 500, "audio/mpeg", "");
    const std::string closed = closedAddress();
    std::string withCredentials = closed;
    withCredentials.replace(0, 7, "http://listener:hunter2@");
    // The address is what the validator is given and shown is what its texts may contain; they
    // differ only in the row with credentials. The status stays 0 where no HTTP error is expected.
    // An unsupported content type ends without a stream too, but its kind is None.
    struct Case
    {
        std::string address;
        std::string shown;
        std::string text;
        IRadioStationValidator::Failure::Kind why;
        int httpStatus = 0;
    } cases[] = {
        { server.url("/secret"), server.url("/secret"),
          filled("Error: {url} needs authentification", server.url("/secret")), IRadioStationValidator::Failure::HttpError,
          401 },
        { closed, closed, filled("Error: connection to {url} failed", closed), IRadioStationValidator::Failure::Unreachable },
        { withCredentials, closed, filled("Error: connection to {url} failed", closed),
          IRadioStationValidator::Failure::Unreachable },
        { server.url("/video"), server.url("/video"),
          filled("Error: {url} has unsupported content type {contenttype}", server.url("/video"), "application/ogg"),
          IRadioStationValidator::Failure::None },
        { server.url("/site"), server.url("/site"), filled("Error: {url} is a web page, not a stream", server.url("/site")),
          IRadioStationValidator::Failure::WebPage },
        { server.url("/untyped-site"), server.url("/untyped-site"),
          filled("Error: {url} is a web page, not a stream", server.url("/untyped-site")),
          IRadioStationValidator::Failure::WebPage },
        { server.url("/gone"), server.url("/gone"),
          filled("Error: {url} answers with HTTP error {status}", server.url("/gone"), "", "404"),
          IRadioStationValidator::Failure::HttpError, 404 },
        { server.url("/broken"), server.url("/broken"),
          filled("Error: {url} answers with HTTP error {status}", server.url("/broken"), "", "500"),
          IRadioStationValidator::Failure::HttpError, 500 },
    };
    for (const Case& c : cases)
    {
        NoticeLog caseLog;
        test::NoticeQueue caseNotices;
        ReferenceCountedObjectPtr<IRadioStationValidator> validator = IRadioStationValidator::New(c.address);
        validator->addListener(&caseLog, caseNotices);
        validator->validateRadioStationAsync();
        ASSERT_TRUE(caseNotices.waitUntil([&] { return caseLog.finished(); })) << c.address;
        validator->stop();
        validator->removeListener(&caseLog);

        // Exactly two texts are expected, the start and the error. The error comes with a notice
        // still in the Validating state, as progressTexts() takes no others, and the closing
        // NoStreamFound notice has an empty message.
        EXPECT_EQ(caseLog.progressTexts(), (std::vector<std::string> { validating(c.shown), c.text })) << c.address;
        EXPECT_EQ(caseLog.notices.back().state, IRadioStationValidator::NoStreamFound) << c.address;
        EXPECT_EQ(caseLog.notices.back().message, "") << c.address;
        EXPECT_EQ(validator->getLastFailure().kind, c.why) << c.address;
        EXPECT_EQ(validator->getLastFailure().httpStatus, c.httpStatus) << c.address;
        for (const ValidatorNotice& notice : caseLog.notices)
            EXPECT_EQ(notice.message.find("hunter2"), std::string::npos) << notice.message;
    }
}

TEST_F(RadioStationValidatorTest, AStreamBehindAPlaylistThatCannotBeReachedIsTheReasonAndAFoundStreamClearsIt)
{
    const std::string closed = closedAddress();
    // The playlist itself answers with 200 and only the stream it lists is unreachable, so the
    // failure reported must come from the nested probe and not from the address that was given.
    server.reply("/unreachable.m3u", 200, "audio/x-mpegurl", closed + "\n");
    ReferenceCountedObjectPtr<IRadioStationValidator> validator = IRadioStationValidator::New(server.url("/unreachable.m3u"));
    validator->addListener(&log, notices);
    validator->validateRadioStationAsync();
    ASSERT_TRUE(notices.waitUntil([&] { return log.finished(); }));
    EXPECT_EQ(validator->getLastFailure().kind, IRadioStationValidator::Failure::Unreachable);

    // Validated again with a stream beside it: found, and no reason is left over from the run before.
    log.notices.clear();
    // Two empty entries are set first to get a list of the right length. The addresses are then
    // filled in on the list handed back, and the second setPlaylists gives it to the validator
    // before the new run starts.
    validator->setPlaylists({ RadioPlaylist(), RadioPlaylist() });
    auto playlists = validator->getPlaylists();
    playlists[0].Url(server.url("/unreachable.m3u"));
    playlists[1].Url(server.url(kbps128));
    validator->setPlaylists(playlists);
    validator->validateRadioStationAsync();
    // This wait works only because the log was cleared: finished() looks at the last notice, and
    // the one from the first run would have ended the wait before the second run had reported
    // anything.
    ASSERT_TRUE(notices.waitUntil([&] { return log.finished(); }));
    EXPECT_EQ(log.notices.back().state, IRadioStationValidator::StreamsFound);
    EXPECT_EQ(validator->getLastFailure().kind, IRadioStationValidator::Failure::None);
    validator->stop();
    validator->removeListener(&log);
}

TEST_F(RadioStationValidatorTest, APlaylistTextOfFifteenAddressesValidatesTheFirstTen)
{
    std::string text = "  ";
    for (int i = 0; i < 15; ++i)
    {
        // The bit rates rise with the index, so the best stream shows where the text was cut: 32 +
        // 9 = 41 for the first ten, while all fifteen would give 46. Each address of a text counts
        // as a playlist of its own, hence ten entries in getPlaylists().
        stream("/s" + std::to_string(i), 32 + i);
        text += server.url("/s" + std::to_string(i)) + "\n";
    }
    validate(IRadioStationValidator::New(text + "  ", "audio/x-mpegurl"));

    EXPECT_EQ(subject->getPlaylists().size(), 10u);
    EXPECT_EQ(subject->getStreams().size(), 10u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(server.requestCount("/s" + std::to_string(i)), i < 10 ? 1u : 0u) << i;
    EXPECT_EQ(subject->getStreams()[0].Bitrate(), 41);
}

TEST_F(RadioStationValidatorTest, AStopDuringAProbeEndsWithStateFourAndAnEmptyMessage)
{
    // The validator is started by hand because validate() waits for the final notice, and this
    // address is meant to be still unanswered when the stop comes.
    subject = IRadioStationValidator::New(server.url("/stall?head=1"));
    subject->addListener(&log, notices);
    subject->validateRadioStationAsync();
    // Waits until the request has reached the server, so the stop interrupts a probe under way and
    // not a validation that has yet to send anything. The count goes by the path without its
    // query.
    ASSERT_TRUE(notices.waitUntil([&] { return server.requestCount("/stall") == 1; }));
    subject->stop();
    ASSERT_TRUE(notices.waitUntil([&] { return log.finished(); }));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::Stopped);
    EXPECT_EQ(log.notices.back().state, IRadioStationValidator::Stopped);
    EXPECT_EQ(log.notices.back().message, "");
}

TEST_F(RadioStationValidatorTest, PlaylistsThatListThemselvesOrEachOtherEnd)
{
    // Both playlists point back to /self.m3u, which is not requested again. The way down is self,
    // other, deeper1, deeper2, deeper3, deeper4: six playlists in a row are read, and deeper5, the
    // seventh, is not. The stream listed by deeper6 therefore stays unknown and the result is
    // NoStreamFound.
    server.reply("/self.m3u", 200, "audio/x-mpegurl",
                 server.url("/self.m3u") + "\n" + server.url("/other.m3u") + "\n");
    server.reply("/other.m3u", 200, "audio/x-mpegurl",
                 server.url("/self.m3u") + "\n" + server.url("/deeper1.m3u") + "\n");
    // A chain deeper than is followed: its stream at the end is never reached.
    for (int level = 1; level <= 6; ++level)
        server.reply("/deeper" + std::to_string(level) + ".m3u", 200, "audio/x-mpegurl",
                     level < 6 ? server.url("/deeper" + std::to_string(level + 1) + ".m3u") : server.url(kbps64));
    validate(IRadioStationValidator::New(server.url("/self.m3u")));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::NoStreamFound);
    EXPECT_EQ(server.requestCount("/self.m3u"), 1u);
    EXPECT_EQ(server.requestCount("/other.m3u"), 1u);
    EXPECT_EQ(server.requestCount("/deeper4.m3u"), 1u);
    EXPECT_EQ(server.requestCount("/deeper5.m3u"), 0u);
    EXPECT_EQ(server.requestCount(kbps64), 0u);
}

// Each playlist lists ten more, five levels deep: 111,111 addresses without a bound on the total.
TEST_F(RadioStationValidatorTest, APlaylistThatFansOutEndsAfterFiftyRequests)
{
    // Cuts the four characters of ".m3u" off the requested path and adds a digit: /fan/.m3u lists
    // /fan/0.m3u to /fan/9.m3u, and /fan/3.m3u lists /fan/30.m3u to /fan/39.m3u. No address
    // repeats, so skipping known addresses cannot end this one, only the bound on requests can.
    server.route("/fan/*",
                 [this](const test::ServerRequest& request, test::ServerReply& reply)
                 {
                     std::string body;
                     for (int i = 0; i < 10; ++i)
                         body += server.url(request.path.substr(0, request.path.size() - 4) + std::to_string(i) +
                                            ".m3u") + "\n";
                     reply.send(200, "audio/x-mpegurl", body);
                 });
    validate(IRadioStationValidator::New(server.url("/fan/.m3u")));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::NoStreamFound);
    EXPECT_EQ(log.notices.back().message, "");
    size_t requests = 0;
    for (const test::ServerRequest& request : server.requests())
        requests += request.path.rfind("/fan/", 0) == 0 ? 1 : 0;
    EXPECT_EQ(requests, 50u);
}

// The budget is the whole validation's: a stream listed after the playlists that used it up is not probed.
TEST_F(RadioStationValidatorTest, TheRequestBudgetSpansAllPlaylistsOfAStation)
{
    // The list takes the first of the fifty requests and leaves 49 for its sixty addresses. The
    // budget is used up inside the first playlist, so the good stream given as the second one is
    // not requested and the station ends without a stream.
    std::string body;
    for (int i = 0; i < 60; ++i)
        body += server.url("/missing" + std::to_string(i)) + "\n";
    server.reply("/many.m3u", 200, "audio/x-mpegurl", body);
    validate(IRadioStationValidator::New(std::vector<std::string> { server.url("/many.m3u"), server.url(kbps128) }));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::NoStreamFound);
    EXPECT_EQ(server.requestCount(kbps128), 0u);
    EXPECT_EQ(server.requests().size(), 50u);
}

// The address the user typed with a password: the progress texts show it without.
TEST_F(RadioStationValidatorTest, ProgressTextsShowAnAddressWithoutItsPassword)
{
    const std::string plain = server.url(kbps128);
    const std::string withPassword = "http://listener:pass-word-9@" + plain.substr(7);
    NoticeLog& result = validate(IRadioStationValidator::New(withPassword));

    EXPECT_EQ(subject->getResult(), IRadioStationValidator::StreamsFound);
    const std::vector<std::string> texts = result.progressTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), validating(plain));
    for (const ValidatorNotice& notice : result.notices)
        EXPECT_EQ(notice.message.find("pass-word-9"), std::string::npos) << notice.message;
    // The login is hidden only in the texts: the request itself must still carry it, as an
    // authorization header.
    EXPECT_NE(server.requests().back().header("authorization"), "");
}

TEST_F(RadioStationValidatorTest, TheNewListenerGetsTheCurrentStateAtOnce)
{
    // The validation is not started, so the single notice can only come from adding the listener.
    // The queue is synchronised before the log is read, to let that notice be delivered first.
    subject = IRadioStationValidator::New(server.url(kbps128));
    subject->addListener(&log, notices);
    notices.synchronize();
    ASSERT_EQ(log.notices.size(), 1u);
    EXPECT_EQ(log.notices[0].state, IRadioStationValidator::NotStarted);
}

} // namespace oc
