/*
 * Looks up a track in the Apple Music catalogue and fills in its identifier, link and artwork
 * address. A search checks the credentials, signs a fresh developer token, sends the request and
 * then reads the JSON reply. The token is a JWT signed with ES256 through OpenSSL, whose handles
 * are owned by smart pointers so that they are freed when a step throws. Cancelling is reported by
 * the return value, and request failures by the error text in the track.
 */
#include "oc_services/webservices/applemusic/oc_AppleMusicAPI.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/http/oc_OCHttpRequestString.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_ReplyLimits.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/time/oc_Time.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <rapidjson/document.h>

#include <memory>
#include <stdexcept>

namespace oc
{

namespace
{
constexpr int64_t tokenLifetimeSeconds = 5184000; // 60 days
constexpr int maximumArtworkSize = 1024;

// The free function is a template argument, so the deleter has no state and can be
// default-constructed by unique_ptr.
template <typename T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
// BIO_free returns an int and so does not match the void signature Deleter expects; this wrapper
// drops the result.
void freeBio(BIO* bio)
{
    BIO_free(bio);
}
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, freeBio>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using DigestPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using SignaturePtr = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;

// Reads the PEM text through a memory BIO and accepts only a 256-bit elliptic-curve key, since the
// signature is later written as two 32-byte numbers. Any other outcome throws.
KeyPtr loadPrivateKey(const std::string& pem)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio)
        throw std::runtime_error("Create mem bio failed");
    if (BIO_write(bio.get(), pem.data(), static_cast<int>(pem.size())) != static_cast<int>(pem.size()))
        throw std::runtime_error("Load key bio write failed");
    // No pass phrase: an empty one, never a prompt.
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>("")));
    // The null test must come first, as a failed read leaves no key to ask for its type.
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_EC)
        throw std::runtime_error("Load key bio read failed");
    if (EVP_PKEY_get_bits(key.get()) != 256)
        throw std::runtime_error("Invalid key size");
    return key;
}

// Hands the digest back through the array and its size through length, which is 32 for SHA-256.
std::string sha256(const std::string& input, unsigned char (&digest)[EVP_MAX_MD_SIZE], unsigned int& length)
{
    DigestPtr context(EVP_MD_CTX_new());
    if (!context)
        throw std::runtime_error("Create context failed");
    if (EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("Digest init failed");
    if (EVP_DigestUpdate(context.get(), input.data(), input.size()) != 1)
        throw std::runtime_error("Digest update failed");
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw std::runtime_error("Digest final failed");
    return {};
}

// Writes the number big-endian with zeros in front, so a 31-byte value becomes one zero byte and
// its 31 bytes. Without the padding, s would not start at a fixed place.
void appendPadded(const BIGNUM* number, unsigned char* out)
{
    if (BN_num_bytes(number) > 32)
        throw std::logic_error("bignum size exceeded expected length");
    BN_bn2binpad(number, out, 32);
}

// ECDSA over the SHA-256 digest, written as r and s of 32 bytes each (the JWS form).
std::string signES256(const std::string& input, const std::string& pem)
{
    KeyPtr key = loadPrivateKey(pem);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    sha256(input, digest, digestLength);

    std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> context(
        EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t derLength = 0;
    // The call without a buffer only asks for the largest size the DER signature can have.
    if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
        EVP_PKEY_sign(context.get(), nullptr, &derLength, digest, digestLength) != 1)
        throw std::runtime_error("ECDSA do sign failed");
    std::string der(derLength, '\0');
    // Sets derLength to the bytes really written, which may be fewer than reserved, so the
    // decoding below uses it instead of der.size().
    if (EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &derLength, digest,
                      digestLength) != 1)
        throw std::runtime_error("ECDSA do sign failed");
    // d2i_ECDSA_SIG moves the pointer it is given, hence a separate cursor.
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    SignaturePtr signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(derLength)));
    if (!signature)
        throw std::runtime_error("ECDSA do sign failed");
    // r fills bytes 0 to 31 and s bytes 32 to 63. Both numbers still belong to signature and are
    // not freed here.
    unsigned char raw[64];
    appendPadded(ECDSA_SIG_get0_r(signature.get()), raw);
    appendPadded(ECDSA_SIG_get0_s(signature.get()), raw + 32);
    return Crypto::Base64UrlEncode(raw, sizeof raw);
}

std::string base64Url(const std::string& text)
{
    return Crypto::Base64UrlEncode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Limits one side of the artwork: 3000 becomes "1024", 600 stays "600".
std::string sizeText(const rapidjson::Value& artwork, const char* name)
{
    const int value = JsonUtils::GetIntMemberFromJson(artwork, name, 0);
    return std::to_string(value > maximumArtworkSize ? maximumArtworkSize : value);
}
} // namespace

ReferenceCountedObjectPtr<IAppleMusicAPI> IAppleMusicAPI::New(const std::string& keyId)
{
    // One configured key: it belongs to the configured identifier only.
    const std::string key = keyId == DeploymentSettings::AppleMusicKeyId() ? DeploymentSettings::AppleMusicPrivateKey()
                                                                          : std::string();
    // For another identifier the key is empty, so trackSearch stops with an error before any
    // request is made.
    return new AppleMusicAPI(keyId, key, DeploymentSettings::AppleMusicTeamId());
}

AppleMusicAPI::AppleMusicAPI(const std::string& keyId, const std::string& privateKey, const std::string& teamId)
    : keyId(keyId), privateKey(privateKey), teamId(teamId)
{
}

// Only the exact text "de" selects the German store; any other language falls back to "us".
std::string AppleMusicAPI::getStoreFront(const std::string& language)
{
    return language == "de" ? "de" : "us";
}

std::string AppleMusicAPI::getWebserviceEndpointUrl(const std::string& language)
{
    return DeploymentSettings::AppleMusicOrigin() + "/v1/catalog/" + getStoreFront(language) + "/";
}

// JWT times are in seconds, so the millisecond clock is divided by 1000.
std::string AppleMusicAPI::createDeveloperToken() const
{
    return createDeveloperToken(Time::currentTimeMillis() / 1000);
}

// Builds header.claims.signature. With nowSeconds 1000000, "iat" is 1000000 and "exp" is 6184000.
// A key that cannot be loaded or used for signing ends in an exception, not an empty token.
std::string AppleMusicAPI::createDeveloperToken(int64_t nowSeconds) const
{
    rapidjson::Document header(rapidjson::kObjectType);
    auto& allocator = header.GetAllocator();
    header.AddMember("alg", "ES256", allocator);
    header.AddMember("typ", "JWT", allocator);
    header.AddMember("kid", rapidjson::Value(keyId.c_str(), allocator), allocator);
    rapidjson::Document claims(rapidjson::kObjectType);
    auto& claimsAllocator = claims.GetAllocator();
    claims.AddMember("iss", rapidjson::Value(teamId.c_str(), claimsAllocator), claimsAllocator);
    claims.AddMember("iat", static_cast<int64_t>(nowSeconds), claimsAllocator);
    claims.AddMember("exp", static_cast<int64_t>(nowSeconds + tokenLifetimeSeconds), claimsAllocator);

    // The signature covers this exact encoded text, so it must be sent unchanged; encoding the
    // JSON again with another member order would make the token invalid.
    const std::string input =
        base64Url(JsonUtils::ToString(header, false)) + "." + base64Url(JsonUtils::ToString(claims, false));
    return input + "." + signES256(input, privateKey);
}

// Returns true only when the request was cancelled. False covers both success and failure, so the
// caller has to look at track.error, and an empty error does not prove that a song was found.
bool AppleMusicAPI::trackSearch(const std::string& artist, const std::string& album, const std::string& title,
                                IOCHttpRequestDelegate* delegate, Track& track)
{
    if (keyId.empty() || privateKey.empty() || teamId.empty())
    {
        // Without credentials a request could only be refused.
        track.error = "Apple Music credentials are not configured";
        return false;
    }
    std::string reply;
    const bool cancelled = apiCall({ { "term", StringUtils::GetTrackSearchKeywords(artist, album, title) },
                                     { "limit", "25" }, { "types", "songs" } },
                                   delegate, reply, track);
    // The reply is read only after a completed request; otherwise it is still empty.
    if (!cancelled && track.error.empty())
        readSearchReply(reply, track);
    return cancelled;
}

// Fills response only on success. On failure it sets track.error, and on a cancel it leaves both
// untouched and returns true.
bool AppleMusicAPI::apiCall(const std::map<std::string, std::string>& parameters, IOCHttpRequestDelegate* delegate,
                            std::string& response, Track& track)
{
    const std::string token = createDeveloperToken();
    OCHttpRequestString request;
    request.setDelegate(delegate);
    for (const auto& [name, value] : parameters)
        request.setRequestGetParameter(name, value);
    request.setUrl(getWebserviceEndpointUrl(Options::Lang()) + "search");
    request.setMaximumResponseLength(ReplyLimits::maximumBytes);
    request.setTotalTimeoutMs(TransferLimits::replyTimeoutMs);
    request.setRequestHeader("Authorization", "Bearer " + token);
    request.execute();
    // An abort in the middle of the transfer ends it with a transport error; it is a cancel all the same.
    const bool cancelled = request.getCancelled() || (delegate != nullptr && delegate->getShouldAbort());
    // Stored before the cancel check, so the status is set for cancelled and failed requests too.
    track.status = request.getResponseCode();
    if (cancelled)
        return true;
    // A failure with status 401 and no error code reads "Apple Music search failed with status
    // 401"; with an error code, a colon and its message follow.
    if (request.getSuccess())
        response = request.getResponse();
    else
        track.error = "Apple Music search failed with status " + std::to_string(request.getResponseCode()) +
                      (request.getErrorCode() != 0 ? ": " + request.getErrorMessage() : std::string());
    return false;
}

// Walks down results, songs and data, testing each level before going deeper, since rapidjson
// lookups need the right type. A reply without this structure leaves the track as it was.
void AppleMusicAPI::readSearchReply(const std::string& reply, Track& track)
{
    rapidjson::Document document;
    std::string parseError;
    if (!JsonUtils::ParseReply(document, reply, parseError) || !document.IsObject())
        return;
    auto results = document.FindMember("results");
    if (results == document.MemberEnd() || !results->value.IsObject())
        return;
    auto songs = results->value.FindMember("songs");
    if (songs == results->value.MemberEnd() || !songs->value.IsObject())
        return;
    auto data = songs->value.FindMember("data");
    if (data == songs->value.MemberEnd() || !data->value.IsArray())
        return;
    // The first song with an artwork object ends the search. A song without one is passed over,
    // but the id and link read from it stay in the track until a later song replaces them.
    for (const rapidjson::Value& song : data->value.GetArray())
    {
        track.id = JsonUtils::GetStringMemberFromJson(song, "id", std::string());
        if (!song.IsObject())
            continue;
        auto attributes = song.FindMember("attributes");
        if (attributes == song.MemberEnd() || !attributes->value.IsObject())
            continue;
        track.url = JsonUtils::GetStringMemberFromJson(attributes->value, "url", std::string());
        auto artwork = attributes->value.FindMember("artwork");
        if (artwork == attributes->value.MemberEnd() || !artwork->value.IsObject())
            continue;
        std::string address = JsonUtils::GetStringMemberFromJson(artwork->value, "url", std::string());
        // The address is a template: with width 3000 and height 600, "{w}x{h}" becomes "1024x600".
        // Each side is limited on its own, so the proportions can change.
        StringUtils::ReplaceAll("{w}", sizeText(artwork->value, "width"), address);
        StringUtils::ReplaceAll("{h}", sizeText(artwork->value, "height"), address);
        track.artworkUrl = address;
        return;
    }
}

} // namespace oc
