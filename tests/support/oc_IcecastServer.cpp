/*
 * Runs a private Icecast on a free loopback port and feeds its mounts from ffmpeg child processes.
 * The constructor picks a port, writes the configuration, starts the server and polls its admin
 * pages until they answer; startSource() then starts a source and polls the same pages until the
 * mount is listed. Readiness, mount checks and title updates all go through adminRequest(), which
 * depends on the current port and admin password. The port can still change while the first source
 * is being started, so addresses should be taken only after that.
 */
#include "support/oc_IcecastServer.h"

#include "support/oc_Fixtures.h"

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace oc::test
{

namespace
{
constexpr const char* loopbackAddress = "127.0.0.1";
constexpr const char* adminUser = "admin";
constexpr const char* serviceUser = "icecast2";
// Server starts are repeated because a port found free may be taken before Icecast binds it.
constexpr int startAttempts = 5;
constexpr int sourceStartAttempts = 10;
constexpr int sourceRetryPauseMs = 100;
// Applies to each server start, and separately to the wait for a source's mount, which has one
// deadline for all its retries.
constexpr int startTimeoutMs = 30000;
constexpr int pollMs = 20;
constexpr int socketTimeoutSeconds = 10;

// A port of 127.0.0.1 that is free right now; Icecast binds it moments later (a clash is retried).
int freeLoopbackPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose a free port; getsockname then tells which one it was.
    address.sin_port = 0;
    inet_pton(AF_INET, loopbackAddress, &address.sin_addr);
    socklen_t length = sizeof(address);
    bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(s);
    if (!bound)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

// Hex digits alone need no escaping, so the password can go unchanged into the XML configuration
// and into the source's URL.
std::string randomPassword()
{
    std::random_device device;
    std::string text;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 24; ++i)
        text += digits[device() % 16];
    return text;
}

std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string percentEncoded(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, since bytes from 0x80 up would be negative as plain char on many platforms, which
    // isalnum does not accept and which would index outside the hex table. '/' is 0x2F: 0x2F >> 4
    // is 2 and 0x2F & 15 is 15, giving "%2F".
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string base64(const std::string& bytes)
{
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes but leaves out of its count: 5 bytes need 4 * 2 + 1 = 9, and the string is then cut
    // to 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

// One HTTP/1.0 GET to 127.0.0.1; the whole reply, or empty when the server could not be reached.
std::string httpGet(int port, const std::string& target, const std::string& authorization)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return {};
    // Limits each single send or receive, not the whole exchange, so a silent server cannot block
    // the polling loops for ever.
    timeval timeout { socketTimeoutSeconds, 0 };
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, loopbackAddress, &address.sin_addr);
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nAuthorization: Basic " + authorization + "\r\n\r\n";
        // MSG_NOSIGNAL makes a connection closed by the server an ordinary error; otherwise
        // SIGPIPE could end the test program.
        if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
        {
            char buffer[4096];
            ssize_t got = 0;
            // The request is HTTP/1.0 without keep-alive, so the server closing the connection
            // marks the end of the reply. An error or timeout also ends the loop and leaves what
            // has arrived so far.
            while ((got = recv(s, buffer, sizeof(buffer), 0)) > 0)
                reply.append(buffer, static_cast<size_t>(got));
        }
    }
    close(s);
    return reply;
}
} // namespace

IcecastServer::IcecastServer() : sourcePassword(randomPassword()), adminPassword(randomPassword())
{
    if (findProgram("icecast2").empty())
        throw std::runtime_error("icecast2 is not installed (scripts/install-deps.sh installs it)");
    for (int attempt = 0; attempt < startAttempts; ++attempt)
        if (tryStart(freeLoopbackPort()))
            return;
    // Read now because the log files lie in the temporary folder, which goes away with this object
    // once the exception leaves the constructor.
    std::string log = serverLog();
    server.reset();
    throw std::runtime_error("icecast2 did not start:\n" + log);
}

IcecastServer::~IcecastServer()
{
    // Sources end before the server they are sending to.
    sources.clear();
    server.reset();
}

std::string IcecastServer::url(const std::string& mount) const
{
    return "http://" + std::string(loopbackAddress) + ":" + std::to_string(serverPort) + mount;
}

// One attempt on the given port. It returns false when the server exits early, as on a port clash,
// or does not answer in time; a missing user or a failed change of owner throws, since another
// port would not help.
bool IcecastServer::tryStart(int port)
{
    // An earlier server must be gone before its configuration is rewritten, because every attempt
    // uses the same folder and log files.
    server.reset();
    const bool asRoot = geteuid() == 0;
    writeConfig(port, asRoot);
    if (asRoot)
    {
        const passwd* user = getpwnam(serviceUser);
        if (user == nullptr)
            throw std::runtime_error("icecast2 refuses to run as root, and the icecast2 user is missing");
        // Comes after writeConfig(), so the new icecast.xml is handed over too, along with logs
        // left by an earlier attempt. The folder itself is not part of the iteration and follows
        // separately.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (chown(entry.path().c_str(), user->pw_uid, user->pw_gid) != 0)
                throw std::runtime_error("cannot hand " + entry.path().string() + " to icecast2");
        if (chown(dir.path().c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand the Icecast folder to icecast2");
    }
    server = std::make_unique<ChildProcess>(
        std::vector<std::string> { "icecast2", "-c", (dir / "icecast.xml").string() }, dir / "icecast.out");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (!server->running())
            return false;
        // adminRequest() connects to serverPort, so it has to be set before the first poll.
        serverPort = port;
        std::string body;
        // Our own admin password answering proves that it is our server on that port.
        if (adminRequest("/admin/listmounts", body) == 200 && body.find("<icestats") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return false;
}

void IcecastServer::writeConfig(int port, bool changeOwner) const
{
    // The path goes into XML text, where a '&' or '<' in it would break the configuration.
    const std::string folder = xmlEscaped(dir.path().string());
    std::string owner;
    if (changeOwner)
    {
        const passwd* user = getpwnam(serviceUser);
        const group* userGroup = user != nullptr ? getgrgid(user->pw_gid) : nullptr;
        if (userGroup == nullptr)
            throw std::runtime_error("icecast2 refuses to run as root, and the icecast2 user or group is missing");
        // Stays empty when not running as root, so the security section then asks for no change of
        // user.
        owner = "<changeowner><user>" + std::string(serviceUser) + "</user><group>" + xmlEscaped(userGroup->gr_name) +
                "</group></changeowner>";
    }
    // clang-format off
    const std::string config =
        "<icecast>\n"
        "  <location>test</location><admin>test@127.0.0.1</admin>\n"
        "  <limits><clients>64</clients><sources>16</sources><queue-size>524288</queue-size>"
        "<client-timeout>30</client-timeout><header-timeout>15</header-timeout><source-timeout>10</source-timeout>"
        "<burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>\n"
        "  <authentication><source-password>" + sourcePassword + "</source-password>"
        "<relay-password>" + randomPassword() + "</relay-password>"
        "<admin-user>" + adminUser + "</admin-user><admin-password>" + adminPassword + "</admin-password>"
        "</authentication>\n"
        "  <hostname>127.0.0.1</hostname>\n"
        "  <listen-socket><port>" + std::to_string(port) + "</port><bind-address>127.0.0.1</bind-address>"
        "</listen-socket>\n"
        "  <fileserve>1</fileserve>\n"
        "  <paths><basedir>" + folder + "</basedir><logdir>" + folder + "</logdir>"
        "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>"
        "<pidfile>" + folder + "/icecast.pid</pidfile></paths>\n"
        "  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel>"
        "<logsize>10000</logsize></logging>\n"
        "  <security><chroot>0</chroot>" + owner + "</security>\n"
        "</icecast>\n";
    // clang-format on
    std::ofstream out(dir / "icecast.xml", std::ios::trunc);
    out << config;
    if (!out)
        throw std::runtime_error("cannot write icecast.xml");
}

void IcecastServer::startSource(const std::string& mount, const std::filesystem::path& fixture, const SourceInfo& info)
{
    std::vector<std::string> argv { "ffmpeg",       "-nostdin", "-hide_banner", "-loglevel",      "error",
                                    "-readrate",    std::to_string(info.readRate),
                                    "-stream_loop", "-1",       "-i",           fixture.string(), "-c",    "copy" };
    // An ".aac" fixture is sent as ADTS AAC, anything else as MP3.
    if (fixture.extension() == ".aac")
        argv.insert(argv.end(), { "-f", "adts", "-content_type", "audio/aac" });
    else
        argv.insert(argv.end(),
                    { "-f", "mp3", "-id3v2_version", "0", "-write_xing", "0", "-content_type", "audio/mpeg" });
    // These options describe the output and must come before its URL. Empty genre and url are left
    // out altogether.
    argv.insert(argv.end(), { "-ice_name", info.name });
    if (!info.genre.empty())
        argv.insert(argv.end(), { "-ice_genre", info.genre });
    if (!info.url.empty())
        argv.insert(argv.end(), { "-ice_url", info.url });
    // A function rather than a fixed string, because a server restart below changes serverPort and
    // the address must then be built again.
    const auto sourceUrl = [&] {
        return "icecast://source:" + sourcePassword + "@" + loopbackAddress + ":" + std::to_string(serverPort) + mount;
    };
    // The URL must stay the last argument: the restart below replaces it through argv.back().
    argv.push_back(sourceUrl());
    const std::filesystem::path log = dir / ("source" + std::to_string(sources.size()) + ".log");
    auto source = std::make_unique<ChildProcess>(argv, log);

    // A source can be refused while a freshly started server is still settling (on a loaded machine for a
    // second or more): it is started again, each time a little later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
    int sourceStarts = 1;
    // Three cases for each poll without the mount: a source that has exited is started again while
    // time and attempts remain, one that is still running gets more time, and anything else throws
    // with both logs.
    while (!mountListed(mount))
    {
        const bool expired = std::chrono::steady_clock::now() >= deadline;
        if (!source->running() && !expired && sourceStarts < sourceStartAttempts)
        {
            // The pause grows with each start: 100 ms, 200 ms and so on to 900 ms before the tenth
            // and last one, 4.5 seconds in all.
            std::this_thread::sleep_for(std::chrono::milliseconds(sourceRetryPauseMs * sourceStarts));
            // A server that no longer answers on its port (seen on a loaded machine with many servers side by
            // side) is started again on another, before any listener was told its address.
            std::string body;
            // Only the first source may move the server; once another mount is up, its source and
            // listeners depend on the present port.
            if (sources.empty() && adminRequest("/admin/listmounts", body) != 200)
            {
                bool restarted = false;
                for (int attempt = 0; attempt < startAttempts && !restarted; ++attempt)
                    restarted = tryStart(freeLoopbackPort());
                if (!restarted)
                    throw std::runtime_error("icecast2 stopped answering and did not start again:\n" + serverLog());
                argv.back() = sourceUrl();
            }
            source = std::make_unique<ChildProcess>(argv, log);
            ++sourceStarts;
        }
        else if (!source->running() || expired)
            throw std::runtime_error("the source of " + mount + " did not come up:\n" + source->log() + "\n" +
                                     serverLog());
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    // Kept only once the mount is listed. If an exception leaves this function earlier, the local
    // pointer gives up the process and the map stays unchanged.
    sources[mount] = std::move(source);
}

void IcecastServer::stopSource(const std::string& mount)
{
    // The map is the sole owner, so erasing the entry destroys the ChildProcess; a mount that is
    // not in the map is ignored.
    sources.erase(mount);
}

void IcecastServer::setTitle(const std::string& mount, const std::string& song)
{
    std::string body;
    // Both values are encoded, so a title such as "A & B" does not end the song parameter at its
    // '&'.
    int status = adminRequest(
        "/admin/metadata?mount=" + percentEncoded(mount) + "&mode=updinfo&song=" + percentEncoded(song), body);
    // A 200 status alone is not taken as success; the body must also hold a return value of 1.
    if (status != 200 || body.find("<return>1</return>") == std::string::npos)
        throw std::runtime_error("Icecast refused the title of " + mount + " (" + std::to_string(status) +
                                 "): " + body);
}

bool IcecastServer::mountListed(const std::string& mount) const
{
    std::string body;
    return adminRequest("/admin/listmounts", body) == 200 &&
           body.find("mount=\"" + xmlEscaped(mount) + "\"") != std::string::npos;
}

int IcecastServer::adminRequest(const std::string& pathAndQuery, std::string& body) const
{
    const std::string reply = httpGet(serverPort, pathAndQuery, base64(std::string(adminUser) + ":" + adminPassword));
    body.clear();
    // In "HTTP/1.0 200 OK" the first space is at index 8, so atoi starts at index 9 and stops
    // after 200. A reply without a complete head gives 0 and an empty body.
    const size_t space = reply.find(' ');
    const size_t headEnd = reply.find("\r\n\r\n");
    if (space == std::string::npos || headEnd == std::string::npos)
        return 0;
    body = reply.substr(headEnd + 4);
    return std::atoi(reply.c_str() + space + 1);
}

std::vector<pid_t> IcecastServer::processIds() const
{
    // The server comes first, then the sources in the order of their mount names.
    std::vector<pid_t> ids { server->pid() };
    for (const auto& [mount, source] : sources)
        ids.push_back(source->pid());
    return ids;
}

std::string IcecastServer::serverLog() const
{
    // A log that does not exist yet adds nothing, so this also works after a start that failed
    // early.
    return readFileBytes(dir / "error.log") + readFileBytes(dir / "icecast.out");
}

} // namespace oc::test
