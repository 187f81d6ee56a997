#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace oc::platform
{

// One running instance per user: it listens on a user-only Unix socket, and a second launch hands its line
// over there and ends.
class SingleInstance
{
public:
    // $XDG_RUNTIME_DIR/<name>.socket; empty when that folder is missing or not the user's alone.
    static std::string socketPath(const std::string& name);

    // True when a running instance accepted the line.
    static bool sendToRunningInstance(const std::string& name, const std::string& line);

    // Listens at once; every line received reaches onLine on the listener's own thread.
    SingleInstance(const std::string& name, std::function<void(const std::string&)> onLine);
    // Stops listening and removes the socket.
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool isListening() const { return listenFd >= 0; }
    const std::string& path() const { return socketFile; }

private:
    void run();
    void serve(int connection);

    std::function<void(const std::string&)> onLine;
    std::string socketFile;
    int listenFd = -1;
    int wakeFds[2] = { -1, -1 };
    std::thread listener;
};

} // namespace oc::platform
