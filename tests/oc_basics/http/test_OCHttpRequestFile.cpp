/*
 * Runs file downloads through OCHttpRequestFile against a local loopback server and checks what
 * ends up on disk. The fixture registers replies for two paths, and a test then builds a request
 * on a target file, sets its URL, executes it and reads back the success flag, the message and the
 * folder. Targets lie in a temporary folder owned by the fixture, so counting the files in it also
 * reveals leftovers of a download. The last test sends the tracer's output to a second folder to
 * keep the log out of that count.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_OCHttpRequestFile.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using oc::OCHttpRequestFile;
using oc::test::readFileBytes;
using oc::test::writeFileBytes;

class HttpFileDownloadTest : public ::testing::Test
{
protected:
    oc::test::HttpTestEnvironment environment;
    oc::test::LoopbackServer server;
    oc::test::TempDir folder;

    void SetUp() override
    {
        server.reply("/logo", 200, "image/png", "PNG-BYTES");
        server.reply("/page", 200, "text/html; charset=UTF-8", "<html>");
    }

    // Walks the whole tree but counts regular files only, so a subfolder such as "art" adds
    // nothing to the result.
    size_t filesIn(const std::filesystem::path& dir) const
    {
        size_t count = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(dir);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            count += it->is_regular_file() ? 1 : 0;
        return count;
    }
};

TEST_F(HttpFileDownloadTest, StoresTheBodyUnderTheExtensionOfItsContentType)
{
    std::string target = (folder / "art/cover.jpg").string();
    // The two lists are matched by position: the reply is image/png, the second type, so the
    // second extension ".png" replaces the ".jpg" of the target.
    OCHttpRequestFile request(oc::File(target), "image/jpeg;image/png", ".jpg;.png");
    request.setUrl(server.url("/logo"));
    request.execute();

    ASSERT_TRUE(request.getSuccess()) << request.getErrorMessage();
    EXPECT_EQ(request.getPath().getFullPathName(), (folder / "art/cover.png").string());
    EXPECT_EQ(readFileBytes(folder / "art/cover.png"), "PNG-BYTES");
    EXPECT_EQ(filesIn(folder.path()), 1u) << "no temporary file is left";
}

TEST_F(HttpFileDownloadTest, ReplacesAnOldFileOnlyWhenTheNewDownloadSucceeds)
{
    std::filesystem::path target = folder / "cover.png";
    const std::pair<std::string, std::string> failures[] = {
        { "/page", "text/html is not allowed" },
        { "/status/404", "error status" },
        { "/status/403", "error status" },
        { "/drip?bytes=5000&chunk=5000&interval_ms=0", "longer than allowed" },
        { "/empty", "empty body" },
    };
    server.reply("/empty", 200, "image/png", "");
    for (const auto& [path, why] : failures)
    {
        // The old content is written anew in each round, so a round that damaged the file cannot
        // affect the next one.
        writeFileBytes(target, "OLD");
        // Only "/page" gets a list of types. The other paths pass an empty one, so their failure
        // comes from the status, the length or the empty body.
        OCHttpRequestFile request(oc::File(target.string()), path == "/page" ? "image/png" : "", "");
        request.setUrl(server.url(path));
        // The "/drip" reply of 5000 bytes exceeds this limit of 1000, while the six bytes of
        // "/page" stay far below it and must fail for their type.
        request.setMaximumResponseLength(1000);
        request.execute();
        EXPECT_FALSE(request.getSuccess()) << why;
        EXPECT_FALSE(request.getErrorMessage().empty()) << why;
        EXPECT_EQ(readFileBytes(target), "OLD") << why;
        EXPECT_EQ(filesIn(folder.path()), 1u) << why;
    }

    writeFileBytes(target, "OLD");
    OCHttpRequestFile request(oc::File(target.string()), "image/png", ".png");
    request.setUrl(server.url("/logo"));
    request.execute();
    EXPECT_TRUE(request.getSuccess());
    EXPECT_EQ(readFileBytes(target), "PNG-BYTES");
}

TEST_F(HttpFileDownloadTest, RejectedContentTypeTracesOneLineWithoutCredentials)
{
    oc::test::TempDir traceFolder;
    std::string traceFile = (traceFolder / "Orvane.log").string();
    oc::CTracer::Instance()->SetTraceFile(traceFile);
    oc::CTracer::Instance()->SetTraceLevel(oc::CTracer::DEBUG_LEVEL);

    // The user name and password are put in by hand, because the expected trace line is built from
    // server.url(), which gives the same address without them.
    std::string url = "http://listener:secret@" + server.hostAndPort() + "/page";
    OCHttpRequestFile request(oc::File((folder / "x.png").string()), "image/jpeg;image/png", ".jpg;.png");
    request.setUrl(url);
    request.execute();
    // The tracer is one shared instance, so it is silenced before the file is read, and later
    // requests add no lines.
    oc::CTracer::Instance()->SetTraceLevel(oc::CTracer::NONE);

    EXPECT_FALSE(request.getSuccess());
    EXPECT_FALSE(std::filesystem::exists(folder / "x.png"));
    std::string trace = readFileBytes(traceFile);
    EXPECT_NE(trace.find("ERROR Unknown content type text/html for url " + server.url("/page")), std::string::npos)
        << trace;
    EXPECT_EQ(trace.find("secret"), std::string::npos);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1);
}
} // namespace
