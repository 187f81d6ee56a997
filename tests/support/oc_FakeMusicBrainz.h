#pragma once

// A loopback stand-in for the MusicBrainz web service (version 2, XML replies), for tests.
//
//     oc::test::FakeMusicBrainz musicBrainz([&] { return clock.millisecondCounter(); });
//     // while the object lives, ORVANE_MUSICBRAINZ_ORIGIN points at it
//     musicBrainz.reply("artist", "Foo", oc::test::FakeMusicBrainz::artistList({ { "id-1", "Foo", 100 } }));
//     musicBrainz.failNext(503, 3);   // the next three requests get that status
//     musicBrainz.dropNext(1);        // the next request gets no reply at all
//     musicBrainz.requests()[0].query;
//
// Replies are chosen by resource ("artist", "recording", "release") and the exact query text; any other
// query gets an empty list of its resource. Every request is logged with the stamp function's value when
// it arrived.

#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

class FakeMusicBrainz
{
public:
    struct Request
    {
        std::string resource;
        std::string query;
        uint32_t stamp = 0;
        int status = 0; // 0: dropped without a reply
        std::string userAgent;
    };

    struct Artist
    {
        std::string id;
        std::string name;
        int score = 100;
    };

    explicit FakeMusicBrainz(std::function<uint32_t()> stamp = {});
    ~FakeMusicBrainz();
    FakeMusicBrainz(const FakeMusicBrainz&) = delete;
    FakeMusicBrainz& operator=(const FakeMusicBrainz&) = delete;

    void reply(const std::string& resource, const std::string& query, const std::string& xml);
    void failNext(int status, int count = 1);
    void dropNext(int count = 1);
    // Called with each request before it is answered (on the server's thread).
    void onRequest(std::function<void(const Request&)> hook);

    std::vector<Request> requests() const;
    std::string origin() const { return server.origin(); }

    // Reply documents in the service's namespaces; the parts go inside the metadata element.
    static std::string document(const std::string& inner);
    static std::string artistList(const std::vector<Artist>& artists);
    static std::string emptyList(const std::string& resource);

private:
    void answer(const ServerRequest& request, ServerReply& out);

    HttpTestEnvironment environment;
    LoopbackServer server;
    std::function<uint32_t()> stamp;
    mutable std::mutex lock;
    std::map<std::pair<std::string, std::string>, std::string> replies;
    std::vector<std::pair<int, int>> failures; // status, remaining count; 0 drops
    std::function<void(const Request&)> hook;
    std::vector<Request> log;
};

} // namespace oc::test
