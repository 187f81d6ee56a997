// A station whose stream address carries a user name and password, recorded against the loopback server with
// tracing on: the server gets the credentials, and neither the rows of "Log.db" (what the log screen shows)
// nor the trace contain the password.
#include "oc_StreamManagerFixture.h"

#include "support/oc_TraceCapture.h"

#include <sqlite3.h>

#include <algorithm>

namespace oc
{

namespace
{
using test::StreamManagerTest;

// Every text of every row of the log table.
std::string everyLogText(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT Source, Message, MessageData FROM Log", -1, &statement, nullptr);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < 3; ++column)
                if (const unsigned char* value = sqlite3_column_text(statement, column))
                    text += reinterpret_cast<const char*>(value) + std::string("\n");
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}
} // namespace

TEST_F(StreamManagerTest, AStreamPasswordReachesTheServerButNoLogRowAndNoTrace)
{
    test::TraceCapture trace(CTracer::DETAIL);
    const std::string plain = server.url("/radio");
    const std::string withPassword = "http://listener:s3cret-pw@" + plain.substr(std::string("http://").size());
    ReferenceCountedObjectPtr<Radio> radio = Radio::New();
    radio->setName("Locked Radio");
    radio->setID(4242);
    // The first address fails, so that the streamer traces it before it moves on to the second.
    server.reply("/gone", 404, "text/plain", "gone");
    std::vector<RadioStream> streams(2);
    streams[0].Url("http://listener:s3cret-pw@" + server.hostAndPort() + "/gone");
    streams[1].Url(withPassword);
    radio->Streams(streams);

    add(radio);
    ASSERT_TRUE(notices.waitUntil([&] { return server.requestCount("/radio") > 0; }));
    std::vector<std::string> messages;
    for (int i = 0; i < 100 && std::find(messages.begin(), messages.end(), "Connected") == messages.end(); ++i)
    {
        messages = logMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    manager->deleteActiveTrackSource(radio);
    barrier();
    logMessages(); // every entry queued before is written

    EXPECT_NE(server.requests().front().header("authorization"), "");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Connecting to \"" + plain + "\""), messages.end());
    const std::string rows = everyLogText(home.dataHome() / "Orvane" / "Log.db");
    EXPECT_NE(rows.find(plain), std::string::npos);
    EXPECT_EQ(rows.find("s3cret"), std::string::npos) << rows;
    const std::string traced = trace.text();
    EXPECT_FALSE(traced.empty());
    EXPECT_EQ(traced.find("s3cret"), std::string::npos) << traced;
}

} // namespace oc
