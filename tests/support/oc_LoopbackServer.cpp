/*
 * Implements an in-process loopback HTTP or HTTPS server: an accept thread gives accepted
 * connections a thread of their own. That thread does the TLS handshake if one is configured,
 * parses one request and logs it, then either passes it to another loopback port or runs the
 * handler found for its path, which answers through ServerReply and ServerConnection. Routes, log
 * and thread list share one mutex, which is not held while a handler runs or a thread is joined.
 * stop() sets an atomic flag that the waiting loops check, wakes and joins the accept thread, then
 * shuts down the open sockets and joins their threads.
 */
#include "support/oc_LoopbackServer.h"

#include "support/oc_TestCertificates.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace oc::test
{

namespace
{
// Longest single sleep inside ServerReply::pause(), and so roughly how late a handler notices a
// stop or a lost client.
constexpr int pollTickMs = 20;

// Changes A to Z only, whatever the locale, which is enough for header names.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space becomes empty; past this check the search from the end must
    // find a character.
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is kept as it stands, so "%41" gives "A" while "%4" and
// "%zz" stay unchanged. A '+' becomes a space only on request: query text needs that, a path does
// not.
std::string percentDecode(const std::string& text, bool plusIsSpace)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        }
        else if (plusIsSpace && text[i] == '+')
            out += ' ';
        else
            out += text[i];
    }
    return out;
}

// Splits at '&' and '=' before decoding, so an escaped "%26" or "%3D" stays part of its value. A
// name without '=' gets an empty value, empty pairs are skipped, and the last of several equal
// names wins.
std::map<std::string, std::string> parseQuery(const std::string& query)
{
    std::map<std::string, std::string> params;
    size_t pos = 0;
    while (pos <= query.size() && !query.empty())
    {
        size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(pos, end - pos);
        if (!pair.empty())
        {
            size_t eq = pair.find('=');
            std::string name = eq == std::string::npos ? pair : pair.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
            params[percentDecode(name, true)] = percentDecode(value, true);
        }
        // With "a=1&" this sets pos to 4, the size of the query; one more round sees an empty
        // pair, and pos 5 then ends the loop.
        pos = end + 1;
    }
    return params;
}

// Codes not listed get a filler phrase, so /status/418 answers "HTTP/1.1 418 Status"; clients act
// on the number, not on the phrase.
const char* reasonPhrase(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Returns a connected blocking socket that the caller must close, or -1.
int connectLoopback(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAllFd(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// 251 is prime, so the pattern does not line up with power-of-two buffers: byte 256 is 5, not 0,
// and data shifted by a whole buffer shows up in a comparison.
uint8_t patternByte(uint64_t index)
{
    return static_cast<uint8_t>(index % 251);
}
} // namespace

std::string ServerRequest::param(const std::string& name) const
{
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

std::string ServerRequest::header(const std::string& name) const
{
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

// The text is the title plus 15 fixed characters, rounded up to units of 16. "Artist One - Song
// One" has 21 characters, so 36 bytes of text take 3 units, and the result is 1 + 48 = 49 bytes.
std::string icyMetadataBlock(const std::string& title)
{
    std::string text = "StreamTitle='" + title + "';";
    size_t blocks = (text.size() + 15) / 16;
    // The count must fit in one byte, which limits the text to 255 * 16 = 4080 bytes and the title
    // to 4065.
    if (blocks > 255)
        throw std::invalid_argument("ICY title too long");
    text.resize(blocks * 16, '\0');
    return std::string(1, static_cast<char>(blocks)) + text;
}

// ---------------------------------------------------------------------------------------------

struct LoopbackServer::Impl
{
    // Back reference for the activeConnections counter, which lives in the public class; the
    // threads using it must end before the server does.
    LoopbackServer& owner;
    Options options;
    int listenFd = -1;
    // stop() writes a byte to end [1] to wake the accept loop, which polls end [0] without a
    // time-out.
    int wakePipe[2] { -1, -1 };
    std::atomic<bool> stopping { false };
    // Null means plain HTTP; ServerConnection::handshake() decides by this alone.
    SSL_CTX* sslContext = nullptr;
    std::thread acceptThread;

    // Guards the two route maps, the log and the running list. Connection threads take it too, so
    // it must be released before one of them is joined.
    mutable std::mutex mutex;
    std::map<std::string, RouteHandler> exactRoutes;
    std::map<std::string, RouteHandler> prefixRoutes;
    std::vector<ServerRequest> log;
    // Keeps the connection, and with it the open descriptor, alive until its thread has been
    // joined. stop() can therefore shut the socket down without hitting a descriptor number that
    // has been reused.
    struct Running
    {
        std::shared_ptr<ServerConnection> connection;
        std::thread thread;
    };
    std::list<Running> running;

    Impl(LoopbackServer& owner, Options options) : owner(owner), options(options) {}

    RouteHandler findRoute(const std::string& path) const;
    void acceptLoop();
    void reapFinished();
    void serve(const std::shared_ptr<ServerConnection>& connection);
};

// Owns one accepted socket and its TLS state, and hides from its callers whether the bytes are
// encrypted. Reads and writes belong to the connection's thread; other threads touch only the
// finished flag and, in stop(), the descriptor.
class ServerConnection
{
public:
    ServerConnection(LoopbackServer::Impl& server, int fd) : server(server), fd(fd) {}
    ~ServerConnection()
    {
        // SSL_set_fd() leaves the descriptor with its caller, so SSL_free() does not close it and
        // the close below is still needed.
        if (ssl != nullptr)
            SSL_free(ssl);
        if (fd >= 0)
            close(fd);
    }

    LoopbackServer::Impl& server;
    int fd;
    SSL* ssl = nullptr;
    // Set as the last step of serve(); tells reapFinished() that joining the thread will hardly
    // wait.
    std::atomic<bool> finished { false };

    bool handshake()
    {
        if (server.sslContext == nullptr)
            return true;
        ssl = SSL_new(server.sslContext);
        SSL_set_fd(ssl, fd);
        // Blocks until the client has finished its part or the socket fails; stop() gets it to
        // return by shutting the socket down.
        return SSL_accept(ssl) == 1;
    }

    // > 0 bytes read, 0 closed, -1 error, -2 nothing within the time-out.
    int readSome(char* buffer, int size, int timeoutMs)
    {
        // Bytes that OpenSSL has already decrypted are no longer in the socket, so poll() could
        // wait for data that is in fact at hand. The wait is skipped while such bytes are pending.
        if (ssl == nullptr || SSL_pending(ssl) == 0)
        {
            pollfd p { fd, POLLIN, 0 };
            int ready = poll(&p, 1, timeoutMs);
            if (ready == 0)
                return -2;
            if (ready < 0)
                return -1;
        }
        if (ssl != nullptr)
        {
            int n = SSL_read(ssl, buffer, size);
            // Only a proper TLS close_notify counts as closed (0); other failures, a bare TCP
            // close among them, give -1.
            return n > 0 ? n : (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
        }
        ssize_t n = recv(fd, buffer, static_cast<size_t>(size), 0);
        return n >= 0 ? static_cast<int>(n) : -1;
    }

    bool writeAll(const char* data, size_t size)
    {
        // Refusing to write once the server stops makes streaming handlers end at their next
        // write().
        if (server.stopping)
            return false;
        if (ssl == nullptr)
            return sendAllFd(fd, data, size);
        while (size > 0)
        {
            int n = SSL_write(ssl, data, static_cast<int>(size));
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // Looks without waiting and without consuming data. POLLRDHUP also fires when the client has
    // merely shut down its sending side, so a half-closed client counts as gone; unread bytes
    // alone do not.
    bool peerGone()
    {
        pollfd p { fd, POLLRDHUP, 0 };
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    // Reads the request line, the headers and a Content-Length body.
    bool readRequest(ServerRequest& request)
    {
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        // A read can end anywhere, so the whole text is searched again after each piece. The limit
        // of 1 MiB ends a request whose header never finishes.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        {
            if (!readMore(data, buffer, sizeof(buffer)) || data.size() > 1024 * 1024)
                return false;
        }
        std::string head = data.substr(0, headerEnd);
        // The last read may already have brought the start of the body; these bytes count towards
        // Content-Length below.
        std::string rest = data.substr(headerEnd + 4);

        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t sp1 = requestLine.find(' ');
        size_t sp2 = requestLine.rfind(' ');
        // The method ends at the first space and the target at the last, so a line needs two
        // separate spaces. For "GET /a HTTP/1.1" they are at 3 and 6, which gives the 2 characters
        // "/a".
        if (sp1 == std::string::npos || sp2 == sp1)
            return false;
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);

        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size())
        {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos)
                end = head.size();
            std::string line = head.substr(pos, end - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers[lowerAscii(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
            pos = end + 2;
        }

        std::string pathAndQuery = request.target;
        if (request.method == "CONNECT")
            pathAndQuery.clear();
        else if (pathAndQuery.rfind("http://", 0) == 0 || pathAndQuery.rfind("https://", 0) == 0)
        {
            size_t slash = pathAndQuery.find('/', pathAndQuery.find("//") + 2);
            pathAndQuery = slash == std::string::npos ? "/" : pathAndQuery.substr(slash);
        }
        size_t question = pathAndQuery.find('?');
        // The query is cut off before decoding, so an escaped "%3F" remains part of the path.
        // Without a '?' the count is npos and the whole text is the path.
        request.path = percentDecode(pathAndQuery.substr(0, question), false);
        request.query = question == std::string::npos ? std::string() : pathAndQuery.substr(question + 1);
        request.params = parseQuery(request.query);

        // Without a Content-Length header the body stays empty.
        size_t length = 0;
        if (auto it = request.headers.find("content-length"); it != request.headers.end())
            length = std::stoul(it->second);
        while (rest.size() < length)
            if (!readMore(rest, buffer, sizeof(buffer)))
                return false;
        request.body = rest.substr(0, length);
        return true;
    }

private:
    bool readMore(std::string& data, char* buffer, int size)
    {
        // Waits in slices of 100 ms so that a stop is noticed between them. There is no overall
        // limit: a silent client holds its thread until it disconnects or the server stops.
        for (;;)
        {
            if (server.stopping)
                return false;
            int n = readSome(buffer, size, 100);
            if (n == -2)
                continue;
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }
};

// ---------------------------------------------------------------------------------------------

void ServerReply::send(int status, const std::string& contentType, const std::string& body,
                       const std::map<std::string, std::string>& headers)
{
    sendStatusLine("HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status));
    if (!contentType.empty())
        sendHeader("Content-Type", contentType);
    for (const auto& [name, value] : headers)
        sendHeader(name, value);
    // The length comes from the body itself, so callers should not pass a Content-Length of their
    // own in headers.
    sendHeader("Content-Length", std::to_string(body.size()));
    sendHeader("Connection", "close");
    endHeaders();
    write(body);
}

void ServerReply::sendStatusLine(const std::string& line)
{
    // Assigns rather than appends, so this must come before sendHeader(); header lines added
    // earlier would be lost.
    head = line + "\r\n";
}

void ServerReply::sendHeader(const std::string& name, const std::string& value)
{
    head += name + ": " + value + "\r\n";
}

void ServerReply::endHeaders()
{
    head += "\r\n";
    std::string bytes;
    // Until here the head was only collected. It now goes out in one write, and the swap leaves
    // the buffer empty. A failed write is not reported here; the handler sees it at its next
    // write().
    bytes.swap(head);
    connection.writeAll(bytes.data(), bytes.size());
}

bool ServerReply::write(const std::string& bytes)
{
    return write(bytes.data(), bytes.size());
}

bool ServerReply::write(const void* data, size_t size)
{
    return connection.writeAll(static_cast<const char*>(data), size);
}

// Sleeps in short ticks and checks before each, so pause(1000) reacts to a stop within about 20
// ms. pause(0) does not sleep but still reports whether going on makes sense.
bool ServerReply::pause(int milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
    {
        if (stopping() || clientGone())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pollTickMs, milliseconds)));
    }
    return !stopping() && !clientGone();
}

bool ServerReply::clientGone()
{
    return connection.peerGone();
}

bool ServerReply::stopping() const
{
    return connection.server.stopping;
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Copies bytes both ways on the one connection thread until either side closes or fails, or the
// server stops. The close of one side ends both directions; the caller closes upstream.
void relay(ServerConnection& client, int upstream)
{
    char buffer[16384];
    for (;;)
    {
        if (client.server.stopping)
            return;
        pollfd p[2] { { client.fd, POLLIN, 0 }, { upstream, POLLIN, 0 } };
        bool clientPending = client.ssl != nullptr && SSL_pending(client.ssl) > 0;
        // Decrypted client bytes waiting in OpenSSL would not wake poll(), so it is skipped for
        // them. revents then stay 0, and upstream gets its turn in a later round.
        if (!clientPending && poll(p, 2, 100) <= 0)
            continue;
        if (clientPending || (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            int n = client.readSome(buffer, sizeof(buffer), 0);
            // A result of -2 means nothing to read yet and is no reason to end the relay.
            if (n == 0 || n == -1 || (n > 0 && !sendAllFd(upstream, buffer, static_cast<size_t>(n))))
                return;
        }
        if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            ssize_t n = recv(upstream, buffer, sizeof(buffer), 0);
            if (n <= 0 || !client.writeAll(buffer, static_cast<size_t>(n)))
                return;
        }
    }
}

// Host and port of "host:port" or of the authority of an absolute URL; port 0 when not given.
std::pair<std::string, int> authorityOf(const std::string& target, bool isConnect)
{
    std::string authority = target;
    int defaultPort = 80;
    if (!isConnect)
    {
        size_t start = target.find("//");
        start = start == std::string::npos ? 0 : start + 2;
        size_t end = target.find('/', start);
        authority = target.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (target.rfind("https://", 0) == 0)
            defaultPort = 443;
    }
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    size_t colon = authority.rfind(':');
    if (colon == std::string::npos)
        return { authority, defaultPort };
    return { authority.substr(0, colon), std::atoi(authority.substr(colon + 1).c_str()) };
}

void serveProxy(ServerConnection& client, const ServerRequest& request)
{
    ServerReply out(client);
    bool isConnect = request.method == "CONNECT";
    auto [host, port] = authorityOf(request.target, isConnect);
    if (host != "127.0.0.1" && host != "localhost")
    {
        out.send(403, "text/plain", "the test proxy only reaches 127.0.0.1");
        return;
    }
    int upstream = connectLoopback(port);
    if (upstream < 0)
    {
        out.send(502, "text/plain", "upstream refused");
        return;
    }
    if (isConnect)
    {
        // The client starts to use the tunnel only after this reply, so it has to go out before
        // relay() begins.
        out.sendStatusLine("HTTP/1.1 200 Connection established");
        out.endHeaders();
    }
    else
    {
        std::string pathAndQuery = request.path + (request.query.empty() ? "" : "?" + request.query);
        std::string head = request.method + " " + pathAndQuery + " HTTP/1.1\r\n";
        for (const auto& [name, value] : request.headers)
            if (name != "proxy-connection" && name != "connection" && name != "proxy-authorization")
                head += name + ": " + value + "\r\n";
        head += "connection: close\r\n\r\n";
        head += request.body;
        if (!sendAllFd(upstream, head.data(), head.size()))
        {
            close(upstream);
            return;
        }
    }
    relay(client, upstream);
    close(upstream);
}

void serveIcy(const IcyStream& stream, const ServerRequest& request, ServerReply& out)
{
    // readRequest() stores header names in lower case, hence the spelling here. With
    // honourMetadataRequest off, metadata is sent whether or not the client asked for it.
    bool withMetadata = stream.metaInt > 0 && (!stream.honourMetadataRequest || request.header("icy-metadata") == "1");
    out.sendStatusLine(stream.statusLine);
    out.sendHeader("Content-Type", stream.contentType);
    for (const auto& [name, value] : stream.headers)
        out.sendHeader(name, value);
    if (withMetadata)
        out.sendHeader("icy-metaint", std::to_string(stream.metaInt));
    out.endHeaders();

    // A paced stream goes out in tenths of a second: 16000 bytes per second make chunks of 1600.
    // The lower bound of 1 keeps rates below 10 from giving an empty chunk and an endless loop.
    const size_t chunk = stream.bytesPerSecond > 0 ? std::max(1, stream.bytesPerSecond / 10) : 4096;
    // Counts audio bytes only. Metadata bytes are left out, so they affect neither the pacing nor
    // totalBytes.
    uint64_t sent = 0;
    uint64_t sinceMetadata = 0;
    uint64_t metadataBlocks = 0;
    std::string lastTitle;
    auto start = std::chrono::steady_clock::now();
    std::string buffer;
    while (stream.totalBytes == 0 || sent < stream.totalBytes)
    {
        size_t n = chunk;
        if (stream.totalBytes != 0)
            n = static_cast<size_t>(std::min<uint64_t>(n, stream.totalBytes - sent));
        buffer.clear();
        for (size_t i = 0; i < n; ++i)
        {
            uint64_t index = sent + i;
            buffer += stream.audio.empty() ? static_cast<char>(patternByte(index))
                                           : stream.audio[index % stream.audio.size()];
            // The counter runs on across chunks. With metaInt 8192 and chunks of 1600, the first
            // block lands inside the sixth chunk, 192 bytes in.
            if (withMetadata && ++sinceMetadata == static_cast<uint64_t>(stream.metaInt))
            {
                sinceMetadata = 0;
                std::string title;
                if (!stream.titles.empty())
                    title = stream.titles[(metadataBlocks / std::max(1, stream.blocksPerTitle)) % stream.titles.size()];
                ++metadataBlocks;
                // An unchanged title is sent as a single zero length byte. The byte cannot be left
                // out, because the client expects one after every metaInt audio bytes.
                buffer += title != lastTitle ? icyMetadataBlock(title) : std::string(1, '\0');
                lastTitle = title;
            }
        }
        sent += n;
        if (!out.write(buffer))
            return;
        if (stream.bytesPerSecond > 0)
        {
            // The due time is reckoned from the start of the stream, not from the last chunk, so
            // small delays do not add up: 16000 bytes at 16000 per second are due at 1000 ms. A
            // stream that is late skips the pause and catches up.
            auto due = start + std::chrono::milliseconds(sent * 1000 / static_cast<uint64_t>(stream.bytesPerSecond));
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (wait.count() > 0 && !out.pause(static_cast<int>(wait.count())))
                return;
        }
        else if (out.stopping())
            return;
    }
}

// An absent or empty parameter gives the fallback; text that is not a number gives 0, as atoi()
// does.
int intParam(const ServerRequest& request, const std::string& name, int fallback)
{
    std::string value = request.param(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}

// Uses the public route(), so a later registration of the same path simply replaces the entry.
void installBuiltInRoutes(LoopbackServer& server)
{
    server.route("/status/*",
                 [](const ServerRequest& req, ServerReply& out)
                 {
                     int status = std::atoi(req.path.substr(std::strlen("/status/")).c_str());
                     out.send(status, "text/plain", "status " + std::to_string(status));
                 });
    server.route("/redirect/*",
                 [](const ServerRequest& req, ServerReply& out)
                 {
                     int left = std::atoi(req.path.substr(std::strlen("/redirect/")).c_str());
                     if (left <= 0)
                         out.send(200, "text/plain", "redirected");
                     else
                         out.send(302, "text/plain", "", { { "Location", "/redirect/" + std::to_string(left - 1) } });
                 });
    server.route("/echo",
                 [](const ServerRequest& req, ServerReply& out)
                 {
                     std::string text = req.method + "\n" + req.target + "\n";
                     for (const auto& [name, value] : req.headers)
                         text += name + ": " + value + "\n";
                     out.send(200, "text/plain", text + "\n" + req.body);
                 });
    server.route("/drip",
                 [](const ServerRequest& req, ServerReply& out)
                 {
                     int bytes = intParam(req, "bytes", 1000);
                     int chunk = std::max(1, intParam(req, "chunk", 1));
                     int interval = intParam(req, "interval_ms", 1000);
                     out.sendStatusLine("HTTP/1.1 200 OK");
                     out.sendHeader("Content-Type", "application/octet-stream");
                     out.sendHeader("Content-Length", std::to_string(bytes));
                     out.endHeaders();
                     // For bytes=10 and chunk=4 this writes 4, 4 and 2 bytes, with no pause after
                     // the last piece.
                     for (int sent = 0; sent < bytes; sent += chunk)
                         if (!out.write(std::string(static_cast<size_t>(std::min(chunk, bytes - sent)), 'd')) ||
                             (sent + chunk < bytes && !out.pause(interval)))
                             return;
                 });
    server.route("/stall",
                 [](const ServerRequest& req, ServerReply& out)
                 {
                     if (req.param("head") == "1")
                     {
                         out.sendStatusLine("HTTP/1.1 200 OK");
                         out.sendHeader("Content-Type", "application/octet-stream");
                         out.sendHeader("Content-Length", "1000000");
                         out.endHeaders();
                     }
                     // Holds the connection open without sending until pause() reports a stop or a
                     // lost client.
                     while (out.pause(1000))
                     {
                     }
                 });
    server.icyStream("/icy", IcyStream {});
}
} // namespace

// ---------------------------------------------------------------------------------------------

LoopbackServer::LoopbackServer() : LoopbackServer(Options {}) {}

LoopbackServer::LoopbackServer(Options options) : impl(std::make_unique<Impl>(*this, options)), tls(options.tls)
{
    // SSL_write() writes to the socket without MSG_NOSIGNAL, so a client that hangs up could
    // otherwise kill the test process. The setting applies to the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    if (options.tls)
    {
        const TestCertificates& certs = testCertificates();
        impl->sslContext = SSL_CTX_new(TLS_server_method());
        BIO* certBio = BIO_new_mem_buf(certs.serverCertPem.data(), static_cast<int>(certs.serverCertPem.size()));
        BIO* keyBio = BIO_new_mem_buf(certs.serverKeyPem.data(), static_cast<int>(certs.serverKeyPem.size()));
        X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        bool ok = cert != nullptr && key != nullptr && SSL_CTX_use_certificate(impl->sslContext, cert) == 1 &&
                  SSL_CTX_use_PrivateKey(impl->sslContext, key) == 1;
        // The context holds its own references to certificate and key, so the local ones are
        // released whether or not the set-up worked; the throw comes after the clean-up.
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certBio);
        BIO_free(keyBio);
        if (!ok)
            throw std::runtime_error("loopback server: TLS set-up failed");
    }

    impl->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(impl->listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = 0; // the system picks a free port
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    // getsockname() overwrites addr with the port the system chose, which is read back below.
    if (bind(impl->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(impl->listenFd, 64) != 0 ||
        getsockname(impl->listenFd, reinterpret_cast<sockaddr*>(&addr), &length) != 0 || pipe(impl->wakePipe) != 0)
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    boundPort = ntohs(addr.sin_port);

    // The routes and the port are set before the thread starts, so even the first connection finds
    // them.
    installBuiltInRoutes(*this);
    impl->acceptThread = std::thread([this] { impl->acceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    // Joins the threads first, since they use impl and activeConnections until they end.
    stop();
    if (impl->sslContext != nullptr)
        SSL_CTX_free(impl->sslContext);
}

void LoopbackServer::stop()
{
    // Only the first call does the work; later ones, such as the destructor's after an explicit
    // stop(), return here. A handler must not call stop(), as it would be joining its own thread.
    if (impl->stopping.exchange(true))
        return;
    char wake = 1;
    (void)!::write(impl->wakePipe[1], &wake, 1);
    // Once the accept thread has ended no new entries can appear, so the list taken below is
    // complete.
    if (impl->acceptThread.joinable())
        impl->acceptThread.join();
    std::list<Impl::Running> running;
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        // The list is moved out so that the joins run without the mutex; a connection thread may
        // still need it to log its request or look up a route.
        running.swap(impl->running);
    }
    // Wakes threads blocked in a socket read or write. All sockets are shut down before the first
    // join, so the threads wind up side by side.
    for (auto& r : running)
        shutdown(r.connection->fd, SHUT_RDWR);
    for (auto& r : running)
        r.thread.join();
    close(impl->listenFd);
    close(impl->wakePipe[0]);
    close(impl->wakePipe[1]);
}

std::string LoopbackServer::origin() const
{
    return std::string(tls ? "https://" : "http://") + hostAndPort();
}

// pathAndQuery is appended as it is and should start with "/".
std::string LoopbackServer::url(const std::string& pathAndQuery) const
{
    return origin() + pathAndQuery;
}

std::string LoopbackServer::hostAndPort() const
{
    return "127.0.0.1:" + std::to_string(boundPort);
}

void LoopbackServer::route(const std::string& path, RouteHandler handler)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    if (!path.empty() && path.back() == '*')
        impl->prefixRoutes[path.substr(0, path.size() - 1)] = std::move(handler);
    else
        impl->exactRoutes[path] = std::move(handler);
}

void LoopbackServer::reply(const std::string& path, int status, const std::string& contentType, const std::string& body,
                           const std::map<std::string, std::string>& headers)
{
    // Captures copies, because the handler outlives the caller's arguments.
    route(path, [=](const ServerRequest&, ServerReply& out) { out.send(status, contentType, body, headers); });
}

// The stream settings move into the handler and are only read there. Progress is local to
// serveIcy(), so each connection starts at audio byte 0.
void LoopbackServer::icyStream(const std::string& path, IcyStream stream)
{
    route(path,
          [stream = std::move(stream)](const ServerRequest& req, ServerReply& out) { serveIcy(stream, req, out); });
}

// Returns a copy taken under the lock. A request is logged before it is answered, so a client that
// has its reply will find its request here.
std::vector<ServerRequest> LoopbackServer::requests() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->log;
}

size_t LoopbackServer::requestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    size_t count = 0;
    // Compares the decoded path without the query; CONNECT requests have an empty path.
    for (const auto& r : impl->log)
        count += r.path == path ? 1 : 0;
    return count;
}

std::string LoopbackServer::testCaFile()
{
    return testCertificates().caFile;
}

// Returns a copy, so the handler runs without the mutex and may itself call route() or requests().
// An empty function means no match and leads to the 404 in serve().
RouteHandler LoopbackServer::Impl::findRoute(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = exactRoutes.find(path); it != exactRoutes.end())
        return it->second;
    const RouteHandler* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, handler] : prefixRoutes)
        if (path.compare(0, prefix.size(), prefix) == 0 && (best == nullptr || prefix.size() > bestLength))
        {
            best = &handler;
            bestLength = prefix.size();
        }
    return best != nullptr ? *best : RouteHandler();
}

// Runs on the accept thread when a new connection arrives. A finished connection therefore keeps
// its descriptor until the next accept or stop().
void LoopbackServer::Impl::reapFinished()
{
    std::list<Running> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = running.begin(); it != running.end();)
        {
            // Taken before splice(), which moves the node into the other list; stepping on from it
            // afterwards would walk through done instead.
            auto next = std::next(it);
            if (it->connection->finished)
                done.splice(done.end(), running, it);
            it = next;
        }
    }
    for (auto& r : done)
        r.thread.join();
}

void LoopbackServer::Impl::acceptLoop()
{
    while (!stopping)
    {
        pollfd p[2] { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        // The wake byte is never read, so the pipe stays readable. That ends no loop by itself:
        // stop() sets stopping before it writes, and the loop condition then sees it.
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN) != 0)
            continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        reapFinished();
        auto connection = std::make_shared<ServerConnection>(*this, fd);
        std::lock_guard<std::mutex> lock(mutex);
        // Checked again because a stop may have begun since the poll; leaving here drops the
        // connection, whose destructor closes the socket.
        if (stopping)
            break;
        running.push_back({ connection, std::thread([this, connection] { serve(connection); }) });
    }
}

// Runs the whole life of one connection on its own thread. Handlers must not let exceptions
// escape, since an exception that leaves a thread function terminates the process.
void LoopbackServer::Impl::serve(const std::shared_ptr<ServerConnection>& connection)
{
    ++owner.activeConnections;
    ServerRequest request;
    if (connection->handshake() && connection->readRequest(request))
    {
        // Without forwardProxy these forms go to the routes as well: an absolute URL by its path,
        // and CONNECT with an empty path, which normally ends in the 404.
        request.proxied =
            options.forwardProxy && (request.method == "CONNECT" || request.target.rfind("http://", 0) == 0 ||
                                     request.target.rfind("https://", 0) == 0);
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(request);
        }
        if (request.proxied)
            serveProxy(*connection, request);
        else if (RouteHandler handler = findRoute(request.path))
        {
            ServerReply out(*connection);
            handler(request, out);
        }
        else
        {
            ServerReply out(*connection);
            out.send(404, "text/plain", "no route for " + request.path);
        }
    }
    if (connection->ssl != nullptr)
        SSL_shutdown(connection->ssl);
    // The descriptor is closed only when the connection is reaped, so this is what tells the
    // client that the reply is over. A reply without Content-Length, such as an ICY stream,
    // depends on it.
    shutdown(connection->fd, SHUT_WR);
    --owner.activeConnections;
    // Must stay last: from here on the accept thread may join this thread and release the
    // connection.
    connection->finished = true;
}

} // namespace oc::test
