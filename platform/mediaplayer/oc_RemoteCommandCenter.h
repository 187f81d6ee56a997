#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct DBusConnection;

namespace oc::platform
{

// The media keys and the desktop's player controls, served as an MPRIS player on the session bus.
class RemoteCommandCenter
{
public:
    enum class Command
    {
        play,
        pause,
        togglePlayPause,
        stop,
        nextTrack,
        previousTrack,
    };
    // Called on the centre's bus thread.
    using Handler = std::function<void(Command)>;
    using Trace = std::function<void(const std::string&)>;

    static constexpr const char* busName = "org.mpris.MediaPlayer2.orvane";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";

    // Connects to the session bus and serves the player until the object goes.
    RemoteCommandCenter(Handler handler, Trace trace);
    ~RemoteCommandCenter();
    RemoteCommandCenter(const RemoteCommandCenter&) = delete;
    RemoteCommandCenter& operator=(const RemoteCommandCenter&) = delete;

    bool isConnected() const { return connection != nullptr; }

    // Answers one call to the object; public for the bus's callback.
    bool handleCall(void* message);

private:
    Handler handler;
    DBusConnection* connection = nullptr;
    std::atomic<bool> stopping { false };
    std::thread thread;

    bool connect(const Trace& trace);
    void run();
};

} // namespace oc::platform
