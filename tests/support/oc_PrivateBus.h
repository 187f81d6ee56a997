/*
 * Starts a dbus-daemon of its own on a socket in a fresh folder and waits until it takes
 * connections, so a test can use the address as soon as the constructor returns. The folder holds
 * the socket, the configuration and the logs of the daemon and of each dbus-send run, and goes
 * away with the object. Read the logs before then.
 */
#pragma once

// Header only, like the tests that start a bus of their own.

#include "support/oc_ChildProcess.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{

// A private session bus below a temporary folder, never the desktop's; `address` is its address.
class PrivateBus
{
public:
    // The folder's name joins the tag and the process id, so parallel test processes stay apart;
    // two buses alive in one process need different tags.
    explicit PrivateBus(const std::string& tag)
        : folder(std::filesystem::temp_directory_path() / ("oc-" + tag + "-bus-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        const auto socket = folder / "bus";
        // A socket file left by an earlier run with the same process id would make the daemon's
        // bind fail.
        std::filesystem::remove(socket);
        address = "unix:path=" + socket.string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon reads it. The policy lets any client own any name.
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>"
            << address
            << "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        // With --nofork the daemon stays the process started here, rather than moving to a
        // background child that this object does not hold.
        daemon = std::make_unique<ChildProcess>(
            std::vector<std::string> { "dbus-daemon", "--nofork", "--config-file=" + (folder / "bus.conf").string() },
            folder / "daemon.log");
        // When the 30 seconds run out the constructor returns all the same; daemonLog() can then
        // show why.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The socket's file appears when the daemon binds it, a moment before it listens.
        while (!accepts(socket) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~PrivateBus()
    {
        // The daemon's object goes first, as its socket and log lie in the folder removed next.
        daemon.reset();
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Runs dbus-send against this bus and waits for it; its output goes to the log given.
    int send(const std::vector<std::string>& arguments, std::string* output = nullptr) const
    {
        std::vector<std::string> argv { "dbus-send", "--bus=" + address };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto log = folder / ("send-" + std::to_string(++sent) + ".log");
        ChildProcess child(argv, log);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (child.running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The result tells only whether dbus-send ended within 60 seconds: 0 if so, -1 if not. A
        // refused call shows in the output.
        const bool ended = !child.running();
        if (output != nullptr)
            *output = child.log();
        return ended ? 0 : -1;
    }

    // What the daemon wrote, for failure messages.
    std::string daemonLog() const
    {
        std::ifstream in(folder / "daemon.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
    std::string address;
    std::unique_ptr<ChildProcess> daemon;

private:
    static bool accepts(const std::filesystem::path& socket)
    {
        // Zeroed, so the path stays null-terminated after a copy of at most one byte less than the
        // array.
        sockaddr_un peer {};
        peer.sun_family = AF_UNIX;
        std::strncpy(peer.sun_path, socket.c_str(), sizeof(peer.sun_path) - 1);
        // Each try uses a new socket and closes it again; the connection itself is the test and no
        // data is sent.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected =
            probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0;
        if (probe >= 0)
            ::close(probe);
        return connected;
    }

    // Numbers the logs from send-1.log on, so runs do not overwrite each other; mutable because
    // send() is const.
    mutable int sent = 0;
};

} // namespace oc::test
