// 100 recording feeds on loopback streams paced at 128 kbit/s, every byte checked in the files. The CPU time
// of the feed threads (their own thread clocks) is set against a plain socket-to-file copy of the same 100
// streams in the same run. Counters, as shares of one core over the streams' length (twenty seconds, long
// enough that connecting does not dominate): the feeds' connections up to the media's finish (thread, script
// engine and transfer set-up included), their streaming part alone (first audio bytes to the finish), the
// plain copy; and the ratios to the copy. Each feed counts once: a feed that connects again after its
// stream ended adds neither its time nor its second file.
#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "support/oc_NullLibrary.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const int kStreams = 100;
const int kBytesPerSecond = 16000; // 128 kbit/s
const int kTickMs = 100;
// How long each stream lasts: OC_BENCH_FEED_SECONDS (default 20, long enough that set-up does not dominate;
// the test script's brief run of every bench asks for less).
int streamSeconds()
{
    static const int seconds = []
    {
        const char* text = std::getenv("OC_BENCH_FEED_SECONDS");
        const int asked = text != nullptr ? std::atoi(text) : 0;
        return asked > 0 ? asked : 20;
    }();
    return seconds;
}

size_t streamByteCount()
{
    return static_cast<size_t>(kBytesPerSecond) * static_cast<size_t>(streamSeconds());
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

std::string streamBytes(int stream)
{
    std::string bytes(streamByteCount(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(stream)) % 251);
    return bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool sendAll(int socket, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Answers GET /s<n> with an ICY stream of stream n's bytes, paced in ticks, and closes; 127.0.0.1 only.
class PacedServer
{
public:
    PacedServer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 256) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] { acceptLoop(); });
    }
    ~PacedServer()
    {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        acceptor.join();
        for (std::thread& connection : connections)
            connection.join();
    }

    std::string url(int stream) const { return "http://127.0.0.1:" + std::to_string(port) + "/s" + std::to_string(stream); }
    int getPort() const { return port; }

private:
    void acceptLoop()
    {
        for (;;)
        {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            connections.emplace_back([this, client] { serve(client); });
        }
    }

    void serve(int client)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t at = request.find("/s");
        const int stream = at == std::string::npos ? 0 : std::atoi(request.c_str() + at + 2);
        const std::string head = "ICY 200 OK\r\nContent-Type: audio/mpeg\r\nicy-br: 128\r\n\r\n";
        const std::string body = streamBytes(stream);
        const size_t perTick = static_cast<size_t>(kBytesPerSecond) * kTickMs / 1000;
        auto next = std::chrono::steady_clock::now();
        bool open = sendAll(client, head.data(), head.size());
        for (size_t sent = 0; open && sent < body.size() && !stopping; sent += perTick)
        {
            open = sendAll(client, body.data() + sent, std::min(perTick, body.size() - sent));
            next += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(next);
        }
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptor;
    std::vector<std::thread> connections;
};

// Collects the finished media and the CPU clocks of the feed threads.
class CountingLibrary : public oc::test::NullLibrary
{
public:
    // Runs on the feed thread at the first audio bytes: what the thread used until then is the connection's
    // set-up (thread, script engine, transfer).
    void addTrackMedia(oc::ReferenceCountedObjectPtr<oc::TrackMedia> media, oc::ReferenceCountedObjectPtr<oc::TrackList>,
                       const std::string&, const std::string&, bool, bool) override
    {
        const double cpu = threadCpuSeconds();
        std::lock_guard<std::mutex> guard(lock);
        if (!started.insert(media->getFeedName()).second)
            return; // connected again: its first connection is the one measured
        setupSeconds += cpu;
    }
    void finishTrackMedia(oc::ReferenceCountedObjectPtr<oc::TrackMedia> media,
                          oc::ReferenceCountedObjectPtr<oc::TrackList>) override
    {
        // On the feed thread: the time up to here ends the streaming part.
        const double cpu = threadCpuSeconds();
        std::lock_guard<std::mutex> guard(lock);
        if (!finishedFeeds.insert(media->getFeedName()).second)
            return;
        finishSeconds += cpu;
        finished.push_back({ media->getFeedName(), media->getFile().getFullPathName() });
        changed.notify_all();
    }

    bool waitForAll(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60 + streamSeconds()), [&] { return finished.size() >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> finished; // feed name, file
    std::set<std::string> started;       // feed names
    std::set<std::string> finishedFeeds; // feed names
    double setupSeconds = 0;
    double finishSeconds = 0;
};

struct Run
{
    double cpuSeconds = 0;
    // Of the feeds: from the first audio bytes to the media's finish.
    double streamingSeconds = 0;
    double setupSeconds = 0;
    double wallSeconds = 0;
    bool intact = true;
};

Run recordWithFeeds(PacedServer& server)
{
    oc::ReferenceCountedObjectPtr<CountingLibrary> library = new CountingLibrary();
    std::vector<oc::ReferenceCountedObjectPtr<oc::IShoutcastStreamer>> feeds;
    const auto started = std::chrono::steady_clock::now();
    for (int stream = 0; stream < kStreams; ++stream)
    {
        oc::ReferenceCountedObjectPtr<oc::Radio> station = oc::Radio::New();
        station->setName("s" + std::to_string(stream));
        oc::RadioStream address;
        address.Url(server.url(stream));
        station->Streams({ address });
        feeds.push_back(oc::ShoutcastRecorder::New(std::make_unique<oc::ThreadWithCallQueue>(station->getName().c_str()),
                                                   library.get(), station.get(), oc::TrackList::New(station.get()),
                                                   station, "", false, false, false));
        feeds.back()->start();
    }
    Run run;
    run.intact = library->waitForAll(kStreams);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (auto& feed : feeds)
        feed->signalStop();
    for (auto& feed : feeds)
        feed->stop();

    std::lock_guard<std::mutex> guard(library->lock);
    run.cpuSeconds = library->finishSeconds;
    run.setupSeconds = library->setupSeconds;
    run.streamingSeconds = library->finishSeconds - library->setupSeconds;
    for (const auto& [name, file] : library->finished)
    {
        run.intact = run.intact && readFile(file) == streamBytes(std::atoi(name.c_str() + 1));
        std::error_code ignored;
        fs::remove(file, ignored);
    }
    return run;
}

// The plain copy: one thread per stream reads the socket and writes the body to a file.
Run copyWithSockets(PacedServer& server, const fs::path& folder)
{
    std::vector<std::thread> copies;
    std::vector<double> cpu(kStreams, 0);
    std::vector<bool> intact(kStreams, false);
    const auto started = std::chrono::steady_clock::now();
    for (int stream = 0; stream < kStreams; ++stream)
        copies.emplace_back(
            [&, stream]
            {
                const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address {};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(static_cast<uint16_t>(server.getPort()));
                const fs::path file = folder / ("copy" + std::to_string(stream));
                if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                {
                    const std::string request = "GET /s" + std::to_string(stream) + " HTTP/1.0\r\n\r\n";
                    sendAll(socket, request.data(), request.size());
                    std::ofstream out(file, std::ios::binary);
                    std::string head;
                    bool inBody = false;
                    char buffer[16384];
                    for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
                    {
                        if (inBody)
                        {
                            out.write(buffer, got);
                            continue;
                        }
                        head.append(buffer, static_cast<size_t>(got));
                        const size_t end = head.find("\r\n\r\n");
                        if (end == std::string::npos)
                            continue;
                        inBody = true;
                        out.write(head.data() + end + 4, static_cast<std::streamsize>(head.size() - end - 4));
                    }
                }
                ::close(socket);
                cpu[stream] = threadCpuSeconds();
                intact[stream] = readFile(file) == streamBytes(stream);
                std::error_code ignored;
                fs::remove(file, ignored);
            });
    for (std::thread& copy : copies)
        copy.join();
    Run run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (int stream = 0; stream < kStreams; ++stream)
    {
        run.cpuSeconds += cpu[stream];
        run.intact = run.intact && intact[stream];
    }
    return run;
}

void BM_RecordingFeedsAgainstPlainCopy(benchmark::State& state)
{
    for (const char* variable : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        unsetenv(variable);
    std::string pattern = (fs::temp_directory_path() / "oc-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path folder = pattern;
    fs::create_directories(folder / "storage");
    const oc::File previousStorage = oc::SystemInfo::getStorageDirectory();
    oc::SystemInfo::setStorageDirectory(oc::File((folder / "storage").string()));
    oc::TracerScriptingBridge::Register();
    oc::OCHttpShoutcastRecorderScriptingBridge::Register();
    PacedServer server;

    Run feeds, copy;
    for (auto _ : state)
    {
        feeds = recordWithFeeds(server);
        copy = copyWithSockets(server, folder);
        if (!feeds.intact || !copy.intact)
        {
            state.SkipWithError(!feeds.intact ? "a recorded file differs from its stream" : "a copy differs");
            break;
        }
    }
    const double streamingSeconds = streamSeconds();
    // Connections up to the finish, their set-up included, and the streaming part alone.
    state.counters["feed_core_share"] = feeds.cpuSeconds / streamingSeconds;
    state.counters["feed_streaming_core_share"] = feeds.streamingSeconds / streamingSeconds;
    state.counters["feed_setup_ms"] = feeds.setupSeconds * 1000 / kStreams;
    state.counters["copy_core_share"] = copy.cpuSeconds / streamingSeconds;
    state.counters["cpu_ratio"] = copy.cpuSeconds > 0 ? feeds.cpuSeconds / copy.cpuSeconds : 0;
    state.counters["streaming_cpu_ratio"] = copy.cpuSeconds > 0 ? feeds.streamingSeconds / copy.cpuSeconds : 0;
    state.counters["feed_wall_s"] = feeds.wallSeconds;
    state.counters["streams"] = kStreams;
    oc::SystemInfo::setStorageDirectory(previousStorage);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RecordingFeedsAgainstPlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
