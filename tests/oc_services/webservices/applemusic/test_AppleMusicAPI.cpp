/*
 * Exercises the Apple Music search client and its signed developer token without reaching the real
 * service. Each test gets its own loopback server, temporary home and freshly generated P-256 key,
 * and the fixture passes server origin and credentials to the client through environment
 * variables. Searches then run over HTTP against a canned reply, and the tests read both the track
 * filled in and the requests the server recorded. The token tests build the client directly and
 * check its signature with OpenSSL.
 */
#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_services/webservices/applemusic/oc_AppleMusicAPI.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace oc
{

namespace
{
// Runs the openssl command line tool, so that must be installed. The curve is part of the file
// name, which keeps a P-256 and a P-384 key apart in one directory.
std::string makeKey(const test::TempDir& dir, const std::string& curve)
{
    const auto file = dir / ("key-" + curve + ".pem");
    test::runProgram({ "openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:" + curve, "-out",
                       file.string() });
    return test::readFileBytes(file);
}

std::string base64UrlDecode(std::string text)
{
    // Base64Decode gets the standard alphabet, so the two URL-safe characters are mapped back
    // first.
    for (char& c : text)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    // Tokens omit the padding, so it is restored to a multiple of four: a 64-byte signature
    // arrives as 86 characters and gets two "=".
    while (text.size() % 4 != 0)
        text += '=';
    const Crypto::Bytes bytes = Crypto::Base64Decode(text);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> tokenParts(const std::string& token)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept, so "a..b" gives three parts and a text without a dot gives one. A
    // malformed token therefore shows up in the count.
    for (size_t dot; (dot = token.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(token.substr(start, dot - start));
    parts.push_back(token.substr(start));
    return parts;
}

// Verifies the JWS signature (r and s of 32 bytes) with the public half of the PEM key.
bool verifies(const std::string& pem, const std::string& input, const std::string& raw)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr || raw.size() != 64)
        return false;
    ECDSA_SIG* signature = ECDSA_SIG_new();
    // ECDSA_SIG_set0 takes ownership of both numbers, so ECDSA_SIG_free releases them and they
    // must not be freed separately.
    ECDSA_SIG_set0(signature, BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr));
    unsigned char* der = nullptr;
    // A JWS carries r and s as bare bytes, but EVP_DigestVerify wants the DER form. With der null,
    // OpenSSL allocates the buffer, hence the OPENSSL_free below.
    const int derLength = i2d_ECDSA_SIG(signature, &der);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(context, der, derLength, reinterpret_cast<const unsigned char*>(input.data()),
                                     input.size()) == 1;
    EVP_MD_CTX_free(context);
    OPENSSL_free(der);
    ECDSA_SIG_free(signature);
    EVP_PKEY_free(key);
    return ok;
}

// Song 1 has no attributes and so no artwork; song 2 has a size template and a picture larger than
// the cap. The last character closes the outermost object, which the oversized-reply test relies
// on.
const char* const twoSongs = R"({"results":{"songs":{"data":[
    {"id":"1"},
    {"id":"2","attributes":{"url":"https://music/2","artwork":{"url":"https://art/{w}x{h}bb.jpg","width":3000,"height":3000}}}
]}}})";
} // namespace

// The order of members matters: p256 is generated into keys, so keys must be declared before it.
class AppleMusicAPITest : public ::testing::Test
{
protected:
    test::TempHome home;
    test::TempDir keys;
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    std::string p256 = makeKey(keys, "P-256");
    std::vector<test::ServerRequest> seen;

    void SetUp() override
    {
        environment.set("ORVANE_APPLE_MUSIC_ORIGIN", server.origin());
        environment.set("ORVANE_APPLE_MUSIC_TEAM_ID", std::string("TEAM123456"));
        environment.set("ORVANE_APPLE_MUSIC_KEY_ID", std::string("KEY1234567"));
        // The variable holds the PEM text itself, not a path to it.
        environment.set("ORVANE_APPLE_MUSIC_PRIVATE_KEY", p256);
    }
    void TearDown() override
    {
        // Options and the mappings are reached through static calls, so they are reset here to
        // keep one test's language out of the next.
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    void useLanguage(const std::string& language)
    {
        Options::Close();
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, language, (home.home() / "Music").string());
    }

    // Serves the reply for any storefront and runs one search. trackSearch is expected to return
    // false even when a song is found, so callers judge the outcome by the track. The route
    // captures by value because it outlives this call.
    IAppleMusicAPI::Track searchWith(const std::string& reply, int status = 200)
    {
        server.route("/v1/catalog/*", [=](const test::ServerRequest&, test::ServerReply& out) {
            out.send(status, "application/json", reply);
        });
        IAppleMusicAPI::Track track;
        EXPECT_FALSE(IAppleMusicAPI::New("KEY1234567")->trackSearch("Foo", "Bar", "Song", nullptr, track));
        return track;
    }
};

TEST_F(AppleMusicAPITest, FirstSongWithArtworkWinsAndTheSizeIsCapped)
{
    useLanguage("en");
    const IAppleMusicAPI::Track track = searchWith(twoSongs);
    EXPECT_EQ(track.id, "2");
    EXPECT_EQ(track.url, "https://music/2");
    // The 3000x3000 artwork is requested at 1024x1024.
    EXPECT_EQ(track.artworkUrl, "https://art/1024x1024bb.jpg");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/catalog/us/search");
    EXPECT_EQ(requests[0].param("term"), "Foo Bar Song");
    EXPECT_EQ(requests[0].param("limit"), "25");
    EXPECT_EQ(requests[0].param("types"), "songs");
    EXPECT_EQ(requests[0].header("authorization").rfind("Bearer ", 0), 0u);

    // Without width and height both placeholders become 0.
    IAppleMusicAPI::Track unsized;
    AppleMusicAPI::readSearchReply(R"({"results":{"songs":{"data":[{"id":"3","attributes":{"artwork":{"url":"a/{w}x{h}"}}}]}}})",
                                   unsized);
    EXPECT_EQ(unsized.artworkUrl, "a/0x0");
}

TEST_F(AppleMusicAPITest, RepliesNestedTooDeeplyOrTooLongFindNothing)
{
    useLanguage("en");
    // The brackets balance, so only the depth can make this reply fail.
    const std::string deep = std::string(66363, '[') + std::string(66363, ']');
    EXPECT_EQ(searchWith(R"({"results":{"songs":{"data":)" + deep + "}}}").id, "");
    // Dropping the final brace and adding a pad member keeps the JSON valid and song 2 in it, but
    // takes it past 4 MiB. The empty id therefore comes from the length alone.
    IAppleMusicAPI::Track huge = searchWith(std::string(twoSongs).substr(0, std::string(twoSongs).size() - 1) + R"(,"pad":")" +
                                            std::string(4 * 1024 * 1024, 'x') + "\"}");
    EXPECT_EQ(huge.id, "");
    EXPECT_NE(huge.error, "");
    // A normal reply afterwards shows that the failures leave nothing behind.
    EXPECT_EQ(searchWith(twoSongs).id, "2");
}

TEST_F(AppleMusicAPITest, StorefrontFollowsTheLanguage)
{
    useLanguage("de");
    searchWith(twoSongs);
    EXPECT_EQ(server.requests().back().path, "/v1/catalog/de/search");
    EXPECT_EQ(AppleMusicAPI::getStoreFront("en"), "us");
    // French has no storefront of its own here and falls back to "us", the same as English.
    EXPECT_EQ(AppleMusicAPI::getStoreFront("fr"), "us");
}

TEST_F(AppleMusicAPITest, FailedCallsReportTheirStatusAndNoCredentialsSendNothing)
{
    useLanguage("en");
    const IAppleMusicAPI::Track refused = searchWith("{}", 429);
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(refused.artworkUrl.empty());

    // The refused search was recorded too, so the count is compared with this value and not with
    // zero.
    const size_t before = server.requests().size();
    environment.set("ORVANE_APPLE_MUSIC_PRIVATE_KEY", std::nullopt);
    IAppleMusicAPI::Track none;
    EXPECT_FALSE(IAppleMusicAPI::New("KEY1234567")->trackSearch("Foo", "Bar", "Song", nullptr, none));
    EXPECT_FALSE(none.error.empty());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(AppleMusicAPITest, DeveloperTokenIsACompactES256Token)
{
    AppleMusicAPI api("KEY1234567", p256, "TEAM123456");
    // A fixed issue time makes the claims exact: 1705184000 - 1700000000 is 5184000 seconds, or 60
    // days.
    const std::string token = api.createDeveloperToken(1700000000);
    const auto parts = tokenParts(token);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(base64UrlDecode(parts[0]), R"({"alg":"ES256","typ":"JWT","kid":"KEY1234567"})");
    EXPECT_EQ(base64UrlDecode(parts[1]), R"({"iss":"TEAM123456","iat":1700000000,"exp":1705184000})");
    EXPECT_EQ(token.find('='), std::string::npos);
    // The signature covers the encoded header and claims joined by a dot, not the decoded JSON.
    // ECDSA signatures normally differ from run to run, so it is verified and not compared.
    EXPECT_TRUE(verifies(p256, parts[0] + "." + parts[1], base64UrlDecode(parts[2])));
}

TEST_F(AppleMusicAPITest, KeysOtherThanP256AreRefused)
{
    struct Case
    {
        std::string key;
        const char* message;
    } cases[] = {
        { makeKey(keys, "P-384"), "Invalid key size" },
        { "not a key", "Load key bio read failed" },
    };
    for (const Case& c : cases)
    {
        // Built outside the try block: a bad key must only be reported once a token is asked for.
        AppleMusicAPI api("KEY1234567", c.key, "TEAM123456");
        try
        {
            api.createDeveloperToken(1);
            ADD_FAILURE() << c.message;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace oc
