// The whole engine as the program builds it (engine root, library, stream manager, the mixer on the virtual
// output capturing nothing), in a fresh home, recording N loopback stations in the background, split at their
// titles, while nothing plays; N = 0 is the idle engine with its library open. Each station streams a looped
// MP3 at 128 kbit/s with a new title every 20 s. Over a window that starts once every station streams, the
// counters give the engine's share of one core ("engine_percent": the process without the bench's server),
// the threads that cost most (by name, "cpu% <name>"), the resident memory, and, in the same run after the
// engine has shut down, a plain socket-to-file copy of the same N streams over as long a window.
//
// The engine and the copy take turns (engine first, then copy first, and so on), so that a load on the machine
// falls on both; the figures are the medians over the rounds.
//
// Environment: OC_BENCH_ENGINE_STATIONS (a comma list, default "0,1,10"), OC_BENCH_ENGINE_SECONDS (the
// window, default 4), OC_BENCH_ENGINE_ROUNDS (engine and copy windows each, default 2) and
// OC_BENCH_ENGINE_TITLE_SECONDS (how long a title lasts, default 20: a title change in every short window).
// Each station's titles change at their own second, spread evenly over the title length, as the stations of
// a real listener's library do. The full run at a real rate: OC_BENCH_ENGINE_STATIONS=0,1,10,100
// OC_BENCH_ENGINE_SECONDS=60 OC_BENCH_ENGINE_TITLE_SECONDS=180.
#include "../oc_core/oc_BenchFfmpeg.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/core/oc_OVCoreImp.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"

#include "coreaudio/oc_VirtualAudio.h"
#include "systemconfiguration/oc_Reachability.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The message loop's own step (juce_events): dispatches one message, sleeping until one comes.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

namespace fs = std::filesystem;

constexpr int engineBenchBytesPerSecond = 16000; // 128 kbit/s
constexpr int engineBenchMetaInt = 16000;        // a metadata block every second
constexpr int engineBenchDefaultTitleSeconds = 20;
constexpr int engineBenchTickMs = 100;
const char* const engineBenchServerThread = "bench icy";
const char* const engineBenchCopyThread = "bench copy";

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

int envInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU seconds of each living thread of the process, by thread id, with its name (schedstat: nanoseconds).
struct ThreadTimes
{
    std::map<std::string, std::pair<std::string, double>> byId;

    static ThreadTimes now()
    {
        ThreadTimes times;
        for (const auto& task : fs::directory_iterator("/proc/self/task"))
        {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            std::ifstream schedstat(task.path() / "schedstat");
            double nanoseconds = 0;
            if (!(schedstat >> nanoseconds))
                continue;
            times.byId[task.path().filename().string()] = { name, nanoseconds / 1e9 };
        }
        return times;
    }

    // Seconds used since `before`, summed by thread name; threads that ended meanwhile are not in it.
    std::map<std::string, double> since(const ThreadTimes& before) const
    {
        std::map<std::string, double> byName;
        for (const auto& [id, entry] : byId)
        {
            const auto earlier = before.byId.find(id);
            byName[entry.first] += entry.second - (earlier == before.byId.end() ? 0.0 : earlier->second.second);
        }
        return byName;
    }
};

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

bool sendAllBytes(int socket, const char* data, size_t size)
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

std::string titleBlock(const std::string& title)
{
    std::string text = "StreamTitle='" + title + "';";
    const size_t blocks = (text.size() + 15) / 16;
    text.resize(blocks * 16, '\0');
    return std::string(1, static_cast<char>(blocks)) + text;
}

// Answers GET /s<n> with an endless ICY stream of the MP3 in a loop, paced in ticks, titles in its metadata;
// anything else with 404. 127.0.0.1 only; every thread is named, so that its time is not the engine's.
// Stream n starts with a title and changes it every titleSeconds, n x titleSeconds / stations seconds into
// each period, so that the stations' changes are spread over the period.
class EngineBenchServer
{
public:
    EngineBenchServer(std::string audio, int stations, int titleSeconds)
        : audio(std::move(audio)), stations(std::max(stations, 1)), titleSeconds(std::max(titleSeconds, 1))
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 512) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] { acceptLoop(); });
    }
    ~EngineBenchServer()
    {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        acceptor.join();
        std::lock_guard<std::mutex> guard(lock);
        for (std::thread& connection : connections)
            connection.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string url(int stream) const { return origin() + "/s" + std::to_string(stream); }
    int getPort() const { return port; }
    // Connections that have been sent at least `seconds` of audio.
    int streamingFor(int seconds) const
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count_if(sentSeconds.begin(), sentSeconds.end(),
                                              [&](const auto& s) { return s->load() >= seconds; }));
    }

private:
    void acceptLoop()
    {
        pthread_setname_np(pthread_self(), engineBenchServerThread);
        for (;;)
        {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::lock_guard<std::mutex> guard(lock);
            sentSeconds.push_back(std::make_unique<std::atomic<int>>(0));
            connections.emplace_back([this, client, seconds = sentSeconds.back().get()] { serve(client, *seconds); });
        }
    }

    void serve(int client, std::atomic<int>& seconds)
    {
        pthread_setname_np(pthread_self(), engineBenchServerThread);
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t at = request.find("GET /s");
        if (at == std::string::npos)
        {
            const std::string notFound = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            sendAllBytes(client, notFound.data(), notFound.size());
            ::close(client);
            return;
        }
        const int stream = std::atoi(request.c_str() + at + 6);
        const std::string head = "ICY 200 OK\r\nContent-Type: audio/mpeg\r\nicy-br: 128\r\nicy-metaint: " +
                                 std::to_string(engineBenchMetaInt) + "\r\n\r\n";
        bool open = sendAllBytes(client, head.data(), head.size());
        const size_t perTick = static_cast<size_t>(engineBenchBytesPerSecond) * engineBenchTickMs / 1000;
        uint64_t sent = 0;
        uint64_t blocks = 0;
        auto next = std::chrono::steady_clock::now();
        std::string chunk;
        while (open && !stopping)
        {
            chunk.clear();
            for (size_t i = 0; i < perTick; ++i)
            {
                chunk += audio[(sent + i) % audio.size()];
                if ((sent + i + 1) % engineBenchMetaInt == 0)
                {
                    const uint64_t shifted = blocks + titleOffset(stream);
                    chunk += blocks == 0 || shifted % static_cast<uint64_t>(titleSeconds) == 0
                                 ? titleBlock("Station " + std::to_string(stream) + " - Title " +
                                              std::to_string(shifted / static_cast<uint64_t>(titleSeconds)))
                                 : std::string(1, '\0');
                    ++blocks;
                }
            }
            sent += perTick;
            open = sendAllBytes(client, chunk.data(), chunk.size());
            seconds = static_cast<int>(sent / engineBenchBytesPerSecond);
            next += std::chrono::milliseconds(engineBenchTickMs);
            std::this_thread::sleep_until(next);
        }
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }

    // Seconds by which stream n's titles run ahead of the period's start.
    uint64_t titleOffset(int stream) const
    {
        return static_cast<uint64_t>(titleSeconds - (static_cast<int64_t>(stream) * titleSeconds / stations) %
                                                        titleSeconds) % static_cast<uint64_t>(titleSeconds);
    }

    const std::string audio;
    const int stations;
    const int titleSeconds;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptor;
    mutable std::mutex lock;
    std::vector<std::thread> connections;
    std::vector<std::unique_ptr<std::atomic<int>>> sentSeconds;
};

// The library's notices the bench waits for, on the GUI queue.
class EngineBenchNotices : public oc::ILibrary::Listener
{
public:
    void onLibraryLoaded() override { loaded = true; }
    void onLibraryDataAdded(void*, oc::ReferenceCountedObjectPtr<oc::IOVNode>, oc::ReferenceCountedObjectPtr<oc::IOVNode>,
                            oc::ReferenceCountedObjectPtr<oc::IOVNode> newNode) override
    {
        if (auto* source = dynamic_cast<oc::OVTrackSource*>(newNode->getData().get()))
            added.emplace_back(source);
    }
    bool loaded = false;
    std::vector<oc::ReferenceCountedObjectPtr<oc::OVTrackSource>> added;
};

class EngineBenchStreams : public oc::IStreamManager::Listener
{
public:
    void onStreamManagerStateChanged(oc::IStreamManager::StreamManagerState state) override
    {
        seen = true;
        active = state.activeTrackSources.size();
    }
    bool seen = false;
    size_t active = 0;
};

class EngineBenchPump
{
public:
    explicit EngineBenchPump(oc::OCGuiCallQueue& gui) : gui(gui) {}
    // Runs the message loop as the program's message thread does, until `holds` or the timeout.
    bool until(const std::function<bool()>& holds, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!holds())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            runFor(std::chrono::milliseconds(20));
        }
        return true;
    }
    void runFor(std::chrono::milliseconds time)
    {
        gui.flush();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(time.count()));
    }
    // As the program's message loop runs: blocked while nothing is posted (a timed loop polls every
    // millisecond, which would cost more than the idle engine).
    void runBlockingFor(std::chrono::seconds time)
    {
        gui.flush();
        std::atomic<bool> over { false };
        std::thread ender(
            [&]
            {
                std::this_thread::sleep_for(time);
                over = true;
                juce::MessageManager::callAsync([] {}); // wakes the loop
            });
        while (!over)
            juce::dispatchNextMessageOnSystemQueue(false);
        ender.join();
    }

private:
    oc::OCGuiCallQueue& gui;
};

void setEnvironment(const std::string& name, const std::string& value)
{
    setenv(name.c_str(), value.c_str(), 1);
}

struct EngineWindow
{
    double seconds = 0;
    double engineCpu = 0;
    std::map<std::string, double> threads;
    double residentMb = 0;
    std::string failure;
};

EngineWindow runEngine(EngineBenchServer& server, const fs::path& home, int stations, int windowSeconds)
{
    EngineWindow result;
    for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                              "ORVANE_APPLE_MUSIC_ORIGIN" })
        setEnvironment(name, server.origin());
    setEnvironment("ORVANE_ANALYTICS_APP_URL", server.origin() + "/");
    setEnvironment("HOME", home.string());
    setEnvironment("XDG_DATA_HOME", (home / ".local/share").string());
    setEnvironment("XDG_CACHE_HOME", (home / ".cache").string());
    setEnvironment("XDG_CONFIG_HOME", (home / ".config").string());
    oc::Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home / "Music").string());
    oc::Options::StorageDirectory(oc::File((home / "storage").string()));
    fs::create_directories(home / "storage" / "medias");
    oc::Options::MinimumRemainingStorage(0);
    oc::Options::RecordingMode(0);
    oc::Options::WifiRecordingOnly(false);
    oc::Options::RemovePartialMedias(false);
    oc::Options::RemoveShortMedias(false);
    oc::VirtualAudio::reset();
    oc::VirtualAudio::setCapturing(oc::VirtualAudio::outputDevice(), false); // as the program has it
    oc::OCGuiCallQueue gui;
    EngineBenchPump pump(gui);
    {
        oc::ReferenceCountedObjectPtr<oc::BufferPoolHolder> pool(new oc::BufferPoolHolder());
        oc::ReferenceCountedObjectPtr<oc::LogProvider> logProvider(new oc::LogProvider());
        oc::ReferenceCountedObjectPtr<oc::VoteProvider> voteProvider(
            new oc::VoteProvider("org.orvane.Orvane", "3.2", "direct", "0123456789abcdef", oc::Time(1600000000000LL),
                                 oc::Time(1650000000000LL), 3));
        oc::ReferenceCountedObjectPtr<oc::IAudioMixer> mixer = oc::AudioMixer::New(gui, *pool);
        auto status = std::make_shared<oc::platform::SettableReachabilityStatusSource>(1);
        oc::ReferenceCountedObjectPtr<oc::NetworkReachabilityProvider> reachability(new oc::NetworkReachabilityProvider(
            [status] { return oc::platform::Reachability::reachabilityWithStatusSource(status); }));
        oc::ReferenceCountedObjectPtr<oc::OVCoreImp> root(
            new oc::OVCoreImp(gui, pool, logProvider, voteProvider, mixer,
                              oc::ReferenceCountedObjectPtr<oc::INetworkReachabilityProvider>(reachability.get())));
        root->openLibrary(oc::Options::DatabaseFile().getFullPathName());
        oc::ReferenceCountedObjectPtr<oc::ILibrary> library = root->getLibrary();
        EngineBenchNotices notices;
        if (library != nullptr)
            library->addListener(&notices, gui);
        if (library == nullptr || !pump.until([&] { return notices.loaded; }, std::chrono::seconds(60)))
            result.failure = "the library did not open";
        for (int stream = 0; result.failure.empty() && stream < stations; ++stream)
        {
            auto radio = oc::Radio::New();
            radio->setName("Station " + std::to_string(stream));
            radio->ProvidesMetadata(true);
            std::vector<oc::RadioStream> streams(1);
            streams[0].Url(server.url(stream));
            radio->Streams(streams);
            library->addRadioStation(nullptr, nullptr, false, radio, false, false);
        }
        if (result.failure.empty() &&
            !pump.until([&] { return notices.added.size() >= static_cast<size_t>(stations); }, std::chrono::seconds(60)))
            result.failure = "the stations were not added";
        if (result.failure.empty() && stations > 0)
        {
            // As the program starts a background recording, split at the titles.
            library->startRecordingTrackSources(notices.added, false, true, true);
            if (!pump.until([&] { return server.streamingFor(2) >= stations; }, std::chrono::seconds(120)))
                result.failure = "not every station streams";
        }
        pump.runFor(std::chrono::milliseconds(1000)); // what starting up left behind settles
        if (result.failure.empty())
        {
            const ThreadTimes before = ThreadTimes::now();
            const double cpu = processCpuSeconds();
            const auto started = std::chrono::steady_clock::now();
            pump.runBlockingFor(std::chrono::seconds(windowSeconds));
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            result.threads = ThreadTimes::now().since(before);
            const double serverCpu = result.threads[engineBenchServerThread];
            result.threads.erase(engineBenchServerThread);
            result.engineCpu = processCpuSeconds() - cpu - serverCpu;
            result.residentMb = residentMegabytes();
        }
        // The recordings end before the engine does, so that their last media are stored while the log
        // provider is still there.
        EngineBenchStreams streams;
        root->getIStreamManager()->addListener(&streams, gui);
        if (library != nullptr && !notices.added.empty())
        {
            library->stopRecordingTrackSources(notices.added, false);
            pump.until([&] { return streams.seen && streams.active == 0; }, std::chrono::seconds(60));
            pump.runFor(std::chrono::milliseconds(500));
        }
        root->getIStreamManager()->removeListener(&streams);
        if (library != nullptr)
            library->removeListener(&notices);
        root->shutdown();
        root = nullptr;
        gui.flush();
        reachability->Close();
        reachability = nullptr;
        mixer = nullptr;
        gui.flush();
        voteProvider->Stop();
        voteProvider = nullptr;
        logProvider->stop();
        logProvider = nullptr;
    }
    // Devices closed on the mixer's thread hand their last small objects to the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    oc::VirtualAudio::reset();
    oc::Options::Close();
    oc::LocalisedStrings::setCurrentMappings(nullptr);
    return result;
}

// The plain copy: one thread per stream reads its socket and writes what it gets to a file, for the window.
double copyWithSockets(EngineBenchServer& server, const fs::path& folder, int stations, int windowSeconds)
{
    std::vector<std::thread> copies;
    std::vector<double> cpu(static_cast<size_t>(stations), 0);
    std::atomic<bool> stop { false };
    std::atomic<int> streaming { 0 };
    for (int stream = 0; stream < stations; ++stream)
        copies.emplace_back(
            [&, stream]
            {
                pthread_setname_np(pthread_self(), engineBenchCopyThread);
                const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address {};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(static_cast<uint16_t>(server.getPort()));
                timeval timeout { 0, 200000 };
                setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
                double started = 0;
                if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                {
                    const std::string request = "GET /s" + std::to_string(stream) + " HTTP/1.0\r\n\r\n";
                    sendAllBytes(socket, request.data(), request.size());
                    std::ofstream out(folder / ("copy" + std::to_string(stream)), std::ios::binary);
                    char buffer[16384];
                    bool counted = false;
                    while (!stop)
                    {
                        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
                        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                            break;
                        if (got < 0)
                            continue;
                        if (!counted)
                        {
                            counted = true;
                            started = threadCpuSeconds();
                            ++streaming;
                        }
                        out.write(buffer, got);
                    }
                }
                ::close(socket);
                cpu[static_cast<size_t>(stream)] = threadCpuSeconds() - started;
            });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (streaming < stations && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::seconds(windowSeconds));
    stop = true;
    for (std::thread& copy : copies)
        copy.join();
    double total = 0;
    for (const double seconds : cpu)
        total += seconds;
    return total;
}

class EngineBenchFixtures
{
public:
    static EngineBenchFixtures& get()
    {
        static EngineBenchFixtures fixtures;
        return fixtures;
    }
    fs::path folder;
    std::string audio;

private:
    EngineBenchFixtures()
    {
        std::string pattern = (fs::temp_directory_path() / "oc-bench-engine-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        const fs::path mp3 = folder / "loop.mp3";
        oc::bench::runFfmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:r=44100:a=0.3:seed=5", "-ac", "2", "-c:a",
                               "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", mp3.string() });
        std::ifstream in(mp3, std::ios::binary);
        audio.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        oc::IOVCore::GlobalInit();
    }
    ~EngineBenchFixtures() { fs::remove_all(folder); }
};

void EngineRecording(benchmark::State& state)
{
    for (const char* variable : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        unsetenv(variable);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    const int stations = static_cast<int>(state.range(0));
    const int windowSeconds = std::max(1, envInt("OC_BENCH_ENGINE_SECONDS", 4));
    EngineBenchFixtures& fixtures = EngineBenchFixtures::get();
    const fs::path run = fixtures.folder / ("run" + std::to_string(stations));
    fs::create_directories(run / "home");
    fs::create_directories(run / "copies");
    const char* previousHome = std::getenv("HOME");
    const std::string savedHome = previousHome != nullptr ? previousHome : "";
    // Without stations there is no copy to take turns with.
    const int rounds = stations > 0 ? std::max(1, envInt("OC_BENCH_ENGINE_ROUNDS", 2)) : 1;
    const int titleSeconds = std::max(1, envInt("OC_BENCH_ENGINE_TITLE_SECONDS", engineBenchDefaultTitleSeconds));
    std::vector<EngineWindow> engines;
    std::vector<double> copies;
    std::string failure;
    {
        EngineBenchServer server(fixtures.audio, stations, titleSeconds);
        const auto runEngineRound = [&]
        {
            EngineWindow window = runEngine(server, run / "home", stations, windowSeconds);
            fs::remove_all(run / "home");
            fs::create_directories(run / "home");
            if (!window.failure.empty())
                failure = window.failure;
            else
                engines.push_back(window);
        };
        const auto runCopyRound = [&]
        {
            if (stations > 0)
                copies.push_back(copyWithSockets(server, run / "copies", stations, windowSeconds));
        };
        for (auto _ : state)
        {
            for (int round = 0; round < rounds && failure.empty(); ++round)
            {
                if (round % 2 == 0)
                {
                    runEngineRound();
                    if (failure.empty())
                        runCopyRound();
                }
                else
                {
                    runCopyRound();
                    runEngineRound();
                }
            }
        }
    }
    setEnvironment("HOME", savedHome);
    fs::remove_all(run);
    juce::MessageManager::deleteInstance();
    if (!failure.empty() || engines.empty())
    {
        state.SkipWithError(failure.empty() ? "no engine window" : failure.c_str());
        return;
    }
    // The shares of a core are the medians over the rounds; the threads and the memory are those of the
    // engine's median round (the lower of the two middle ones).
    const auto shareOf = [](const EngineWindow& w) { return w.engineCpu / (w.seconds > 0 ? w.seconds : 1.0); };
    std::sort(engines.begin(), engines.end(),
              [&](const EngineWindow& a, const EngineWindow& b) { return shareOf(a) < shareOf(b); });
    std::vector<double> engineShares;
    for (const EngineWindow& w : engines)
        engineShares.push_back(shareOf(w));
    std::vector<double> copyShares;
    for (const double seconds : copies)
        copyShares.push_back(seconds / windowSeconds);
    const EngineWindow& engine = engines[(engines.size() - 1) / 2];
    const double engineShare = medianOf(engineShares);
    const double copyShare = medianOf(copyShares);
    const double window = engine.seconds > 0 ? engine.seconds : 1.0;
    state.counters["stations"] = stations;
    state.counters["rounds"] = static_cast<double>(engines.size());
    state.counters["title_seconds"] = titleSeconds;
    state.counters["engine_percent"] = 100.0 * engineShare;
    state.counters["rss_mb"] = engine.residentMb;
    if (stations > 0)
    {
        state.counters["copy_percent"] = 100.0 * copyShare;
        state.counters["ratio_to_copy"] = copyShare > 0 ? engineShare / copyShare : 0;
    }
    std::vector<std::pair<double, std::string>> costliest;
    for (const auto& [name, seconds] : engine.threads)
        costliest.emplace_back(seconds, name);
    std::sort(costliest.rbegin(), costliest.rend());
    std::fprintf(stderr, "stations %d, %zu rounds of %.1f s, engine %.2f%% of a core (median), copy %.2f%%, %.0f MB "
                 "resident\n", stations, engines.size(), window, 100.0 * engineShare, 100.0 * copyShare,
                 engine.residentMb);
    for (size_t i = 0; i < costliest.size(); ++i)
    {
        if (costliest[i].first <= 0)
            break;
        std::fprintf(stderr, "  %-16s %6.3f%%\n", costliest[i].second.c_str(), 100.0 * costliest[i].first / window);
        if (i < 5)
            state.counters["cpu% " + costliest[i].second] = 100.0 * costliest[i].first / window;
    }
}

// The stations of each run, from the environment; a short run by default.
[[maybe_unused]] const bool engineRecordingRegistered = []
{
    const char* list = std::getenv("OC_BENCH_ENGINE_STATIONS");
    std::stringstream stations(list != nullptr && *list != '\0' ? list : "0,1,10");
    auto* bench = benchmark::RegisterBenchmark("EngineRecording", EngineRecording);
    for (std::string count; std::getline(stations, count, ',');)
        bench->Arg(std::atoi(count.c_str()));
    bench->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
    return true;
}();

} // namespace
