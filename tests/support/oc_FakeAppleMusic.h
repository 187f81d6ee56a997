#pragma once

// A loopback stand-in for the Apple Music catalogue and its artwork server, for tests.
//
//     oc::test::FakeAppleMusic catalogue;   // while it lives, the ORVANE_APPLE_MUSIC_* settings point at it,
//                                           // with a P-256 key made by the openssl tool
//     catalogue.cover("image/png", oc::test::FakeAppleMusic::makeCover(600, 600, "png"));
//     catalogue.searchStatus(503);          // the search answers with that status instead
//     catalogue.searches();                 // the search requests so far
//
// The search answers one song whose artwork address points at the fake's "/art/cover" (with "{w}" and
// "{h}" in it), sized 3000 × 3000.

#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

class FakeAppleMusic
{
public:
    static constexpr const char* keyId = "KEY1234567";
    static constexpr const char* teamId = "TEAM123456";

    FakeAppleMusic();
    ~FakeAppleMusic();
    FakeAppleMusic(const FakeAppleMusic&) = delete;
    FakeAppleMusic& operator=(const FakeAppleMusic&) = delete;

    void cover(const std::string& contentType, const std::string& bytes);
    void searchStatus(int status);

    std::vector<ServerRequest> searches() const;
    size_t coverDownloads() const { return server.requestCount("/art/cover"); }
    const std::string& privateKey() const { return key; }
    LoopbackServer& loopback() { return server; }

    // An image of that size in the format ffmpeg writes for the extension ("png", "jpg", "gif").
    static std::string makeCover(int width, int height, const std::string& extension);

private:
    TempDir dir;
    HttpTestEnvironment environment;
    LoopbackServer server;
    std::string key;
    mutable std::mutex lock;
    int status = 200;
    std::string coverType = "image/png";
    std::string coverBytes;
};

} // namespace oc::test
