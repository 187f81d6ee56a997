/*
 * Gives feed tests a controllable clock, an event log and scripted server replies, and shuts a
 * feed down at the end. A request to a scripted path is stamped with the manual clock and answered
 * with the next reply, which may itself move that clock forward. What the feed reports back
 * arrives as listener calls that FeedLog flattens into a single vector of events. FeedLog takes no
 * lock, so it has to be read after the notice queue has been drained, while the clock log and the
 * request times have mutexes of their own.
 */
#pragma once

#include "oc_data/general/oc_TrackMedia.h"
#include "oc_services/radiosources/shoutcastradio/oc_IShoutcastStreamer.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ManualClock.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// A manual clock that also logs every sleep.
class LoggingClock : public ManualClock
{
public:
    void sleep(int milliseconds) override
    {
        {
            // The lock covers the log entry and is released before the base class sleeps, so
            // sleepLog() can be called from another thread during a sleep.
            std::lock_guard<std::mutex> guard(lock);
            sleeps.push_back(milliseconds);
        }
        ManualClock::sleep(milliseconds);
    }
    std::vector<int> sleepLog() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return sleeps;
    }

private:
    mutable std::mutex lock;
    std::vector<int> sleeps;
};

// A feed's events in order, as kind and URL, and the media they carried. Read on the test thread after
// its notice queue was drained.
class FeedLog : public IShoutcastStreamer::Listener
{
public:
    struct Event
    {
        std::string kind;
        std::string url;
        ReferenceCountedObjectPtr<TrackMedia> media;
        std::string artist;
        // Also carries the text of "message" events and the delay of "reconnecting" events.
        std::string title;
    };

    void onShoutcastStreamerStarted(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url) override
    {
        add("started", url);
    }
    void onShoutcastStreamerConnected(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url,
                                      const std::string&, const std::string&, const std::string&, int, int) override
    {
        add("connected", url);
    }
    void onShoutcastStreamerStationUnavailable(ReferenceCountedObjectPtr<IShoutcastStreamer>) override
    {
        add("unavailable");
    }
    void onShoutcastStreamerReconnecting(ReferenceCountedObjectPtr<IShoutcastStreamer>, int delayMs) override
    {
        // The delay travels as decimal text in the title, so a delay of 5000 ms is read back as
        // title "5000" with an empty URL.
        add("reconnecting", {}, nullptr, {}, std::to_string(delayMs));
    }
    void onShoutcastStreamerUpdatingStreams(ReferenceCountedObjectPtr<IShoutcastStreamer>) override
    {
        add("updating");
    }
    void onShoutcastStreamerStreamsUpdated(ReferenceCountedObjectPtr<IShoutcastStreamer>) override
    {
        add("updated");
    }
    void onShoutcastStreamerNewMedia(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url,
                                     ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                                     const std::string& title) override
    {
        add("new", url, media, artist, title);
    }
    void onShoutcastStreamerMediaChanged(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url,
                                         ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                                         const std::string& title) override
    {
        add("changed", url, media, artist, title);
    }
    void onShoutcastStreamerMediaFinished(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url,
                                          ReferenceCountedObjectPtr<TrackMedia> media) override
    {
        add("mediafinished", url, media);
    }
    void onShoutcastStreamerFinished(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url) override
    {
        add("finished", url);
    }
    void onShoutcastStreamerMessage(ReferenceCountedObjectPtr<IShoutcastStreamer>, const std::string& url,
                                    const std::string& text) override
    {
        add("message", url, nullptr, {}, text);
    }

    // The title the recorder gave the media, from its last "new" or "changed" event.
    std::string titleOf(const TrackMedia* media) const
    {
        // The loop runs on to the end and overwrites the title, so the latest event wins; media
        // that had no such event gives an empty string. An artist "A" and title "B" give "A - B",
        // and an empty artist gives "B".
        std::string title;
        for (const auto& event : events)
            if ((event.kind == "new" || event.kind == "changed") && event.media.get() == media)
                title = event.artist.empty() ? event.title : event.artist + " - " + event.title;
        return title;
    }

    void add(const std::string& kind, const std::string& url = {}, ReferenceCountedObjectPtr<TrackMedia> media = nullptr,
             const std::string& artist = {}, const std::string& title = {})
    {
        Event event;
        event.kind = kind;
        event.url = url;
        event.media = media;
        event.artist = artist;
        event.title = title;
        // Appending without a lock relies on the events being delivered by one thread at a time
        // and read after the drain.
        events.push_back(event);
    }

    // An empty url matches events of that kind whatever their URL.
    size_t count(const std::string& kind, const std::string& url = {}) const
    {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [&](const Event& event)
                                                 { return event.kind == kind && (url.empty() || event.url == url); }));
    }
    std::vector<Event> of(const std::string& kind) const
    {
        std::vector<Event> matching;
        for (const Event& event : events)
            if (event.kind == kind)
                matching.push_back(event);
        return matching;
    }
    // The kinds of the events, without messages.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const Event& event : events)
            if (event.kind != "message")
                out.push_back(event.kind);
        return out;
    }

    std::vector<Event> events;
};

// Routes of the loopback server whose requests are logged with the time of the feed's clock.
class TimedRoutes
{
public:
    struct Reply
    {
        std::string statusLine = "ICY 200 OK";
        std::string contentType = "audio/mpeg";
        // Audio bytes sent before the clock moves and the connection closes; endless streams on after them.
        size_t bytes = 4000;
        // How far the manual clock is moved once the first bytes are out, so a connection can seem
        // to last long without the test waiting.
        int64_t advanceMs = 0;
        bool endless = false;
        // The pause between two chunks of an endless reply.
        int pauseMs = 10;
    };

    // Both are kept by reference and must outlive this object.
    TimedRoutes(LoopbackServer& server, ManualClock& clock) : server(server), clock(clock) {}

    // The replies are taken in turn; the last one stays.
    void route(const std::string& path, std::vector<Reply> replies)
    {
        // The handler keeps a pointer to this object and its own copy of the replies, so this
        // object must live as long as the server may still call the route. The list needs at least
        // one reply, since the index below is capped at its size minus one.
        server.route(path,
                     [this, path, replies](const ServerRequest&, ServerReply& out)
                     {
                         size_t index = 0;
                         {
                             std::lock_guard<std::mutex> guard(lock);
                             // The number of earlier requests for the path picks the reply. With
                             // two replies, the first three requests get indices 0, 1 and 2, and
                             // the cap turns the last into 1.
                             index = times[path].size();
                             times[path].push_back(clock.millisecondCounter());
                         }
                         // Answered outside the lock, because an endless reply would otherwise
                         // hold it for the whole connection and block timesOf() and the other
                         // routes.
                         answer(replies[std::min(index, replies.size() - 1)], out);
                     });
    }

    std::vector<uint32_t> timesOf(const std::string& path) const
    {
        std::lock_guard<std::mutex> guard(lock);
        // Looked up with find, as operator[] would add an entry and can't be used in a const
        // method.
        const auto found = times.find(path);
        return found == times.end() ? std::vector<uint32_t>() : found->second;
    }
    size_t countOf(const std::string& path) const { return timesOf(path).size(); }

    // Zero bytes means that the headers are sent and then the connection closes, with no body.
    static Reply notFound() { return { "HTTP/1.1 404 Not Found", "text/html", 0 }; }
    static Reply streaming() { return { "ICY 200 OK", "audio/mpeg", 4000, 0, true }; }

private:
    void answer(const Reply& reply, ServerReply& out)
    {
        out.sendStatusLine(reply.statusLine);
        out.sendHeader("Content-Type", reply.contentType);
        out.sendHeader("icy-br", "128");
        out.sendHeader("icy-name", "Loopback Radio");
        out.sendHeader("Connection", "close");
        out.endHeaders();
        // The body is a repeating ramp of 251 values. That period doesn't divide the usual
        // power-of-two buffer sizes, so data shifted by a whole buffer looks different: byte 0 is
        // 0, but byte 256 is 5.
        std::string chunk(reply.bytes, '\0');
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i % 251);
        // When the client has gone, the reply ends here and the clock is not moved.
        if (!chunk.empty() && !out.write(chunk))
            return;
        if (reply.advanceMs > 0)
            clock.advance(reply.advanceMs);
        // Sends the same chunk again and again until a write or a pause reports false.
        while (reply.endless && out.write(chunk) && out.pause(reply.pauseMs))
        {
        }
    }

    LoopbackServer& server;
    ManualClock& clock;
    mutable std::mutex lock;
    // Clock times of the requests for each path, in order of arrival; the length of a list also
    // decides which reply comes next.
    std::map<std::string, std::vector<uint32_t>> times;
};

// Ends a feed in the stream manager's order (listener off, signal, join), then hears what it queued.
template <typename Feed, typename Queue>
void stopFeed(Feed& feed, IShoutcastStreamer::Listener& log, Queue& notices)
{
    // A feed that was never made, or that an earlier call has already stopped, is left alone.
    if (feed == nullptr)
        return;
    feed->removeListener(&log);
    feed->signalStop();
    feed->stop();
    // Notices queued before the join are run here, so the log and whatever those notices touch
    // must still be alive at this point.
    notices.synchronize();
    // Clears the caller's own pointer, which makes a second call return at the null check.
    feed = nullptr;
}

} // namespace oc::test
