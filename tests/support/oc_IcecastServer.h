#pragma once

// Debian's Icecast (icecast2) as a real streaming server for tests, fed by the ffmpeg tool.
//
//     oc::test::IcecastServer icecast;                                   // 127.0.0.1, a free port
//     icecast.startSource("/radio", fixtureMp3, { .name = "Test Radio" }); // returns once the mount is up
//     request.setUrl(icecast.url("/radio"));
//     icecast.setTitle("/radio", "Artist - Title");                     // admin metadata update
//
// The server runs as a child process with its own icecast.xml, log and pid files in a temporary folder;
// the package's system service is never used. Icecast will not run as root unless its configuration
// changes owner: as root, the folder is handed to the package's "icecast2" user, which Icecast then
// becomes (the folder's parents, normally /tmp, must let that user pass). A source is ffmpeg sending the fixture's own
// frames in real time, looped for ever
// ("-c copy", no ID3 tag, no Xing frame), so a listener receives exactly the fixture's bytes, repeated. A
// fixture named ".aac" is sent as ADTS AAC ("audio/aac").
// Sources and server are ended when the object goes.

#include "support/oc_ChildProcess.h"
#include "support/oc_TempHome.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

class IcecastServer
{
public:
    // What a source announces; Icecast passes it on as icy-name, icy-genre and icy-url.
    struct SourceInfo
    {
        std::string name = "Icecast Test Radio";
        std::string genre;
        std::string url;
        // How many times real time the fixture is sent at (ffmpeg's -readrate); 1 is real time.
        double readRate = 1.0;
    };

    // Starts the server; throws std::runtime_error (with Icecast's log) when it does not come up.
    IcecastServer();
    ~IcecastServer();
    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    int port() const { return serverPort; }
    // "http://127.0.0.1:<port><mount>"; mounts start with "/".
    std::string url(const std::string& mount) const;
    const std::filesystem::path& folder() const { return dir.path(); }

    // Starts ffmpeg as the mount's source client and returns once Icecast lists the mount.
    void startSource(const std::string& mount, const std::filesystem::path& fixture, const SourceInfo& info);
    void stopSource(const std::string& mount);
    // The admin title update ("mode=updinfo&song=…"); throws when Icecast does not confirm it.
    void setTitle(const std::string& mount, const std::string& song);

    // For a source client of our own (a playout program): the password a source logs in with, and
    // whether Icecast lists the mount.
    const std::string& sourceLogin() const { return sourcePassword; }
    bool listsMount(const std::string& mount) const { return mountListed(mount); }

    // The server's and the running sources' process ids.
    std::vector<pid_t> processIds() const;
    // Icecast's error log and console output, for failure messages.
    std::string serverLog() const;

private:
    TempDir dir;
    int serverPort = 0;
    std::string sourcePassword;
    std::string adminPassword;
    std::unique_ptr<ChildProcess> server;
    std::map<std::string, std::unique_ptr<ChildProcess>> sources;

    bool tryStart(int port);
    void writeConfig(int port, bool changeOwner) const;
    bool mountListed(const std::string& mount) const;
    // An admin request; the status code, 0 when the server could not be reached, and the body.
    int adminRequest(const std::string& pathAndQuery, std::string& body) const;
};

} // namespace oc::test
