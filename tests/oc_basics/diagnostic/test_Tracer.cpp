#include "oc_basics/diagnostic/oc_TraceFile.h"
#include "oc_basics/diagnostic/oc_TraceLine.h"
#include "oc_basics/diagnostic/oc_Tracer.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <regex>

namespace oc
{

namespace
{
// Switches tracing on into a file of a fresh folder, and off again afterwards.
class TracerTest : public ::testing::Test
{
protected:
    void SetUp() override { tracer->SetTraceFile(traceFile.getFullPathName()); }
    void TearDown() override
    {
        tracer->SetTraceLevel(CTracer::NONE);
        tracer->SetTraceFile("");
    }

    std::string traced() const { return test::readFileBytes(traceFile.getFullPathName()); }

    CTracer* tracer = CTracer::Instance();
    test::TempDir dir;
    File traceFile { (dir / "Orvane.log").string() };
};

std::string threadIdText()
{
    return std::to_string(static_cast<long>(pthread_self()));
}
} // namespace

TEST_F(TracerTest, WritesNothingWhileOff)
{
    tracer->Write(CTracer::ERROR, "quiet %d", 1);
    EXPECT_FALSE(traceFile.exists());
    EXPECT_EQ(tracer->GetTraceFile(), traceFile.getFullPathName());
}

TEST_F(TracerTest, WritesTheLineFormatToTheFileAndStandardError)
{
    tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
    testing::internal::CaptureStderr();
    tracer->Write(CTracer::ERROR, "Cannot open %s", "x.mp3");
    tracer->Write(CTracer::DETAIL, "dropped");
    tracer->Write(CTracer::DEBUG_LEVEL, "kept");
    const std::string errorOutput = testing::internal::GetCapturedStderr();

    const std::string expected = "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d \\[" + threadIdText() +
                                 "\\] ERROR Cannot open x\\.mp3\r\n"
                                 "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d \\[" +
                                 threadIdText() + "\\] DEBUG kept\r\n";
    EXPECT_TRUE(std::regex_match(traced(), std::regex(expected))) << traced();
    EXPECT_EQ(errorOutput, traced());
}

TEST_F(TracerTest, CutsLongMessages)
{
    tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
    const std::string message(10000, 'm');
    testing::internal::CaptureStderr();
    tracer->Write(CTracer::ERROR, "%s", message.c_str());
    testing::internal::GetCapturedStderr();
    const std::string line = traced();
    EXPECT_EQ(line.size(), 8190u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find('\0'), std::string::npos);
    const size_t messageStart = line.find(" ERROR ") + 7;
    EXPECT_EQ(line.substr(messageStart, line.size() - 2 - messageStart), std::string(8188 - messageStart, 'm'));
}

// A cut inside "user:password@host" would keep the password without the "@" that marks it.
TEST_F(TracerTest, ALineCutInsideAnAddressKeepsNoPartOfItsUserInfo)
{
    tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
    testing::internal::CaptureStderr();
    tracer->Write(CTracer::ERROR, "%s http://listener:s3cret-pw@127.0.0.1/live", std::string(8130, 'm').c_str());
    tracer->Write(CTracer::ERROR, "%s http://127.0.0.1/live/%s", std::string(8100, 'm').c_str(),
                  std::string(100, 'p').c_str());
    testing::internal::GetCapturedStderr();
    const std::string lines = traced();
    EXPECT_EQ(lines.find("s3cret"), std::string::npos);
    EXPECT_EQ(lines.find("listener"), std::string::npos);
    // A cut after the authority leaves the address as it is.
    EXPECT_NE(lines.find("http://127.0.0.1/live/ppp"), std::string::npos);
}

TEST_F(TracerTest, WithoutAFileLinesGoToStandardErrorOnly)
{
    tracer->SetTraceFile("");
    tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
    testing::internal::CaptureStderr();
    tracer->Write(CTracer::WARNING, "only here");
    const std::string errorOutput = testing::internal::GetCapturedStderr();
    EXPECT_NE(errorOutput.find("] WARNING only here\r\n"), std::string::npos);
    EXPECT_FALSE(traceFile.exists());
}

TEST_F(TracerTest, SwitchingOnTwiceTheSameDayAppends)
{
    tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
    testing::internal::CaptureStderr();
    tracer->Write(CTracer::ERROR, "first");
    tracer->SetTraceLevel(CTracer::NONE);
    tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
    tracer->Write(CTracer::ERROR, "second");
    testing::internal::GetCapturedStderr();
    const std::string text = traced();
    EXPECT_NE(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("second"), std::string::npos);
}

TEST_F(TracerTest, AFileThatCannotBeOpenedIsReportedToTheCaller)
{
    tracer->SetTraceFile((dir / "blocker").string() + "/Orvane.log");
    test::writeFileBytes(dir / "blocker", "a file, not a folder");
    try
    {
        tracer->SetTraceLevel(CTracer::DEBUG_LEVEL);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(std::string(e.what()), "Error opening " + (dir / "blocker").string() + "/Orvane.log");
    }
    testing::internal::CaptureStderr();
    tracer->Write(CTracer::ERROR, "still traced");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("still traced"), std::string::npos);
}

TEST(TraceFile, AFileFromAnEarlierDayMovesToItsDatedName)
{
    test::TempDir dir;
    const File file((dir / "Orvane.log").string());
    test::writeFileBytes(file.getFullPathName(), "yesterday's lines");
    const Time now = Time::getCurrentTime();
    EXPECT_FALSE(TraceFile::moveAsideWhenFromEarlierDay(file, now));
    EXPECT_TRUE(file.exists());

    const Time created = file.getCreationTime();
    char expectedName[64];
    snprintf(expectedName, sizeof(expectedName), "%04d%02d%02d-Orvane.log", created.getYear(), created.getMonth() + 1,
             created.getDayOfMonth());
    EXPECT_TRUE(TraceFile::moveAsideWhenFromEarlierDay(file, now + RelativeTime::days(2)));
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(test::readFileBytes(dir / expectedName), "yesterday's lines");
}

TEST(TraceLine, DropsUserInfoFromAddresses)
{
    const struct
    {
        std::string in, out;
    } cases[] = {
        { "Connecting http://user:secret@radio.example:8000/live", "Connecting http://radio.example:8000/live" },
        { "a https://u@h/x and icy://p:q@r?s=t@u end", "a https://h/x and icy://r?s=t@u end" },
        { "mail me@home, no address", "mail me@home, no address" },
        { "\"http://a:b@c\"", "\"http://c\"" },
    };
    for (const auto& c : cases)
    {
        std::string text = c.in;
        text.resize(TraceLine::removeUserInfo(text.data(), text.size()));
        EXPECT_EQ(text, c.out);
    }
}

TEST(TraceLine, NamesEveryLevel)
{
    const char* names[] = { "NONE", "ERROR", "WARNING", "STANDARD", "INFO", "DEBUG", "DETAIL" };
    for (int level = 0; level < 7; ++level)
        EXPECT_STREQ(TraceLine::levelName(level), names[level]);
}

} // namespace oc
