#pragma once

#include <cstdint>
#include <functional>

// libcurl's easy handle type, declared here so that this header does not pull curl.h in.
typedef void CURL;

namespace oc
{

// Runs one libcurl easy transfer to its end on the calling thread, waiting on the transfer's sockets itself:
// one poll per wake-up, and a socket that poll reported is handed to libcurl as such, so libcurl does not
// poll it again before reading.
//
// With a receive interval, once the body has begun, a receiving socket wakes the thread only once a sizeable
// piece has arrived, or else once the interval has passed since the last read: a slow stream is then read in a
// few larger pieces rather than in every small one the network brings. Every byte still arrives, in order; only
// later.
class CurlTransferLoop
{
public:
    CurlTransferLoop() = default;
    ~CurlTransferLoop();
    CurlTransferLoop(const CurlTransferLoop&) = delete;
    CurlTransferLoop& operator=(const CurlTransferLoop&) = delete;

    // Asked whenever the thread wakes without anything to do (at least once a second): true ends the transfer
    // as if a callback had aborted it.
    void setShouldStop(std::function<bool()> shouldStop) { this->shouldStop = std::move(shouldStop); }
    // 0 reads whatever arrives at once.
    void setReceiveIntervalMs(int milliseconds) { receiveIntervalMs = milliseconds; }
    // From libcurl's write hook: the body has begun, from now on it is read in batches.
    void bodyStarted() { receivingBody = true; }
    // A transfer that receives nothing (no header line, no body byte) for this long ends as timed out;
    // 0, the default, leaves it to libcurl's own limits.
    void setStallTimeoutMs(int milliseconds) { stallTimeoutMs = milliseconds; }
    // From libcurl's header and write hooks: bytes arrived.
    void received();
    // True when the last run ended because nothing arrived for the stall timeout.
    bool endedByStall() const { return stallEnded; }
    // Wakes the waiting transfer from any thread, to ask shouldStop at once; valid while this loop lives.
    // Empty when no wake-up could be made (the transfer then notices a stop at its next wake-up).
    std::function<void()> wakeUpFunction();
    // The transfer's CURLcode, as curl_easy_perform gives it.
    int run(CURL* easy);

private:
    std::function<bool()> shouldStop;
    int receiveIntervalMs = 0;
    int stallTimeoutMs = 0;
    bool receivingBody = false;
    bool stallEnded = false;
    int64_t lastReceivedNs = 0;
    int wakeUpFd = -1;
};

} // namespace oc
