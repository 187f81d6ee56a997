#pragma once

// A loopback stand-in for the maker's web API (oc::WebAPI's server side), for tests.
//
//     oc::test::FakeWebAPI api;              // a LoopbackServer on 127.0.0.1; while the object lives,
//                                            // ORVANE_SERVICE_ORIGIN points at it and ORVANE_CIPHER_KEY and
//                                            // ORVANE_CIPHER_IV hold testKey and testIV
//     api.reply("/api/streams/getbystationid", R"({"s":true,"streams":[...]})");
//     api.reply("/radios/get", 500, "text/plain", "oops");
//     api.route("/api/lookup/x", [](const oc::test::WebAPICall& call) {   // the hook for lookup replies
//         return oc::test::WebAPIReply { 200, "application/json", R"({"s":true,"r":{}})" };
//     });
//     ... run the client ...
//     api.calls("/api/useractivity/log")[0].fields.at("activitytypeID[0]");
//
// Every call is logged with its form fields. A body that holds the single field "p" is an enciphered call:
// the fake decrypts it (AES-256-CBC, PKCS#7, Base64) with the test key and IV through OpenSSL's EVP
// functions and logs the fields of the decrypted form. The typed calls have canned replies
// ({"s":true,"m":""}, with an empty "streams" array for the streams call); a path without a reply
// gets 404 and is logged too.

#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

struct WebAPICall
{
    std::string path;
    std::string body;                          // the form as sent
    std::map<std::string, std::string> form;   // its fields, decoded
    bool enciphered = false;                   // the form was the single field "p"
    bool decrypted = false;                    // and "p" decrypted with the test key and IV
    std::string plaintext;                     // the decrypted form text, as the client built it
    std::map<std::string, std::string> fields; // the fields of the call: form, or those of the plaintext
    std::string userAgent;

    std::string field(const std::string& name) const;
};

struct WebAPIReply
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

using WebAPIHandler = std::function<WebAPIReply(const WebAPICall&)>;

class FakeWebAPI
{
public:
    static constexpr const char* testKey = "0123456789abcdefghijklmnopqrstuv"; // 32 characters
    static constexpr const char* testIV = "ivIVivIVivIVivIV";                  // 16 characters

    FakeWebAPI();
    ~FakeWebAPI();
    FakeWebAPI(const FakeWebAPI&) = delete;
    FakeWebAPI& operator=(const FakeWebAPI&) = delete;

    std::string origin() const { return server.origin(); }
    LoopbackServer& loopback() { return server; }

    // A fixed JSON reply (status 200) or any reply for the path; replaces an earlier one.
    void reply(const std::string& path, const std::string& json);
    void reply(const std::string& path, int status, const std::string& contentType, const std::string& body);
    // A reply computed from the call.
    void route(const std::string& path, WebAPIHandler handler);

    std::vector<WebAPICall> calls() const;
    std::vector<WebAPICall> calls(const std::string& path) const;
    size_t callCount(const std::string& path) const { return calls(path).size(); }

    // The fake's own cipher, for tests that build or check cipher text.
    static std::string decrypt(const std::string& base64);
    static std::map<std::string, std::string> parseForm(const std::string& text);
    static std::string percentDecode(const std::string& text);

private:
    void answer(const ServerRequest& request, ServerReply& out);

    HttpTestEnvironment environment;
    LoopbackServer server;
    mutable std::mutex lock;
    std::map<std::string, WebAPIHandler> handlers;
    std::vector<WebAPICall> log;
};

} // namespace oc::test
