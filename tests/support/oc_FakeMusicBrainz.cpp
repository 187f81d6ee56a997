/*
 * Serves scripted MusicBrainz replies over a loopback server. The constructor points the
 * environment at the server and routes its requests to answer, which chooses a queued failure, a
 * registered reply or an empty list, logs the request, calls the hook and then sends. The test and
 * the server's thread share replies, failures, hook and log under one mutex.
 */
#include "support/oc_FakeMusicBrainz.h"

namespace oc::test
{

FakeMusicBrainz::FakeMusicBrainz(std::function<uint32_t()> stampFunction) : stamp(std::move(stampFunction))
{
    environment.set("ORVANE_MUSICBRAINZ_ORIGIN", server.origin());
    server.route("/ws/2/*", [this](const ServerRequest& request, ServerReply& out) { answer(request, out); });
}

FakeMusicBrainz::~FakeMusicBrainz()
{
    // The handler uses members that are destroyed before the server, so the server has to stop
    // first.
    server.stop();
}

void FakeMusicBrainz::reply(const std::string& resource, const std::string& query, const std::string& xml)
{
    std::lock_guard<std::mutex> guard(lock);
    replies[{ resource, query }] = xml;
}

void FakeMusicBrainz::failNext(int status, int count)
{
    std::lock_guard<std::mutex> guard(lock);
    // Entries are served in order: failNext(503, 3) and then dropNext(1) give three 503s and one
    // dropped request. A count below one still costs one request.
    failures.emplace_back(status, count);
}

void FakeMusicBrainz::dropNext(int count)
{
    failNext(0, count);
}

void FakeMusicBrainz::onRequest(std::function<void(const Request&)> function)
{
    std::lock_guard<std::mutex> guard(lock);
    hook = std::move(function);
}

std::vector<FakeMusicBrainz::Request> FakeMusicBrainz::requests() const
{
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

std::string FakeMusicBrainz::document(const std::string& inner)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#" xmlns:ns2="http://musicbrainz.org/ns/ext#-2.0">)" +
           inner + "</metadata>";
}

std::string FakeMusicBrainz::artistList(const std::vector<Artist>& artists)
{
    std::string inner = "<artist-list count=\"" + std::to_string(artists.size()) + "\" offset=\"0\">";
    // Ids and names are inserted unescaped, so callers pass text that is already valid XML.
    for (const Artist& artist : artists)
        inner += "<artist id=\"" + artist.id + "\" type=\"Group\" ns2:score=\"" + std::to_string(artist.score) +
                 "\"><name>" + artist.name + "</name><sort-name>" + artist.name + "</sort-name></artist>";
    return document(inner + "</artist-list>");
}

std::string FakeMusicBrainz::emptyList(const std::string& resource)
{
    return document("<" + resource + "-list count=\"0\" offset=\"0\"/>");
}

void FakeMusicBrainz::answer(const ServerRequest& request, ServerReply& out)
{
    Request logged;
    logged.resource = request.path.substr(std::string("/ws/2/").size());
    // "/ws/2/artist/" and "/ws/2/artist" both become "artist", the form used as the key in reply.
    if (!logged.resource.empty() && logged.resource.back() == '/')
        logged.resource.pop_back();
    logged.query = request.param("query");
    logged.userAgent = request.header("user-agent");
    logged.stamp = stamp ? stamp() : 0;

    std::string body = emptyList(logged.resource);
    int status = 200;
    std::function<void(const Request&)> observer;
    {
        std::lock_guard<std::mutex> guard(lock);
        // A pending failure wins over a registered reply, which stays available for later
        // requests.
        if (!failures.empty())
        {
            status = failures.front().first;
            if (--failures.front().second <= 0)
                failures.erase(failures.begin());
        }
        else if (auto found = replies.find({ logged.resource, logged.query }); found != replies.end())
            body = found->second;
        logged.status = status;
        log.push_back(logged);
        observer = hook;
    }
    // Called on a copy outside the lock, so the hook may itself call reply, failNext or requests
    // without deadlocking. What it changes affects later requests, as this one's answer is already
    // chosen.
    if (observer)
        observer(logged);
    if (status == 0)
        return;
    out.send(status, status == 200 ? "application/xml" : "text/plain", status == 200 ? body : "busy");
}

} // namespace oc::test
