/*
 * Serves a small music catalogue from a loopback server. The constructor makes a fresh P-256 key,
 * points the environment settings at the server and installs two routes: the search answers with a
 * song whose artwork address leads to the second, which returns the current cover. Test and
 * handlers share the status and cover under one lock.
 */
#include "support/oc_FakeAppleMusic.h"

#include "support/oc_Fixtures.h"

namespace oc::test
{

FakeAppleMusic::FakeAppleMusic()
{
    const auto keyFile = dir / "key.pem";
    runProgram({ "openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                 keyFile.string() });
    key = readFileBytes(keyFile);
    environment.set("ORVANE_APPLE_MUSIC_ORIGIN", server.origin());
    environment.set("ORVANE_APPLE_MUSIC_TEAM_ID", std::string(teamId));
    environment.set("ORVANE_APPLE_MUSIC_KEY_ID", std::string(keyId));
    environment.set("ORVANE_APPLE_MUSIC_PRIVATE_KEY", key);

    server.route("/v1/catalog/*", [this](const ServerRequest&, ServerReply& out) {
        // The status is copied under the lock, so the reply is sent without holding it.
        int answer = 200;
        {
            std::lock_guard<std::mutex> guard(lock);
            answer = status;
        }
        if (answer != 200)
            return out.send(answer, "text/plain", "refused");
        // The braces go out literally for the client to fill in, for example size=600x600. The
        // cover handler ignores the size and returns the same bytes.
        const std::string art = server.url("/art/cover?size={w}x{h}");
        out.send(200, "application/json",
                 R"({"results":{"songs":{"data":[{"id":"7","attributes":{"url":"https://music.example/song/7",)"
                 R"("artwork":{"url":")" + art + R"(","width":3000,"height":3000}}}]}}})");
    });
    server.route("/art/cover", [this](const ServerRequest&, ServerReply& out) {
        std::string type;
        std::string bytes;
        {
            std::lock_guard<std::mutex> guard(lock);
            type = coverType;
            bytes = coverBytes;
        }
        out.send(200, type, bytes);
    });
}

FakeAppleMusic::~FakeAppleMusic()
{
    // The lock and cover members are declared after the server and so destroyed before it;
    // stopping first keeps handlers from using them.
    server.stop();
}

void FakeAppleMusic::cover(const std::string& contentType, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(lock);
    coverType = contentType;
    coverBytes = bytes;
}

void FakeAppleMusic::searchStatus(int answer)
{
    std::lock_guard<std::mutex> guard(lock);
    status = answer;
}

std::vector<ServerRequest> FakeAppleMusic::searches() const
{
    std::vector<ServerRequest> found;
    for (const ServerRequest& request : server.requests())
        if (request.path.rfind("/v1/catalog/", 0) == 0)
            found.push_back(request);
    return found;
}

std::string FakeAppleMusic::makeCover(int width, int height, const std::string& extension)
{
    TempDir folder;
    const auto file = folder / ("cover." + extension);
    ffmpeg({ "-f", "lavfi", "-i", "testsrc=s=" + std::to_string(width) + "x" + std::to_string(height), "-frames:v",
             "1", file.string() });
    return readFileBytes(file);
}

} // namespace oc::test
