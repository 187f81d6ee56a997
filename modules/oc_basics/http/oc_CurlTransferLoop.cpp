#include "oc_basics/http/oc_CurlTransferLoop.h"

#include <curl/curl.h>

#include <poll.h>
#include <sys/socket.h>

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

struct TransferLoopState
{
    std::map<curl_socket_t, int> sockets; // what libcurl waits for on each: CURL_POLL_IN, _OUT or _INOUT
    bool timerSet = false;
    TransferClock::time_point timerDue;
};

int transferLoopSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    auto* state = static_cast<TransferLoopState*>(user);
    if (what == CURL_POLL_REMOVE)
        state->sockets.erase(socket);
    else
        state->sockets[socket] = what;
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

int transferLoopSocketOption(void* user, curl_socket_t socket, curlsocktype purpose)
{
    const int lowWater = *static_cast<int*>(user);
    // A socket that does not take the option is read as data comes, as without an interval.
    if (purpose == CURLSOCKTYPE_IPCXN && lowWater > 0)
        setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &lowWater, sizeof lowWater);
    return CURL_SOCKOPT_OK;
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
} // namespace

void CurlTransferLoop::prepare(CURL* easy)
{
    static int batchBytes = transferLoopBatchBytes;
    if (receiveIntervalMs <= 0)
        return;
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, transferLoopSocketOption);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &batchBytes);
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
        for (const auto& [socket, what] : state.sockets)
        {
            short events = 0;
            if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
                events |= POLLIN;
            if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
                events |= POLLOUT;
            receiving = receiving || (events & POLLIN) != 0;
            waits.push_back({ socket, events, 0 });
        }
        const TransferClock::time_point batchDue = lastRead + std::chrono::milliseconds(receiveIntervalMs);
        if (receiveIntervalMs > 0 && receiving)
            waitMs = std::min(waitMs, millisecondsUntil(batchDue, now));

        const int ready = poll(waits.data(), waits.size(), waitMs);
        now = TransferClock::now();
        // libcurl's own timer wakes the thread anyway: a read then saves a wake-up of its own. libcurl runs
        // its expired timers in a socket's action too.
        const bool timerOver = state.timerSet && now >= state.timerDue;
        bool acted = false;
        for (const pollfd& wait : waits)
        {
            const int events = ready > 0 ? transferLoopEvents(wait.revents) : 0;
            // Past the interval a receiving socket is read whatever it holds (below the low-water mark).
            const bool batchOver =
                receiveIntervalMs > 0 && (wait.events & POLLIN) != 0 && (now >= batchDue || timerOver);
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
