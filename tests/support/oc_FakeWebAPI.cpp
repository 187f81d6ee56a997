/*
 * Answers a client's form posts from a table of handlers keyed by exact path and keeps a log a
 * test can inspect afterwards. The constructor points the client at the loopback server through
 * the environment, fills the table and sends all paths to answer(), which parses the form,
 * deciphers it if needed, logs the call and runs the handler. The server callback and the test
 * share the table and the log, so both are touched only under the mutex. Base64 and cipher
 * failures come back as empty strings.
 */
#include "support/oc_FakeWebAPI.h"

#include <openssl/evp.h>

#include <memory>

namespace oc::test
{

namespace
{
const char* const kCannedReply = R"({"s":true,"m":""})";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string base64Decode(const std::string& text)
{
    if (text.empty() || text.size() % 4 != 0)
        return {};
    // Every 4 characters become 3 bytes, and EVP_DecodeBlock also counts the bytes that '=' stands
    // for: "QQ==" reports 3, two pads are taken off, and the single byte "A" remains.
    std::string out(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return {};
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++padding;
    out.resize(static_cast<size_t>(written) - padding);
    return out;
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
} // namespace

std::string WebAPICall::field(const std::string& name) const
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

FakeWebAPI::FakeWebAPI()
{
    environment.set("ORVANE_SERVICE_ORIGIN", server.origin());
    environment.set("ORVANE_CIPHER_KEY", std::string(testKey));
    environment.set("ORVANE_CIPHER_IV", std::string(testIV));
    for (const char* path : { "/api/users/suggeststation3.0", "/api/users/givefeedback3.0", "/api/useractivity/log",
                              "/api/stations/insertorupdate" })
        reply(path, kCannedReply);
    reply("/api/streams/getbystationid", R"({"s":true,"m":"","streams":[]})");
    server.route("/*", [this](const ServerRequest& request, ServerReply& out) { answer(request, out); });
}

FakeWebAPI::~FakeWebAPI()
{
    // The callback uses the mutex, the handlers and the log, which are declared after the server
    // and so destroyed before it; the server has to stop ahead of that.
    server.stop();
}

void FakeWebAPI::reply(const std::string& path, const std::string& json)
{
    reply(path, 200, "application/json", json);
}

void FakeWebAPI::reply(const std::string& path, int status, const std::string& contentType, const std::string& body)
{
    const WebAPIReply canned { status, contentType, body };
    route(path, [canned](const WebAPICall&) { return canned; });
}

void FakeWebAPI::route(const std::string& path, WebAPIHandler handler)
{
    std::lock_guard<std::mutex> guard(lock);
    handlers[path] = std::move(handler);
}

std::vector<WebAPICall> FakeWebAPI::calls() const
{
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

std::vector<WebAPICall> FakeWebAPI::calls(const std::string& path) const
{
    std::vector<WebAPICall> matching;
    // Works on the snapshot from calls(), which has released the mutex by then; holding it here as
    // well would deadlock.
    for (const WebAPICall& call : calls())
        if (call.path == path)
            matching.push_back(call);
    return matching;
}

void FakeWebAPI::answer(const ServerRequest& request, ServerReply& out)
{
    WebAPICall call;
    call.path = request.path;
    call.body = request.body;
    call.userAgent = request.header("user-agent");
    call.form = parseForm(request.body);
    call.fields = call.form;
    call.enciphered = call.form.size() == 1 && call.form.count("p") == 1;
    if (call.enciphered)
    {
        call.plaintext = decrypt(call.form.at("p"));
        call.decrypted = !call.plaintext.empty();
        call.fields = parseForm(call.plaintext);
    }

    WebAPIHandler handler;
    {
        // The call is logged before a reply goes out, so a client that has its answer will find
        // the call in the log. The handler is copied here and run after the lock is released,
        // which lets it use calls() or route() without deadlocking.
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(call);
        const auto found = handlers.find(call.path);
        if (found != handlers.end())
            handler = found->second;
    }
    if (!handler)
    {
        out.send(404, "text/plain", "no route " + call.path);
        return;
    }
    const WebAPIReply answer = handler(call);
    out.send(answer.status, answer.contentType, answer.body);
}

std::string FakeWebAPI::decrypt(const std::string& base64)
{
    const std::string cipher = base64Decode(base64);
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // EVP takes no lengths for key and IV: AES-256-CBC reads 32 and 16 bytes, so testKey and
    // testIV must keep those sizes.
    if (cipher.empty() || context == nullptr ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(testKey),
                           reinterpret_cast<const unsigned char*>(testIV)) != 1)
        return {};
    std::string plain(cipher.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(plain.data());
    int updated = 0;
    int finished = 0;
    // The last block is held back until the final step, which checks and strips the padding: 5
    // bytes of text in one 16-byte block give updated 0 and finished 5.
    if (EVP_DecryptUpdate(context.get(), buffer, &updated, reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), buffer + updated, &finished) != 1)
        return {};
    plain.resize(static_cast<size_t>(updated + finished));
    return plain;
}

// Splits before decoding, so an encoded '&' or '=' inside a value survives. Empty pairs are
// skipped and a repeated name keeps its last value: "a=1&&b&a=2" gives a = "2" and b = "".
std::map<std::string, std::string> FakeWebAPI::parseForm(const std::string& text)
{
    std::map<std::string, std::string> form;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            form[percentDecode(pair.substr(0, equals))] =
                equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return form;
}

std::string FakeWebAPI::percentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // "%2B" becomes 2 * 16 + 11 = 43, a plus sign. A '%' without two hex digits after it is
        // kept as it stands.
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

} // namespace oc::test
