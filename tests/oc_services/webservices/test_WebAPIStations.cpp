/*
 * Tests the two calls that deal with a station: fetching its streams and storing the station
 * itself. Both use the same station object, whose server identifier is set in the fixture. For
 * streams, the reply is turned into entries at the end of the caller's list; for storing, the
 * station is written out as JSON text in one form field and the reply is handed back as a
 * document.
 */
#include "oc_services/webservices/oc_WebAPI.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "support/oc_FakeWebAPI.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace oc
{
namespace
{

using test::FakeWebAPI;
using test::WebAPICall;

const char* const kStreamsPath = "/api/streams/getbystationid";

class WebAPIStationsTest : public ::testing::Test
{
protected:
    WebAPIStationsTest()
    {
        WebAPI::Init("org.orvane.Orvane", "0.1.0", "en");
        // This is 2 to the power of 33, plus 1. Cut to 32 bits it would become 1, so the tests
        // also show that the identifier keeps its full width.
        station->setServerID(8589934593);
    }

    std::vector<RadioStream> streamsFor(const std::string& reply, WebAPIResult& result)
    {
        api.reply(kStreamsPath, reply);
        std::vector<RadioStream> streams(1); // the list is extended, not replaced
        EXPECT_FALSE(WebAPI::GetRadioStreams(nullptr, *station, result, streams));
        return streams;
    }

    FakeWebAPI api;
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
};

TEST_F(WebAPIStationsTest, GetRadioStreamsAsksByServerIdentifierAndAppendsInArrayOrder)
{
    WebAPIResult result;
    const std::vector<RadioStream> streams = streamsFor(
        R"({"s":true,"streams":[{"id":11,"url":"http://a/1","br":128},{"id":12,"url":"http://a/2"}]})", result);
    EXPECT_TRUE(result.getSuccess());
    // The entry that was there before, then the two from the reply; the new ones therefore start
    // at index 1.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[1].RadioStreamID(), 11);
    EXPECT_EQ(streams[1].Url(), "http://a/1");
    EXPECT_EQ(streams[1].Bitrate(), 128);
    EXPECT_EQ(streams[2].Url(), "http://a/2");

    const std::vector<WebAPICall> calls = api.calls(kStreamsPath);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].enciphered);
    EXPECT_EQ(calls[0].field("id"), "8589934593");
}

TEST_F(WebAPIStationsTest, GetRadioStreamsAddsNothingWithoutSuccessOrStreams)
{
    // A refusal adds nothing even if it brings streams. A missing member and an object in place of
    // the array add nothing either.
    const char* const replies[] = {
        R"({"s":false,"m":"no","streams":[{"id":1,"url":"http://x"}]})",
        R"({"s":true})",
        R"({"s":true,"streams":{"id":1}})",
    };
    for (const char* reply : replies)
    {
        WebAPIResult result;
        EXPECT_EQ(streamsFor(reply, result).size(), 1u) << reply;
    }
}

TEST_F(WebAPIStationsTest, InsertOrUpdateRadioSendsThePrettyPrintedStationAndKeepsTheReply)
{
    api.reply("/api/stations/insertorupdate", R"({"s":true,"m":"stored","r":{"id":5}})");
    rapidjson::Document document;
    const WebAPIResult result = WebAPI::InsertOrUpdateRadio(*station, document);
    EXPECT_TRUE(result.getSuccess());
    EXPECT_EQ(result.getMessage(), "stored");
    ASSERT_TRUE(document.IsObject());
    EXPECT_EQ(document["r"]["id"].GetInt(), 5);

    const std::vector<WebAPICall> calls = api.calls("/api/stations/insertorupdate");
    ASSERT_EQ(calls.size(), 1u);
    // The whole station travels as text in the single field r, so it has to be parsed again here.
    const std::string sent = calls[0].field("r");
    rapidjson::Document parsed;
    parsed.Parse(sent.c_str());
    ASSERT_FALSE(parsed.HasParseError()) << sent;
    EXPECT_EQ(parsed["radio"]["id"].GetInt64(), 8589934593);
    // The id is two levels deep, in the root and in "radio", which makes eight spaces.
    EXPECT_NE(sent.find("\n        \"id\""), std::string::npos) << sent; // indent of four per level
}

} // namespace
} // namespace oc
