#pragma once

#include <functional>
#include <thread>

namespace oc::platform
{

// While it lives, SIGTERM, SIGINT and SIGHUP do not end the process: each calls onSignal with its number on
// the object's own thread. One at a time per process.
class TerminationSignals
{
public:
    explicit TerminationSignals(std::function<void(int)> onSignal);
    // Puts the previous handlers back.
    ~TerminationSignals();

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void run();

    std::function<void(int)> onSignal;
    int pipeFds[2] = { -1, -1 };
    std::thread watcher;
};

} // namespace oc::platform
