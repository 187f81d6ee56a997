/*
 * Wraps OpenSSL for AES-256-CBC, digests, HMACs, Base64 and random nonces, and adds hex and URL
 * encoding of its own. In-memory digests run through digest(), with hexDigest turning them into
 * text, while both HMAC methods share hmacBase64. When a context cannot be set up, the result is
 * empty and nothing is thrown, so callers have to check for that. Encryption and decryption both
 * fetch the IV from DeploymentSettings and must see the same value there for a round trip to work.
 */
#include "oc_basics/crypto/oc_Crypto.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/files/oc_IFileReader.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

namespace oc
{

namespace
{
constexpr size_t aesKeyLength = 32;
constexpr size_t aesBlockLength = 16;

// OpenSSL contexts must go back through their own free function; holding them in a unique_ptr
// covers the early returns too.
struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct DigestContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

struct EncodeContextFree
{
    void operator()(EVP_ENCODE_CTX* context) const { EVP_ENCODE_CTX_free(context); }
};
using EncodeContext = std::unique_ptr<EVP_ENCODE_CTX, EncodeContextFree>;

const unsigned char* bytesOf(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// OpenSSL gets bare pointers and reads 32 key bytes and 16 IV bytes whatever the strings hold, so
// a shorter string would be read past its end. Both lengths must match exactly.
bool keyAndIVFit(const std::string& key, const std::string& iv)
{
    return key.size() == aesKeyLength && iv.size() == aesBlockLength;
}

Crypto::Bytes digest(const EVP_MD* type, const unsigned char* data, size_t length)
{
    Crypto::Bytes out;
    DigestContext context(EVP_MD_CTX_new());
    // A null type is an expected input: md4Algorithm returns null when the legacy provider cannot
    // be loaded, and the digest is then empty.
    if (type == nullptr || context == nullptr || EVP_DigestInit_ex(context.get(), type, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data, length) != 1)
        return out;
    out.resize(EVP_MAX_MD_SIZE);
    unsigned int written = 0;
    if (EVP_DigestFinal_ex(context.get(), out.data(), &written) != 1)
        written = 0;
    // Shrinks the buffer from the largest digest size to the real one, such as 16 bytes for MD5 or
    // 32 for SHA-256, or to nothing on failure.
    out.resize(written);
    return out;
}

std::string hexDigest(const EVP_MD* type, const unsigned char* data, size_t length)
{
    const Crypto::Bytes raw = digest(type, data, length);
    return Crypto::ToHex(raw.data(), raw.size());
}

// OpenSSL 3 keeps MD4 in the legacy provider. It is loaded into a library context of its own so
// that the process-wide default context keeps its usual providers.
const EVP_MD* md4Algorithm()
{
    struct Legacy
    {
        // Members initialise in declaration order, so the library context has to stay first. None
        // of these handles is released, which keeps the returned algorithm valid until the process
        // ends.
        OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
        OSSL_PROVIDER* legacy = library ? OSSL_PROVIDER_load(library, "legacy") : nullptr;
        OSSL_PROVIDER* base = library ? OSSL_PROVIDER_load(library, "default") : nullptr;
        EVP_MD* md4 = legacy ? EVP_MD_fetch(library, "MD4", nullptr) : nullptr;
    };
    // A local static is set up once, even when several threads arrive together; a failed load is
    // therefore not retried.
    static const Legacy instance;
    return instance.md4;
}

std::string hmacBase64(const EVP_MD* type, const std::string& key, const std::string& message)
{
    unsigned char raw[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(type, key.data(), static_cast<int>(key.size()), bytesOf(message), message.size(), raw, &length) == nullptr)
        return {};
    // Encodes the raw code, not its hex form: 20 bytes of SHA-1 become 28 characters, 32 bytes of
    // SHA-256 become 44.
    return Crypto::Base64Encode(raw, length);
}
} // namespace

Crypto::Bytes Crypto::AESEncrypt(const std::string& text, const std::string& key)
{
    const std::string iv = DeploymentSettings::CipherIV();
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!keyAndIVFit(key, iv) || context == nullptr ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1)
        return {};

    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes of text encrypt to 16, and
    // 16 bytes encrypt to 32.
    Bytes out(text.size() + aesBlockLength);
    int updated = 0;
    int finished = 0;
    if (EVP_EncryptUpdate(context.get(), out.data(), &updated, bytesOf(text), static_cast<int>(text.size())) != 1)
        return {};
    if (EVP_EncryptFinal_ex(context.get(), out.data() + updated, &finished) != 1)
        finished = 0;
    out.resize(static_cast<size_t>(updated + finished));
    return out;
}

std::string Crypto::AESDecrypt(const unsigned char* data, size_t length, const std::string& key)
{
    const std::string iv = DeploymentSettings::CipherIV();
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!keyAndIVFit(key, iv) || context == nullptr ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1)
        return {};

    // The update step holds back the last block until the final step has removed its padding. For
    // 32 bytes that encrypt a 16-byte text, update writes 16, final adds 0, and the string is cut
    // to 16.
    std::string out(length + aesBlockLength, '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    int updated = 0;
    int finished = 0;
    if (EVP_DecryptUpdate(context.get(), buffer, &updated, data, static_cast<int>(length)) != 1)
        return {};
    if (EVP_DecryptFinal_ex(context.get(), buffer + updated, &finished) != 1)
        finished = 0;
    out.resize(static_cast<size_t>(updated + finished));
    return out;
}

void Crypto::MD4(const unsigned char* data, size_t length, Bytes& out)
{
    out = digest(md4Algorithm(), data, length);
}

std::string Crypto::MD5(const std::string& text)
{
    // Hashes up to the first NUL character, whereas SHA256Hash takes the whole string, embedded
    // NULs included.
    return hexDigest(EVP_md5(), bytesOf(text), std::strlen(text.c_str()));
}

std::string Crypto::MD5(IFileReader& reader)
{
    constexpr unsigned long chunkSize = 4096;
    DigestContext context(EVP_MD_CTX_new());
    if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return {};
    unsigned char chunk[chunkSize];
    // Reads chunk by chunk so that memory use does not grow with the input; a Read that returns 0
    // ends the loop.
    while (const unsigned long read = reader.Read(chunk, chunkSize))
        EVP_DigestUpdate(context.get(), chunk, read);
    unsigned char raw[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), raw, &length) != 1)
        return {};
    return ToHex(raw, length);
}

std::string Crypto::ToHex(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
    {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 0x0f]);
    }
    return hex;
}

std::string Crypto::SHA256Hash(const std::string& text)
{
    return hexDigest(EVP_sha256(), bytesOf(text), text.size());
}

std::string Crypto::RecorderScriptingPluginHash(const std::string& script)
{
    // The suffix is part of the hashed text, so changing that setting changes the hashes of
    // existing scripts.
    return SHA256Hash(script + DeploymentSettings::ScriptHashSuffix());
}

std::string Crypto::Base64Encode(const unsigned char* data, size_t length)
{
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes: 20 bytes need 28 + 1. The returned count leaves out the NUL, so the resize below
    // drops it.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), data, static_cast<int>(length));
    encoded.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return encoded;
}

std::string Crypto::Base64UrlEncode(const unsigned char* data, size_t length)
{
    std::string encoded = Base64Encode(data, length);
    for (char& c : encoded)
    {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    // Padding carries no data that the length does not already tell: the single byte 0xFB encodes
    // to "+w==" and leaves here as "-w".
    while (!encoded.empty() && (encoded.back() == '=' || encoded.back() == '\n'))
        encoded.pop_back();
    return encoded;
}

Crypto::Bytes Crypto::Base64Decode(const std::string& text)
{
    // The streaming decoder leaves padding out of its byte count, which EVP_DecodeBlock would
    // include. It expects the standard alphabet with padding, so output of Base64UrlEncode does
    // not fit as it is.
    EncodeContext context(EVP_ENCODE_CTX_new());
    if (context == nullptr)
        return {};
    EVP_DecodeInit(context.get());

    Bytes out(text.size() + 1);
    int updated = 0;
    int finished = 0;
    const int status =
        EVP_DecodeUpdate(context.get(), out.data(), &updated, bytesOf(text), static_cast<int>(text.size()));
    if (status < 0 || EVP_DecodeFinal(context.get(), out.data() + updated, &finished) != 1)
        finished = 0;
    out.resize(static_cast<size_t>(updated + finished));
    return out;
}

std::string Crypto::HMACSHA1(const std::string& key, const std::string& message)
{
    return hmacBase64(EVP_sha1(), key, message);
}

std::string Crypto::HMACSHA256(const std::string& key, const std::string& message)
{
    return hmacBase64(EVP_sha256(), key, message);
}

bool Crypto::NOnce(size_t length, Bytes& out)
{
    out.resize(length);
    // A length of 0 succeeds with an empty result. When this returns false, the buffer has its
    // full size but its contents must not be used.
    return length == 0 || RAND_bytes(out.data(), static_cast<int>(length)) == 1;
}

std::string Crypto::GenerateNOnce()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    // Leaves out the terminating NUL, giving 63 characters to pick from.
    constexpr size_t alphabetSize = sizeof(alphabet) - 1;

    unsigned char lengthByte = 0;
    RAND_bytes(&lengthByte, 1);
    // The low four bits add 0 to 15, so the length lies between 15 and 30; a byte of 0x2A gives
    // 25.
    const size_t length = 15 + (lengthByte & 0x0f);

    Bytes random(length);
    RAND_bytes(random.data(), static_cast<int>(length));
    std::string nonce;
    nonce.reserve(length);
    for (unsigned char byte : random)
        nonce.push_back(alphabet[byte % alphabetSize]);
    return nonce;
}

std::string Crypto::OAuthUrlEncode(const std::string& text)
{
    static const char upperDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned bytes keep the shift below within 0 to 15; a negative char would index outside the
    // digit table.
    for (unsigned char c : text)
    {
        // Explicit ranges keep the locale out of the decision, so each byte of a UTF-8 sequence is
        // escaped.
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved)
        {
            encoded.push_back(static_cast<char>(c));
        }
        else
        {
            // OAuth signatures are computed over the encoded text, so the upper-case digits
            // matter. A space becomes "%20", not '+'.
            encoded.push_back('%');
            encoded.push_back(upperDigits[c >> 4]);
            encoded.push_back(upperDigits[c & 0x0f]);
        }
    }
    return encoded;
}

} // namespace oc
