/*
 * Sends requests through WebAPI::RESTCall to a fake service and checks both directions: the form
 * that goes out, plain or enciphered by path, and the WebAPIResult made from the reply or failure.
 * A test usually registers a reply, makes the call, then reads back what the fake service
 * recorded. The identity values, the current text table and the ORVANE_SERVICE_ORIGIN variable are
 * shared by the whole process, so the fixture sets the first two before each test and single tests
 * override the variable for a scope. RESTCall's return value tells only whether the call was
 * cancelled; success and message are in the result.
 */
#include "oc_services/webservices/oc_WebAPI.h"

#include "oc_EmbeddedResources_strings.h"
#include "oc_basics/http/oc_IOCHttpRequest.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace oc
{
namespace
{

using test::FakeWebAPI;
using test::WebAPICall;

class WebAPITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language given here is the one sent as lang. It does not choose the message texts:
        // those come from the English table installed next, which is why the tests expect lang=de
        // beside English messages.
        WebAPI::Init("org.orvane.Orvane", "0.1.0", "de");
        LocalisedStrings::setCurrentMappings(
            new LocalisedStrings(std::string(StringTables::stringsen_txt.text()), false));
    }
    // Takes the table away again, so that the German one a test may install does not stay current
    // for the next test.
    void TearDown() override { LocalisedStrings::setCurrentMappings(nullptr); }

    // Expects false from RESTCall for successes and failures alike, since without a delegate
    // nothing here cancels. The parsed reply is dropped; a test that needs it calls RESTCall
    // itself.
    WebAPIResult call(const std::string& path, const WebAPI::Parameters& parameters = {})
    {
        WebAPIResult result;
        rapidjson::Document document;
        EXPECT_FALSE(WebAPI::RESTCall(path, parameters, nullptr, result, document));
        return result;
    }

    // Expects exactly one recorded call, so a loop that uses this needs a different path in each
    // round. With none recorded it returns an empty call: the count check has failed by then, and
    // front() on an empty vector would be undefined.
    WebAPICall onlyCall(const std::string& path)
    {
        const std::vector<WebAPICall> calls = api.calls(path);
        EXPECT_EQ(calls.size(), 1u) << path;
        return calls.empty() ? WebAPICall() : calls.front();
    }

    // GoogleTest builds a new fixture object for each test, so this member is constructed afresh,
    // before SetUp() runs.
    FakeWebAPI api;
};

// The English text up to the URL. The tests append origin, path and reason, for example the origin
// and "/api/missing. Response code 404." It is a bare pointer, so the first + needs a std::string
// on its right.
const char* const kConnectPrefix = "Can't connect to the radio station database; please try again later.\n\n"
                                   "Error accessing ";

TEST_F(WebAPITest, PathsBeginningWithApiInAnyCaseGoAsAPlainForm)
{
    for (const std::string path : { "/api/x", "/API/x", "/Api/users/y" })
    {
        api.reply(path, R"({"s":true})");
        call(path, { { "query", "a b&c" } });
        const WebAPICall sent = onlyCall(path);
        EXPECT_FALSE(sent.enciphered) << path;
        // The space must become %20, not a plus sign, and the ampersand %26, or the value would
        // seem to end after "a b". The identity fields are merged with the caller's in name order.
        EXPECT_EQ(sent.body, "aid=org.orvane.Orvane&avr=0.1.0&lang=de&query=a%20b%26c") << path;
    }
}

TEST_F(WebAPITest, OtherPathsSendOnlyTheEncipheredFormInP)
{
    api.reply("/radios/get", R"({"s":true})");
    // The two names differ only in case and must survive as two fields. They are given out of
    // order, so the expected text also shows the sorting.
    call("/radios/get", { { "zeta", "z" }, { "Zeta", "1" }, { "query", "a b&c" } });

    const WebAPICall sent = onlyCall("/radios/get");
    EXPECT_TRUE(sent.enciphered);
    ASSERT_TRUE(sent.decrypted);
    // The outer form has a single field, so neither the identity values nor the caller's names
    // travel beside the enciphered text.
    EXPECT_EQ(sent.form.size(), 1u);
    // Names in byte order: upper case before lower case.
    EXPECT_EQ(sent.plaintext, "Zeta=1&aid=org.orvane.Orvane&avr=0.1.0&lang=de&query=a%20b%26c&zeta=z");
}

TEST_F(WebAPITest, TheCallersLangIsReplacedByTheStoredOne)
{
    // One path of each kind, so the rule is checked for the plain and for the enciphered form.
    for (const std::string path : { "/api/lang", "/radios/lang" })
    {
        api.reply(path, R"({"s":true})");
        call(path, { { "lang", "fr" }, { "aid", "other" } });
        const WebAPICall sent = onlyCall(path);
        EXPECT_EQ(sent.field("lang"), "de") << path;
        EXPECT_EQ(sent.field("aid"), "org.orvane.Orvane") << path;
    }
}

TEST_F(WebAPITest, AnHttpFailureNamesTheUrlAndTheResponseCode)
{
    // No reply is registered for this path, so the fake service answers with 404.
    const WebAPIResult result = call("/api/missing");
    EXPECT_FALSE(result.getSuccess());
    EXPECT_EQ(result.getMessage(), kConnectPrefix + api.origin() + "/api/missing. Response code 404.");
}

TEST_F(WebAPITest, AServerErrorIsAFailureWithItsResponseCode)
{
    // The body claims success and carries a message. Neither may reach the result, because the
    // status decides before the envelope counts.
    api.reply("/api/broken", 500, "application/json", R"({"s":true,"m":"ignored"})");
    const WebAPIResult result = call("/api/broken");
    EXPECT_FALSE(result.getSuccess());
    EXPECT_EQ(result.getMessage(), kConnectPrefix + api.origin() + "/api/broken. Response code 500.");
}

TEST_F(WebAPITest, ARefusedConnectionGivesTheTransportTextWithoutAResponseCode)
{
    // The server lives only inside the block, but its origin is copied out. What remains is a
    // well-formed address at which nothing listens any more.
    std::string closedOrigin;
    {
        test::LoopbackServer gone;
        closedOrigin = gone.origin();
    }
    // The variable changes after SetUp() has called Init(), so this works only because the origin
    // is looked up later than that.
    test::ScopedEnvironment origin("ORVANE_SERVICE_ORIGIN", closedOrigin);

    const WebAPIResult result = call("/api/x");
    EXPECT_FALSE(result.getSuccess());
    const std::string prefix = kConnectPrefix + closedOrigin + "/api/x. ";
    const std::string& message = result.getMessage();
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    // The wording of the transport error is left open. More than one character after the prefix
    // means that there is some text besides the closing full stop.
    EXPECT_GT(message.size(), prefix.size() + 1);
    EXPECT_EQ(message.back(), '.');
    EXPECT_EQ(message.find("Response code"), std::string::npos) << message;
}

TEST_F(WebAPITest, WithoutAServiceOriginNothingIsAskedAndTheCallSaysSo)
{
    test::ScopedEnvironment origin("ORVANE_SERVICE_ORIGIN", std::nullopt);
    for (const char* path : { "/api/x", "/radios/get" })
    {
        // A reply is ready although none should be fetched: a request that did go out would
        // succeed and fail the checks below.
        api.reply(path, R"({"s":true})");
        const WebAPIResult result = call(path);
        EXPECT_FALSE(result.getSuccess());
        EXPECT_EQ(result.getMessage(), "The Orvane web service is not available.");
        // The user's message must not mention the name of an environment variable.
        EXPECT_EQ(result.getMessage().find("ORVANE_"), std::string::npos);
    }
    EXPECT_TRUE(api.loopback().requests().empty());
}

TEST_F(WebAPITest, TheGermanTableGivesTheGermanTexts)
{
    // Replaces the English table from SetUp(). The URL stands in the middle of the German
    // sentence, so it cannot simply be appended to a text. The reason after it stays English.
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsde_txt.text()), false));
    const WebAPIResult result = call("/api/missing");
    EXPECT_EQ(result.getMessage(), "Verbindung zur Radio Datenbank nicht möglich; Bitte versuch es später noch einmal."
                                   "\n\nAbruf von " +
                                       api.origin() + "/api/missing fehlgeschlagen. Response code 404.");
}

TEST_F(WebAPITest, EmptyAndUnreadableBodiesFailWithTheUrl)
{
    api.reply("/api/empty", 200, "application/json", "");
    api.reply("/radios/garbage", 200, "text/html", "<html>not json</html>");

    // The service did answer here, so the message starts with the URL and lacks the "Can't
    // connect" text. An empty body and an unreadable one give different reasons.
    EXPECT_EQ(call("/api/empty").getMessage(), api.origin() + "/api/empty failed. Empty reply received.");
    const WebAPIResult garbage = call("/radios/garbage");
    EXPECT_FALSE(garbage.getSuccess());
    EXPECT_EQ(garbage.getMessage(), api.origin() + "/radios/garbage failed. Parsing failed.");
}

// The parser recurses once per level: a reply nested 66,363 deep would overflow the stack.
TEST_F(WebAPITest, RepliesNestedTooDeeplyOrTooLongFailUnparsed)
{
    // The brackets are balanced, so the reply is valid JSON and only its depth can make it fail.
    const std::string deep = std::string(66363, '[') + std::string(66363, ']');
    api.reply("/api/deep", 200, "application/json", R"({"s":true,"r":)" + deep + "}");
    // These 150,000 opening braces are malformed from the second one on, since a member name must
    // follow a brace. The message must be the same as for the deep arrays.
    api.reply("/api/deepObjects", 200, "application/json", std::string(30000 * 5, '{'));
    // The text alone is 4 MiB, so the envelope around it takes the body a few bytes beyond that.
    api.reply("/api/long", 200, "application/json",
              R"({"s":true,"m":")" + std::string(4 * 1024 * 1024, 'x') + R"("})");
    // Of the 64 pairs, substr() below cuts off the outermost, leaving 63 arrays. With the
    // enclosing object that makes 64 levels, which must still be parsed.
    const std::string within = std::string(64, '[') + std::string(64, ']');
    api.reply("/api/within", 200, "application/json", R"({"s":true,"r":)" + within.substr(1, within.size() - 2) + "}");

    EXPECT_EQ(call("/api/deep").getMessage(), api.origin() + "/api/deep failed. Parsing failed.");
    EXPECT_EQ(call("/api/deepObjects").getMessage(), api.origin() + "/api/deepObjects failed. Parsing failed.");
    EXPECT_FALSE(call("/api/long").getSuccess());
    EXPECT_TRUE(call("/api/within").getSuccess());
}

TEST_F(WebAPITest, TheEnvelopeGivesSuccessAndMessage)
{
    struct Case
    {
        const char* reply;
        bool success;
        const char* message;
    };
    // Success needs s to be the JSON value true; the text "true", the number 1, null and a missing
    // s all count as failure. A message that is no text becomes empty, and so does that of a root
    // that is no object, without a parsing error.
    const Case cases[] = {
        { R"({"s":true})", true, "" },
        { R"({"m":"only a message"})", false, "only a message" },
        { R"({"s":false,"m":"refused"})", false, "refused" },
        { R"({"s":true,"m":"fine"})", true, "fine" },
        { R"({"s":"true","m":"text flag"})", false, "text flag" },
        { R"({"s":1,"m":7})", false, "" },
        { R"({"s":null,"m":null})", false, "" },
        { R"([true])", false, "" },
    };
    for (const Case& c : cases)
    {
        api.reply("/api/envelope", c.reply);
        const WebAPIResult result = call("/api/envelope");
        EXPECT_EQ(result.getSuccess(), c.success) << c.reply;
        EXPECT_EQ(result.getMessage(), c.message) << c.reply;
    }
}

TEST_F(WebAPITest, TheReplyIsParsedIntoTheCallersDocument)
{
    api.reply("/api/lookup", R"({"s":true,"r":{"n":[1,2,3]}})");
    WebAPIResult result;
    rapidjson::Document document;
    WebAPI::RESTCall("/api/lookup", {}, nullptr, result, document);
    // These are assertions that end the test, because RapidJSON's operator[] may not be used on a
    // value that is no object or for a name that is missing.
    ASSERT_TRUE(document.IsObject());
    ASSERT_TRUE(document.HasMember("r"));
    EXPECT_EQ(document["r"]["n"].Size(), 3u);
}

TEST_F(WebAPITest, APathNotBeginningWithASlashIsRefusedWithoutARequest)
{
    test::LoopbackServer other;
    other.reply("/x", 200, "application/json", R"({"s":true})");

    // Joined to an origin, the first path would turn the origin's host into the user part of the
    // URL and lead to the other server. That is why the other server's requests are checked too.
    for (const std::string& path : { "@" + other.hostAndPort() + "/x", std::string("api/x"), std::string() })
    {
        // Enters as a success with a text, so the refusal has to overwrite both.
        WebAPIResult result(true, "before");
        rapidjson::Document document;
        EXPECT_FALSE(WebAPI::RESTCall(path, {}, nullptr, result, document));
        EXPECT_FALSE(result.getSuccess()) << path;
        EXPECT_NE(result.getMessage().find("must begin with \"/\""), std::string::npos) << result.getMessage();
    }
    EXPECT_TRUE(api.calls().empty());
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(WebAPITest, TheCipherKeyAndIVNeverReachTheTrace)
{
    // Must exist before the calls, since it collects what they trace. Both calls fail, one
    // enciphered and one plain.
    test::TraceCapture trace;
    api.reply("/radios/get", 500, "text/plain", "down");
    call("/radios/get", { { "id", "1" } });
    call("/api/missing");
    const std::string text = trace.text();
    EXPECT_EQ(text.find(FakeWebAPI::testKey), std::string::npos);
    EXPECT_EQ(text.find(FakeWebAPI::testIV), std::string::npos);
}

TEST_F(WebAPITest, ConcurrentCallsEachGetTheirOwnReply)
{
    // Both handlers send the caller's n back as the message, so a reply that reached the wrong
    // thread would show the wrong number.
    api.route(
        "/api/echo",
        [](const WebAPICall& sent) {
            return test::WebAPIReply { 200, "application/json", R"({"s":true,"m":")" + sent.field("n") + R"("})" };
        });
    api.route(
        "/radios/echo",
        [](const WebAPICall& sent) {
            return test::WebAPIReply { 200, "application/json", R"({"s":true,"m":")" + sent.field("n") + R"("})" };
        });

    constexpr int kThreads = 8;
    constexpr int kCallsPerThread = 5;
    // Sized before the threads start. Each thread appends only to its own element, so no lock is
    // needed, and the main thread reads after joining them.
    std::vector<std::vector<std::string>> messages(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &messages]
            {
                for (int i = 0; i < kCallsPerThread; ++i)
                {
                    WebAPIResult result;
                    rapidjson::Document document;
                    const std::string n = std::to_string(t) + "-" + std::to_string(i);
                    // Even threads use the plain form and odd ones the enciphered form, so both
                    // run at the same time.
                    WebAPI::RESTCall(t % 2 == 0 ? "/api/echo" : "/radios/echo", { { "n", n } }, nullptr, result,
                                     document);
                    // A failed call stores an entry too. This keeps messages[t][i] valid for the
                    // comparison below and shows the reason there.
                    messages[t].push_back(result.getSuccess() ? result.getMessage() : "failed: " + result.getMessage());
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kCallsPerThread; ++i)
            EXPECT_EQ(messages[t][i], std::to_string(t) + "-" + std::to_string(i));
}

TEST_F(WebAPITest, ATransferTheDelegateAbortsIsReportedAsCancelled)
{
    // The flag is set by the test's thread while the calling thread reads it during the transfer,
    // hence the atomic.
    struct AbortFlag : IOCHttpRequestDelegate
    {
        std::atomic<bool> abort { false };
        void interrupt() override { abort = true; }
        bool getShouldAbort() override { return abort; }
    };
    AbortFlag delegate;
    bool cancelled = false;
    WebAPIResult result;
    std::thread caller(
        [&]
        {
            rapidjson::Document document;
            cancelled = WebAPI::RESTCall("/stall", {}, &delegate, result, document);
        });
    // Waits until the request has reached the service, so that the abort meets a transfer in
    // progress and not one that has yet to start.
    while (api.loopback().requestCount("/stall") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    delegate.interrupt();
    // The join must come before cancelled is read: the other thread writes it without a lock.
    caller.join();
    EXPECT_TRUE(cancelled);
}

} // namespace
} // namespace oc
