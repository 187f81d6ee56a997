/*
 * Covers the calls that submit a user's input: station suggestions and feedback, whose replies may
 * carry errors for single fields, and the upload of queued activities. The field errors are
 * gathered into a string of the caller's, which is left alone when the reply has none to offer.
 * For the upload, rows are read from a repository over a temporary database, sent together in one
 * form and removed only after the service reports success. The base fixture sets the identity
 * values that every request carries, and the upload fixture builds on it.
 */
#include "oc_basics/database/oc_SynchronizationDatabase.h"
#include "oc_services/entities/oc_UserActivityRepository.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <mutex>

namespace oc
{
namespace
{

using test::FakeWebAPI;
using test::WebAPICall;

class WebAPICallsTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the fake service exists by the time Init()
    // is called. Derived fixtures get the same set-up.
    WebAPICallsTest() { WebAPI::Init("org.orvane.Orvane", "0.1.0", "en"); }

    FakeWebAPI api;
};

TEST_F(WebAPICallsTest, SuggestStationSendsTheDialogsFieldsAndJoinsFieldErrorsInTableOrder)
{
    // The reply names email before radioname, yet the joined text below starts with the name: the
    // order comes from the call's own table. "other" is not in that table and is left out.
    api.reply("/api/users/suggeststation3.0",
              R"({"s":false,"m":"Please check","e":{"email":"Bad e-mail","other":"x","radioname":"Name missing"}})");
    std::string errors = "earlier";
    // The address without an @ is sent as it is; judging it is left to the service, whose reply
    // carries the error.
    const WebAPIResult result = WebAPI::SuggestStation(
        { { "radioname", "" }, { "radiohomepage", "http://h" }, { "email", "no-at" }, { "remarks", "r" } }, errors);

    EXPECT_FALSE(result.getSuccess());
    EXPECT_EQ(result.getMessage(), "Please check");
    EXPECT_EQ(errors, "Name missing\nBad e-mail");
    const std::vector<WebAPICall> calls = api.calls("/api/users/suggeststation3.0");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].enciphered);
    EXPECT_EQ(calls[0].field("radiohomepage"), "http://h");
    EXPECT_EQ(calls[0].field("email"), "no-at");
    EXPECT_EQ(calls[0].field("aid"), "org.orvane.Orvane");
}

TEST_F(WebAPICallsTest, FieldErrorsOfSuggestionsAndFeedback)
{
    struct Case
    {
        const char* path;
        const char* reply;
        const char* errors; // after the call; "earlier" is the value before it
    };
    // The string is replaced only if e is an object, whatever s says; an empty object clears it. A
    // line break is put in once there is text before it. So "n", null, "e" grows from "n" to "n\n"
    // to "n\n\ne", while 5 followed by "e" gives just "e". Names absent from e are skipped without
    // a line.
    const Case cases[] = {
        { "/api/users/suggeststation3.0", R"({"s":true})", "earlier" },
        { "/api/users/suggeststation3.0", R"({"s":false,"e":"not an object"})", "earlier" },
        { "/api/users/suggeststation3.0", R"({"s":false,"e":{}})", "" },
        { "/api/users/suggeststation3.0", R"({"e":{"radiostreamurl":"u","radiohomepage":"h","radioname":"n"}})",
          "n\nh\nu" },
        // A member that is no string counts as an empty text: no line of its own before the next.
        { "/api/users/suggeststation3.0", R"({"e":{"radiohomepage":5,"email":"e"}})", "e" },
        { "/api/users/suggeststation3.0", R"({"e":{"radioname":"n","radiohomepage":null,"email":"e"}})", "n\n\ne" },
        { "/api/users/givefeedback3.0", R"({"e":{"remarks":"r","email":"e","name":"n","radioname":"x"}})", "n\ne\nr" },
        { "/api/users/givefeedback3.0", R"({"s":false,"m":"m"})", "earlier" },
    };
    for (const Case& c : cases)
    {
        api.reply(c.path, c.reply);
        std::string errors = "earlier";
        // Feedback has a table of its own, in the order name, email, remarks, so a radioname in
        // its reply is ignored.
        if (std::string(c.path) == "/api/users/givefeedback3.0")
            WebAPI::GiveFeedback({ { "name", "n" }, { "email", "e" }, { "remarks", "r" } }, errors);
        else
            WebAPI::SuggestStation({ { "radioname", "n" } }, errors);
        EXPECT_EQ(errors, c.errors) << c.reply;
    }
}

TEST_F(WebAPICallsTest, GiveFeedbackGivesTheServersResult)
{
    api.reply("/api/users/givefeedback3.0", R"({"s":true,"m":"Thank you"})");
    std::string errors;
    // The umlaut, the sharp s and the ampersand must come back unchanged after encoding and
    // decoding.
    const WebAPIResult result = WebAPI::GiveFeedback({ { "name", "Ann" }, { "remarks", "Grüße & more" } }, errors);
    EXPECT_TRUE(result.getSuccess());
    EXPECT_EQ(result.getMessage(), "Thank you");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(api.calls("/api/users/givefeedback3.0").at(0).field("remarks"), "Grüße & more");
}

TEST_F(WebAPICallsTest, AFailedSubmissionKeepsTheErrorsAndReportsTheFailure)
{
    // The body is no JSON and the status is an error, so there is no e to read and the earlier
    // text must stay.
    api.reply("/api/users/givefeedback3.0", 500, "text/plain", "down");
    std::string errors = "earlier";
    const WebAPIResult result = WebAPI::GiveFeedback({}, errors);
    EXPECT_FALSE(result.getSuccess());
    EXPECT_NE(result.getMessage().find("Response code 500."), std::string::npos);
    EXPECT_EQ(errors, "earlier");
}

// Gives each test twelve queued rows whose values depend on their index, so that a mix-up between
// rows shows in the form.
class LogUserActivityTest : public WebAPICallsTest
{
protected:
    LogUserActivityTest()
    {
        repository.Init(database);
        for (int i = 0; i < 12; ++i)
        {
            UserActivity activity;
            activity.ActivityTypeID(i % 2 == 0 ? UserActivityType::TrackRecorded : UserActivityType::FavoriteAdded);
            // Stored in milliseconds but sent in seconds: row 3 is kept as 1700000003000 and
            // travels as 1700000003. The factor is 64 bits wide because the product does not fit
            // into 32.
            activity.Timestamp(Time((1700000000 + i) * int64_t(1000)));
            activity.FeedTypeID(1);
            // Larger than 32 bits can hold, so a narrowed identifier would be noticed.
            activity.FeedID(9000000000 + i);
            activity.TitleMBID(i == 0 ? "" : "mbid-" + std::to_string(i));
            activity.TitleArtist("Artist " + std::to_string(i));
            activity.TitleName("Title & " + std::to_string(i));
            activity.TitleLengthInSeconds(60 + i);
            repository.Insert(activity);
        }
    }

    // Returns whether the upload was cancelled; the result itself is copied to out if wanted. The
    // value on entry matters, because LogUserActivity sends nothing for a result that enters as
    // false.
    bool upload(bool successOnEntry, WebAPIResult* out = nullptr)
    {
        WebAPIResult result(successOnEntry);
        const bool cancelled = WebAPI::LogUserActivity(nullptr, result, repository);
        if (out != nullptr)
            *out = result;
        return cancelled;
    }

    // The order of these members matters. The database needs the directory's path when it is
    // built, and destruction runs backwards, so repository and database are gone before the
    // directory is.
    test::TempDir dir;
    ReferenceCountedObjectPtr<Database> database { SynchronizationDatabase::Init((dir / "Sync.db").string()).get() };
    UserActivityRepository repository;
};

TEST_F(LogUserActivityTest, TwelveActivitiesTravelInOneRequestAndGoAfterASuccess)
{
    api.reply("/api/useractivity/log", R"({"s":true})");
    WebAPIResult result;
    EXPECT_FALSE(upload(true, &result));
    EXPECT_TRUE(result.getSuccess());

    const std::vector<WebAPICall> calls = api.calls("/api/useractivity/log");
    ASSERT_EQ(calls.size(), 1u);
    const WebAPICall& sent = calls[0];
    EXPECT_FALSE(sent.enciphered);
    EXPECT_EQ(sent.fields.size(), 12u * 9u + 3u); // nine words per activity and the identity fields
    for (int i = 0; i < 12; ++i)
    {
        const std::string n = "[" + std::to_string(i) + "]";
        // The type travels as its number: TrackRecorded, in the even rows, as 22 and FavoriteAdded
        // as 3.
        EXPECT_EQ(sent.field("activitytypeID" + n), i % 2 == 0 ? "22" : "3");
        EXPECT_EQ(sent.field("timestamp" + n), std::to_string(1700000000 + i));
        EXPECT_EQ(sent.field("feedtypeID" + n), "1");
        EXPECT_EQ(sent.field("feedID" + n), std::to_string(9000000000 + i));
        EXPECT_EQ(sent.field("titlembid" + n), i == 0 ? "" : "mbid-" + std::to_string(i));
        EXPECT_EQ(sent.field("titleartist" + n), "Artist " + std::to_string(i));
        EXPECT_EQ(sent.field("titlename" + n), "Title & " + std::to_string(i));
        EXPECT_EQ(sent.field("titlelengthinseconds" + n), std::to_string(60 + i));
        // The fixture does not set this field; it is sent all the same, as 0.
        EXPECT_EQ(sent.field("sharedtypeID" + n), "0");
    }
    EXPECT_EQ(sent.fields.count("titlembid[0]"), 1u); // an empty text is still sent
    EXPECT_EQ(repository.GetCount(), 0);
}

TEST_F(LogUserActivityTest, AFailedOrRefusedUploadKeepsEveryRow)
{
    struct Case
    {
        int status;
        const char* body;
    };
    // An HTTP error whose body claims success, a refusal, an empty body and an unreadable one.
    // Since each must keep the rows, the same twelve serve all the rounds.
    for (const Case& c : { Case { 500, R"({"s":true})" }, Case { 200, R"({"s":false,"m":"later"})" }, Case { 200, "" },
                           Case { 200, "not json" } })
    {
        api.reply("/api/useractivity/log", c.status, "application/json", c.body);
        WebAPIResult result;
        EXPECT_FALSE(upload(true, &result));
        EXPECT_FALSE(result.getSuccess()) << c.status << " " << c.body;
        EXPECT_EQ(repository.GetCount(), 12) << c.status << " " << c.body;
    }
    // One request per round shows that the rows were really sent each time and not merely left
    // alone.
    EXPECT_EQ(api.callCount("/api/useractivity/log"), 4u);
}

TEST_F(LogUserActivityTest, NothingIsSentWhenTheResultEntersFalseOrTheQueueIsEmpty)
{
    // Calls LogUserActivity directly, as upload() cannot pass in a message. The text must survive,
    // so the result is not reset when nothing is done.
    WebAPIResult result(false, "kept");
    EXPECT_FALSE(WebAPI::LogUserActivity(nullptr, result, repository));
    EXPECT_EQ(result.getMessage(), "kept");
    EXPECT_EQ(api.callCount("/api/useractivity/log"), 0u);

    // Now the result enters as true, so the empty queue alone has to prevent the request.
    repository.Clear();
    EXPECT_FALSE(upload(true));
    EXPECT_EQ(api.callCount("/api/useractivity/log"), 0u);
}

TEST_F(LogUserActivityTest, RowsQueuedDuringTheUploadStay)
{
    // The reply arrives only after another activity was queued; that one was not sent and stays.
    UserActivityRepository other;
    // A second repository on the same database file, so that the handler inserts through an object
    // of its own and not the one the upload is using.
    other.Init(ReferenceCountedObjectPtr<Database>(SynchronizationDatabase::Init((dir / "Sync.db").string()).get()));
    std::mutex handlerDone; // orders the handler's use of other before this thread's
    api.route("/api/useractivity/log",
              [&other, &handlerDone](const WebAPICall&)
              {
                  std::lock_guard<std::mutex> guard(handlerDone);
                  // This runs after the rows for the form were read and before any are removed.
                  // Clearing the whole table after the success would lose this row.
                  other.Insert(UserActivityType::StationUnavailable, 1);
                  return test::WebAPIReply { 200, "application/json", R"({"s":true})" };
              });
    EXPECT_FALSE(upload(true));
    std::lock_guard<std::mutex> guard(handlerDone);
    std::vector<UserActivity> left;
    repository.Get(left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ActivityTypeID(), UserActivityType::StationUnavailable);
}

} // namespace
} // namespace oc
