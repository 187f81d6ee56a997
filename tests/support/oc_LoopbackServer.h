#pragma once

// A small HTTP/1.1 server for tests. It listens on 127.0.0.1 only, on a free port chosen by the
// system, and runs in the test process (one accept thread, one thread per connection). Every
// connection carries one request and is closed after the reply.
//
// Adding a route
// --------------
//     oc::test::LoopbackServer server;                        // or LoopbackServer({ .tls = true })
//     server.route("/hello", [](const oc::test::ServerRequest& req, oc::test::ServerReply& out) {
//         out.send(200, "text/plain", "hello " + req.param("name"));
//     });
//     server.route("/files/*", ...);                          // a trailing "*" matches any rest of the path
//     server.reply("/canned", 503, "text/plain", "busy");     // a fixed reply
//     server.icyStream("/radio", oc::test::IcyStream { ... });
//     std::string url = server.url("/hello?name=x");          // "http://127.0.0.1:<port>/hello?name=x"
//
// A handler runs on the connection's thread. For a streamed body it calls sendStatusLine /
// sendHeader / endHeaders and then write() as often as it likes; write() and pause() return false
// once the client has gone or the server is stopping, and the handler should then return.
// Routes may be added while the server runs. Exact paths win over "*" routes; the longest "*"
// prefix wins among those. An unknown path gets 404.
//
// Built-in routes (always present, may be replaced by routes of the same path):
//   /status/<code>          that status with the body "status <code>"
//   /redirect/<n>           302 to /redirect/<n-1>; /redirect/0 answers 200 "redirected"
//   /echo                   200 text/plain: method, target, each header "name: value", a blank line, the body
//   /drip?bytes=&chunk=&interval_ms=   200 with Content-Length <bytes>, sent <chunk> bytes every <interval_ms>
//   /stall?head=1           200 headers (only when head=1) and then nothing until the client goes away
//   /icy                    an endless "ICY 200 OK" stream with the IcyStream defaults
//
// TLS: Options.tls serves https with a server certificate for 127.0.0.1 and "localhost" signed by a
// test CA made for the test process; testCaFile() gives that CA as a PEM file. The HTTP client trusts it
// when SSL_CERT_FILE points at it (see oc_HttpTestEnvironment.h, which also clears the machine's proxies).
//
// Forward proxy: Options.forwardProxy makes the server act as an HTTP proxy as well. Requests in
// absolute form ("GET http://127.0.0.1:<port>/x") and CONNECT tunnels are passed on, but only to
// 127.0.0.1; any other host gets 403. Requests in origin form are still answered by the routes.
//
// Every request is logged (requests(), requestCount()).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

struct ServerRequest
{
    std::string method;
    std::string target; // as sent: origin form "/p?q", absolute form "http://h:p/p?q", or "h:p" for CONNECT
    std::string path;   // decoded path without the query
    std::string query;  // raw query text without "?"
    std::map<std::string, std::string> params;  // decoded query parameters
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool proxied = false; // came to the forward proxy (absolute form or CONNECT)

    std::string param(const std::string& name) const;
    std::string header(const std::string& name) const; // name in lower case; "" when absent
};

class ServerConnection;

// The answering side of one request.
class ServerReply
{
public:
    explicit ServerReply(ServerConnection& connection) : connection(connection) {}

    // A whole reply with Content-Length.
    void send(int status, const std::string& contentType, const std::string& body,
              const std::map<std::string, std::string>& headers = {});

    // A reply in pieces: the status line as given ("HTTP/1.1 200 OK", "ICY 200 OK"), headers, then the body.
    void sendStatusLine(const std::string& line);
    void sendHeader(const std::string& name, const std::string& value);
    void endHeaders();
    bool write(const std::string& bytes);
    bool write(const void* data, size_t size);

    // Sleeps; false when the server stops or the client has gone meanwhile.
    bool pause(int milliseconds);
    bool clientGone();
    bool stopping() const;

private:
    ServerConnection& connection;
    std::string head;
};

using RouteHandler = std::function<void(const ServerRequest&, ServerReply&)>;

// An ICY (Shoutcast) stream: the audio bytes, repeated for ever (or up to totalBytes), with a
// metadata block after every metaInt audio bytes when metaInt is not 0.
struct IcyStream
{
    std::string statusLine = "ICY 200 OK";
    std::string contentType = "audio/mpeg";
    std::map<std::string, std::string> headers { { "icy-name", "Loopback Radio" }, { "icy-br", "128" } };
    std::string audio;  // empty: a byte pattern, audio byte i being i % 251
    int metaInt = 8192; // 0: no metadata (and no icy-metaint header)
    std::vector<std::string> titles { "Artist One - Song One" };
    int blocksPerTitle = 4;            // the title changes after this many metadata blocks, cycling through titles
    int bytesPerSecond = 16000;        // audio pacing; 0 sends as fast as the client reads
    uint64_t totalBytes = 0;           // audio bytes before the stream ends; 0 for endless
    bool honourMetadataRequest = true; // only interleave metadata when the client sent "Icy-MetaData: 1"
};

// The metadata block of one title: length byte (in units of 16) and "StreamTitle='...';" padded with NULs.
std::string icyMetadataBlock(const std::string& title);

class LoopbackServer
{
public:
    struct Options
    {
        bool tls = false;
        bool forwardProxy = false;
    };

    LoopbackServer();
    explicit LoopbackServer(Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return boundPort; }
    std::string origin() const; // "http://127.0.0.1:<port>" (https with tls)
    std::string url(const std::string& pathAndQuery = "/") const;
    std::string hostAndPort() const; // "127.0.0.1:<port>"

    void route(const std::string& path, RouteHandler handler);
    void reply(const std::string& path, int status, const std::string& contentType, const std::string& body,
               const std::map<std::string, std::string>& headers = {});
    void icyStream(const std::string& path, IcyStream stream);

    std::vector<ServerRequest> requests() const;
    size_t requestCount(const std::string& path) const;
    // Connections currently open (a streaming handler still running counts).
    int openConnections() const { return activeConnections.load(); }

    // Stops accepting, ends every open connection and joins the threads. Also run by the destructor.
    void stop();

    // The PEM file of the test CA that signs the TLS servers' certificates.
    static std::string testCaFile();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    int boundPort = 0;
    std::atomic<int> activeConnections { 0 };
    bool tls = false;
    friend class ServerConnection;
};

} // namespace oc::test
