/*
 * Serves a looped MP3 programme to each client at the pace of a clock. An accept thread starts one
 * thread per connection, and serve() there sends whatever audio livePosition() says is due. Faults
 * are injected through shared state in Impl: a connection remembers the generation it was accepted
 * under and ends once drop(), goDown() or stop() has moved that number on. The lock in Impl guards
 * this state, and its condition variable cuts waits short. Call start() before connecting; stop()
 * joins every thread.
 */
#include "support/oc_LiveIcyStation.h"

#include "support/oc_Fixtures.h"
#include "support/oc_LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace oc::test
{

namespace
{
constexpr int tickMs = 20;
constexpr size_t sendPiece = 4096;

const char* const drasculaTracks[] = { "track2.ogg", "track3.ogg", "track4.ogg", "track5.ogg",
                                       "track6.ogg", "track7.ogg", "track8.ogg", "track9.ogg" };

// With linger on and a time of zero, close discards unsent data and sends a RST. Otherwise the
// shutdown sends a FIN first.
void closeSocket(int socket, LiveIcyStation::Close how)
{
    if (how == LiveIcyStation::Close::Reset)
    {
        linger hard { 1, 0 };
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    else
        shutdown(socket, SHUT_WR);
    ::close(socket);
}

// Collects bytes until the blank line that ends the request, polling in 20 ms steps for about 2 s.
// Timeout, error or a closed peer gives false, after which serve() still answers, only without
// metadata.
bool readRequest(int socket, std::string& head)
{
    char buffer[1024];
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (head.find("\r\n\r\n") == std::string::npos)
    {
        pollfd wait { socket, POLLIN, 0 };
        if (std::chrono::steady_clock::now() > due || poll(&wait, 1, tickMs) < 0)
            return false;
        if ((wait.revents & POLLIN) == 0)
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        head.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

bool asksForMetadata(std::string head)
{
    // Header names are case-insensitive, so the whole request is lowered before the search.
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.find("icy-metadata: 1") != std::string::npos;
}
} // namespace

std::vector<LiveSong> makeLiveSongs(const std::filesystem::path& folder, int count, double seconds)
{
    std::filesystem::create_directories(folder);
    std::vector<LiveSong> songs;
    const int available = static_cast<int>(sizeof drasculaTracks / sizeof drasculaTracks[0]);
    for (int i = 0; i < count; ++i)
    {
        const std::filesystem::path mp3 = folder / ("live-song-" + std::to_string(i) + ".mp3");
        // The tracks repeat once they run out: with 8 of them, song 8 uses the first again.
        const std::string source = std::string("/usr/share/scummvm/drascula/audio/") + drasculaTracks[i % available];
        // A loop of the track, so that a short track still fills the song.
        ffmpeg({ "-stream_loop",   "-1",         "-i",   source, "-t",          std::to_string(seconds),
                 "-map_metadata",  "-1",         "-ac",  "2",    "-ar",         "44100",
                 "-c:a",           "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                 "-id3v2_version", "0",          "-f",   "mp3",  mp3.string() });
        // Numbers in the tags start at 1 while file names start at 0, so live-song-0.mp3 is "Live
        // Artist 1 - Song 1".
        LiveSong song;
        song.artist = "Live Artist " + std::to_string(i + 1);
        song.title = "Song " + std::to_string(i + 1);
        song.mp3 = readFileBytes(mp3);
        song.seconds = seconds;
        songs.push_back(song);
    }
    return songs;
}

struct LiveIcyStation::Impl
{
    mutable std::mutex lock;
    std::condition_variable changed;
    int listener = -1;
    bool running = false;
    bool down = false;
    uint64_t generation = 0; // a drop moves it on; a connection of an older one ends
    // Written together with the generation, so a connection that sees the new generation also
    // finds how to close.
    Close dropHow = Close::Fin;
    SteadyTime started;
    // Stays at the clock's epoch until stall() is called, which reads as a stall long over.
    SteadyTime stallUntil;
    SteadyTime back;
    std::atomic<int64_t> shiftTotal { 0 };
    std::vector<SteadyTime> accepts;
    std::vector<SteadyTime> clientCloses;
    std::thread acceptThread;
    std::thread outageThread;
    // Finished threads remain here, still joinable, until stop() collects them.
    std::vector<std::thread> connections;
};

LiveIcyStation::LiveIcyStation(LiveIcyOptions stationOptions) : impl(std::make_unique<Impl>()), options(stationOptions)
{
    // An empty list would leave an empty programme, and positions are taken modulo its size.
    if (options.songs.empty())
        throw std::invalid_argument("a live station needs songs");
    for (const LiveSong& song : options.songs)
    {
        // The offset is noted before the song is appended: songs of 100 and 50 bytes give starts 0
        // and 100 in a programme of 150.
        starts.push_back(programme.size());
        programme += song.mp3;
    }
}

LiveIcyStation::~LiveIcyStation()
{
    stop();
}

void LiveIcyStation::start()
{
    {
        std::lock_guard<std::mutex> guard(impl->lock);
        // Must be set before the accept thread starts, since that thread returns as soon as it
        // finds running false.
        impl->running = true;
        impl->started = std::chrono::steady_clock::now();
    }
    listen();
    impl->acceptThread = std::thread([this] { acceptLoop(); });
}

void LiveIcyStation::stop()
{
    {
        std::lock_guard<std::mutex> guard(impl->lock);
        // Makes a second call harmless, such as the destructor's after an explicit stop().
        if (!impl->running)
            return;
        impl->running = false;
        ++impl->generation;
        impl->changed.notify_all();
    }
    // The order matters: once the accept thread is gone no connection is added, and once the
    // outage thread is gone no new listener can appear after closeListener().
    if (impl->acceptThread.joinable())
        impl->acceptThread.join();
    if (impl->outageThread.joinable())
        impl->outageThread.join();
    closeListener();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(impl->lock);
        // The threads are moved out and joined without the lock, because serve() takes that lock
        // on its way out.
        threads.swap(impl->connections);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string LiveIcyStation::url() const
{
    return "http://127.0.0.1:" + std::to_string(boundPort.load()) + "/live";
}

void LiveIcyStation::listen()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // Lets comeBack() bind the port again while old connections linger in TIME_WAIT.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 at the first call lets the system choose. The choice is read back below and kept, so
    // later calls bind the same port.
    address.sin_port = htons(static_cast<uint16_t>(boundPort.load()));
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 16) != 0)
    {
        ::close(socket);
        throw std::runtime_error("the live station cannot listen on 127.0.0.1:" + std::to_string(boundPort.load()));
    }
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->listener = socket;
    impl->down = false;
}

void LiveIcyStation::closeListener()
{
    std::lock_guard<std::mutex> guard(impl->lock);
    if (impl->listener >= 0)
        ::close(impl->listener);
    impl->listener = -1;
}

void LiveIcyStation::acceptLoop()
{
    for (;;)
    {
        int listener = -1;
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> guard(impl->lock);
            if (!impl->running)
                return;
            listener = impl->down ? -1 : impl->listener;
            // Read under the same lock as the accept, so a drop that comes later also ends this
            // connection.
            generation = impl->generation;
            if (listener < 0)
            {
                impl->changed.wait_for(guard, std::chrono::milliseconds(tickMs));
                continue;
            }
            // Accepting under the lock keeps goDown from closing the socket in the middle of it.
            pollfd wait { listener, POLLIN, 0 };
            // A timeout of 0 avoids holding the lock while waiting; the pause happens after the
            // unlock.
            if (poll(&wait, 1, 0) <= 0 || (wait.revents & POLLIN) == 0)
            {
                guard.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            impl->accepts.push_back(std::chrono::steady_clock::now());
            ++open;
            impl->connections.emplace_back([this, client, generation] { serve(client, generation); });
        }
    }
}

uint64_t LiveIcyStation::livePosition() const
{
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - impl->started).count() * options.speed;
    // 1 kbit/s is 125 bytes per second, so 128 kbit/s is 16000. After 3 s that gives 48000, or
    // 480000 at speed 10.
    return static_cast<uint64_t>(elapsed * options.bitRate * 125.0);
}

size_t LiveIcyStation::songAt(uint64_t streamByte) const
{
    const uint64_t at = streamByte % programme.size();
    // Finds the first start beyond the position; the song before it is the one wanted. With starts
    // 0 and 100 and a size of 150, byte 270 wraps to 120 and gives song 1. As starts[0] is 0, the
    // subtraction cannot go below 0.
    const auto next = std::upper_bound(starts.begin(), starts.end(), at);
    return static_cast<size_t>(next - starts.begin()) - 1;
}

std::string LiveIcyStation::blockFor(uint64_t streamByte, std::string& lastTitle) const
{
    const std::string title =
        options.fixedTitle.empty() ? options.songs[songAt(streamByte)].streamTitle() : options.fixedTitle;
    // A single zero byte is a metadata block of length 0, meaning the title is unchanged.
    // lastTitle belongs to the connection, so a new client gets the title in its first block.
    if (title == lastTitle)
        return std::string(1, '\0');
    lastTitle = title;
    return icyMetadataBlock(title);
}

// Sends everything in as many pieces as the socket takes. The generation is checked each round, so
// a drop gets through within about 20 ms even when the client reads nothing. False means the
// connection is over.
bool LiveIcyStation::sendAll(int socket, const std::string& bytes, uint64_t generation)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        {
            std::lock_guard<std::mutex> guard(impl->lock);
            if (impl->generation != generation)
                return false;
        }
        pollfd wait { socket, POLLOUT, 0 };
        if (poll(&wait, 1, tickMs) <= 0)
            continue;
        if ((wait.revents & (POLLERR | POLLHUP)) != 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t put = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (put <= 0)
            return false;
        sent += static_cast<size_t>(put);
    }
    return true;
}

void LiveIcyStation::serve(int socket, uint64_t generation)
{
    std::string head;
    const bool metadata = readRequest(socket, head) && asksForMetadata(head) && options.metaint > 0;
    const int announced = options.announcedBitRate > 0 ? options.announcedBitRate : options.bitRate;
    std::string reply = "ICY 200 OK\r\ncontent-type: " + options.contentType + "\r\nicy-name: Live Loopback\r\n" +
                        "icy-br: " + std::to_string(announced) + "\r\n";
    if (metadata)
        reply += "icy-metaint: " + std::to_string(options.metaint) + "\r\n";
    reply += "\r\n";
    const uint64_t burst = static_cast<uint64_t>(options.burstSeconds * options.bitRate * 125.0);
    const uint64_t live = livePosition();
    // Starts behind live by the burst: 2 s at 128 kbit/s is 32000 bytes, so at live position 48000
    // it begins at 16000. A station younger than the burst starts at 0.
    uint64_t position = live > burst ? live - burst : 0;
    int64_t countdown = options.metaint;
    // Starting from the current total means that only shifts made after this point affect the
    // connection.
    int64_t shiftApplied = impl->shiftTotal.load();
    std::string lastTitle;
    bool stalled = false;
    bool ok = sendAll(socket, reply, generation);
    while (ok)
    {
        SteadyTime stallUntil;
        {
            std::unique_lock<std::mutex> guard(impl->lock);
            // Sets the pace of one round per 20 ms, and a drop wakes it early.
            impl->changed.wait_for(guard, std::chrono::milliseconds(tickMs));
            if (impl->generation != generation)
                break;
            stallUntil = impl->stallUntil;
        }
        // Comes before the stall check so that a client leaving during a stall is noticed too.
        if (clientClosed(socket))
            break;
        if (std::chrono::steady_clock::now() < stallUntil)
        {
            stalled = true;
            continue;
        }
        // A stalled server goes on live: what was played meanwhile is missed.
        if (stalled)
            position = std::max(position, livePosition());
        stalled = false;
        const uint64_t target = livePosition();
        std::string out;
        // Caps one round at about 64 KiB. A connection further behind catches up over the next
        // rounds, with the generation checked in between.
        while (position < target && out.size() < 16 * sendPiece)
        {
            if (metadata && countdown == 0)
            {
                const int64_t shift = impl->shiftTotal.load();
                if (shift != shiftApplied)
                {
                    // A shift of 700 postpones the due block by 700 more audio bytes. Afterwards
                    // the interval is the usual one, so later blocks stay 700 bytes off from where
                    // the client looks.
                    countdown += shift - shiftApplied;
                    shiftApplied = shift;
                    continue;
                }
                out += blockFor(position, lastTitle);
                countdown = options.metaint;
            }
            uint64_t run = std::min<uint64_t>(target - position, sendPiece);
            // Stops the run exactly where the next block is due: an interval of 8192 is sent as
            // two runs of 4096, then the block. Blocks do not move position, which counts audio
            // only.
            if (metadata)
                run = std::min<uint64_t>(run, static_cast<uint64_t>(countdown));
            for (uint64_t i = 0; i < run; ++i)
                out += programme[(position + i) % programme.size()];
            position += run;
            if (metadata)
                countdown -= static_cast<int64_t>(run);
        }
        if (!out.empty())
            ok = sendAll(socket, out, generation);
    }
    Close how = Close::Fin;
    {
        std::lock_guard<std::mutex> guard(impl->lock);
        // Fin until the first drop; after that the latest drop's way applies, even if the client
        // ended the connection.
        how = impl->dropHow;
    }
    closeSocket(socket, how);
    --open;
}

bool LiveIcyStation::clientClosed(int socket)
{
    char byte = 0;
    // Peeking leaves any data in place. 0 means the client closed, and an error other than
    // "nothing to read" means a broken connection; both are recorded with the time.
    const ssize_t got = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
        return false;
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->clientCloses.push_back(std::chrono::steady_clock::now());
    return true;
}

std::vector<LiveIcyStation::SteadyTime> LiveIcyStation::clientCloseTimes() const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    return impl->clientCloses;
}

void LiveIcyStation::drop(Close how)
{
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->dropHow = how;
    ++impl->generation;
    impl->changed.notify_all();
}

void LiveIcyStation::goDown(Close how)
{
    {
        std::lock_guard<std::mutex> guard(impl->lock);
        impl->down = true;
        // The listener is closed before the connections are dropped, so a client that reconnects
        // at once is refused.
        if (impl->listener >= 0)
            ::close(impl->listener);
        impl->listener = -1;
    }
    // Called after the lock is released, because drop() takes it itself.
    drop(how);
}

void LiveIcyStation::comeBack()
{
    // The port was ours a moment ago; a bind may still need a moment while the old sockets close.
    for (int attempt = 0;; ++attempt)
    {
        try
        {
            listen();
            break;
        }
        catch (const std::runtime_error&)
        {
            // Up to 51 tries with 20 ms between them, about a second, before the error goes to the
            // caller.
            if (attempt == 50)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
        }
    }
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->back = std::chrono::steady_clock::now();
    impl->changed.notify_all();
}

void LiveIcyStation::outage(std::chrono::milliseconds length, Close how)
{
    goDown(how);
    if (length.count() < 0)
        return;
    // Assigning to a thread that is still joinable would terminate the process, so an earlier
    // outage is waited for first.
    if (impl->outageThread.joinable())
        impl->outageThread.join();
    impl->outageThread = std::thread(
        [this, length]
        {
            std::unique_lock<std::mutex> guard(impl->lock);
            const auto due = std::chrono::steady_clock::now() + length;
            // The condition keeps the notification of another drop from shortening the outage;
            // only stop() does.
            impl->changed.wait_until(guard, due, [&] { return !impl->running; });
            if (!impl->running)
                return;
            // comeBack() locks the same mutex, which is not recursive.
            guard.unlock();
            try
            {
                comeBack();
            }
            catch (const std::exception& failure)
            {
                // Caught here because an exception leaving a thread would terminate the process.
                std::fprintf(stderr, "the live station did not come back: %s\n", failure.what());
            }
        });
}

void LiveIcyStation::stall(std::chrono::milliseconds length)
{
    std::lock_guard<std::mutex> guard(impl->lock);
    // Replaces an earlier stall instead of adding to it. Connections notice it in their next
    // round.
    impl->stallUntil = std::chrono::steady_clock::now() + length;
}

void LiveIcyStation::shiftMetaint(int bytes)
{
    // Shifts add up, and each open connection applies the difference when its next block is due.
    impl->shiftTotal += bytes;
}

LiveIcyStation::SteadyTime LiveIcyStation::backAt() const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    // The clock's epoch until the first comeBack(), as start() does not set it.
    return impl->back;
}

std::vector<LiveIcyStation::SteadyTime> LiveIcyStation::acceptTimes() const
{
    std::lock_guard<std::mutex> guard(impl->lock);
    return impl->accepts;
}

} // namespace oc::test
