#include "oc_basics/http/oc_CurlTransferLoop.h"

#include <curl/curl.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace oc
{

namespace
{
using TransferClock = std::chrono::steady_clock;

// curl_easy_perform waits no longer than this either; an abort request is noticed within it.
constexpr int transferLoopLongestWaitMs = 1000;
// With a receive interval, poll reports a socket readable only once this much is buffered (libcurl's
// default receive buffer): a fast transfer still reads full buffers at once.
constexpr int transferLoopBatchBytes = 16384;

struct TransferLoopSocket
{
    int what = 0; // what libcurl waits for: CURL_POLL_IN, _OUT or _INOUT
    bool lowWaterSet = false;
};

struct TransferLoopState
{
    std::map<curl_socket_t, TransferLoopSocket> sockets;
    bool timerSet = false;
    TransferClock::time_point timerDue;
};

int transferLoopSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    auto* state = static_cast<TransferLoopState*>(user);
    if (what == CURL_POLL_REMOVE)
        state->sockets.erase(socket);
    else
        state->sockets[socket].what = what;
    return 0;
}

int transferLoopTimer(CURLM*, long timeoutMs, void* user)
{
    auto* state = static_cast<TransferLoopState*>(user);
    state->timerSet = timeoutMs >= 0;
    if (state->timerSet)
        state->timerDue = TransferClock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

// A socket that does not take the option is read as data comes, as without an interval.
void transferLoopSetLowWater(curl_socket_t socket)
{
    const int bytes = transferLoopBatchBytes;
    setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes);
}

int millisecondsUntil(TransferClock::time_point due, TransferClock::time_point now)
{
    if (due <= now)
        return 0;
    // Rounded up, so that a wake-up does not come just before the time.
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
    return static_cast<int>(std::min<long long>((micro + 999) / 1000, transferLoopLongestWaitMs));
}

int transferLoopEvents(short revents)
{
    int events = 0;
    if ((revents & (POLLIN | POLLPRI | POLLHUP)) != 0)
        events |= CURL_CSELECT_IN;
    if ((revents & POLLOUT) != 0)
        events |= CURL_CSELECT_OUT;
    if ((revents & (POLLERR | POLLNVAL)) != 0)
        events |= CURL_CSELECT_ERR;
    return events;
}

int64_t transferLoopNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TransferClock::now().time_since_epoch()).count();
}
} // namespace

CurlTransferLoop::~CurlTransferLoop()
{
    if (wakeUpFd >= 0)
        ::close(wakeUpFd);
}

void CurlTransferLoop::received()
{
    lastReceivedNs = transferLoopNowNs();
}

std::function<void()> CurlTransferLoop::wakeUpFunction()
{
    if (wakeUpFd < 0)
        wakeUpFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeUpFd < 0)
        return {};
    const int fd = wakeUpFd;
    return [fd]
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    };
}

int CurlTransferLoop::run(CURL* easy)
{
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    TransferLoopState state;
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, transferLoopSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, &state);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, transferLoopTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, &state);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
    {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }

    CURLcode result = CURLE_OK;
    bool ended = false;
    int running = 1;
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
    TransferClock::time_point lastRead = TransferClock::now();
    lastReceivedNs = transferLoopNowNs();
    stallEnded = false;
    const int64_t stallNs = static_cast<int64_t>(stallTimeoutMs) * 1000000;
    bool batchingStarted = false;
    std::vector<pollfd> waits;
    const auto act = [&](curl_socket_t socket, int events)
    {
        if (socket != CURL_SOCKET_TIMEOUT && state.sockets.count(socket) == 0)
            return; // removed by an earlier action of this wake-up
        curl_multi_socket_action(multi, socket, events, &running);
    };
    while (running > 0)
    {
        TransferClock::time_point now = TransferClock::now();
        int waitMs = transferLoopLongestWaitMs;
        if (state.timerSet)
            waitMs = std::min(waitMs, millisecondsUntil(state.timerDue, now));
        waits.clear();
        bool receiving = false;
        // The header block is read as it comes (a connection is reported at once); the body in batches.
        const bool batching = receiveIntervalMs > 0 && receivingBody;
        if (batching && !batchingStarted)
        {
            batchingStarted = true;
            lastRead = now;
        }
        for (auto& [socket, entry] : state.sockets)
        {
            const int what = entry.what;
            if (batching && !entry.lowWaterSet && (what == CURL_POLL_IN || what == CURL_POLL_INOUT))
            {
                transferLoopSetLowWater(socket);
                entry.lowWaterSet = true;
            }
            short events = 0;
            if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
                events |= POLLIN;
            if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
                events |= POLLOUT;
            receiving = receiving || (events & POLLIN) != 0;
            waits.push_back({ socket, events, 0 });
        }
        const TransferClock::time_point batchDue = lastRead + std::chrono::milliseconds(receiveIntervalMs);
        if (batching && receiving)
            waitMs = std::min(waitMs, millisecondsUntil(batchDue, now));

        const size_t socketCount = waits.size();
        if (wakeUpFd >= 0)
            waits.push_back({ wakeUpFd, POLLIN, 0 });
        const int ready = poll(waits.data(), waits.size(), waitMs);
        now = TransferClock::now();
        if (wakeUpFd >= 0 && (waits.back().revents & POLLIN) != 0)
        {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeUpFd, &count, sizeof count);
            if (shouldStop && shouldStop())
            {
                result = CURLE_ABORTED_BY_CALLBACK;
                ended = true;
                break;
            }
        }
        waits.resize(socketCount);
        // libcurl's own timer wakes the thread anyway: a read then saves a wake-up of its own. libcurl runs
        // its expired timers in a socket's action too.
        const bool timerOver = state.timerSet && now >= state.timerDue;
        bool acted = false;
        for (const pollfd& wait : waits)
        {
            const int events = ready > 0 ? transferLoopEvents(wait.revents) : 0;
            // Past the interval a receiving socket is read whatever it holds (below the low-water mark).
            const bool batchOver = batching && (wait.events & POLLIN) != 0 && (now >= batchDue || timerOver);
            if (events == 0 && !batchOver)
                continue;
            if ((events & CURL_CSELECT_IN) != 0 || batchOver)
                lastRead = now;
            act(wait.fd, events | (batchOver ? CURL_CSELECT_IN : 0));
            acted = true;
        }
        if (state.timerSet && TransferClock::now() >= state.timerDue)
        {
            state.timerSet = false;
            act(CURL_SOCKET_TIMEOUT, 0);
            acted = true;
        }
        if (!acted && running > 0 && shouldStop && shouldStop())
        {
            result = CURLE_ABORTED_BY_CALLBACK;
            ended = true;
            break;
        }
        // An open connection that sends nothing is not waited on until libcurl's low-speed limit.
        if (stallNs > 0 && running > 0 && transferLoopNowNs() - lastReceivedNs >= stallNs)
        {
            result = CURLE_OPERATION_TIMEDOUT;
            stallEnded = true;
            ended = true;
            break;
        }
    }

    int left = 0;
    while (!ended)
    {
        CURLMsg* message = curl_multi_info_read(multi, &left);
        if (message == nullptr)
            break;
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
        {
            result = message->data.result;
            ended = true;
        }
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

} // namespace oc
