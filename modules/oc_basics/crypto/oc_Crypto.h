#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace oc
{

class IFileReader;

// Cryptographic helpers over OpenSSL's libcrypto. Every call uses its own OpenSSL context, so all
// functions are re-entrant. None of them throws: a failing OpenSSL step gives a short or empty result.
// Digests in hex are lower case.
class Crypto
{
public:
    using Bytes = std::vector<unsigned char>;

    // AES-256-CBC with PKCS#7 padding under the given 32-byte key and the deployment's IV
    // (DeploymentSettings::CipherIV). Empty when the key or the IV has the wrong length.
    static Bytes AESEncrypt(const std::string& text, const std::string& key);

    // The reverse of AESEncrypt. When the last block's padding does not check out, the result
    // ends before that block.
    static std::string AESDecrypt(const unsigned char* data, size_t length, const std::string& key);

    // The 16 raw bytes of the MD4 digest, in out.
    static void MD4(const unsigned char* data, size_t length, Bytes& out);

    // MD5 of the text up to its first NUL byte.
    static std::string MD5(const std::string& text);

    // MD5 of everything the reader yields from its current position on; the reader is left at its end.
    static std::string MD5(IFileReader& reader);

    static std::string ToHex(const unsigned char* data, size_t length);

    // SHA-256 of all bytes of the text.
    static std::string SHA256Hash(const std::string& text);

    // SHA256Hash of the script followed by the deployment's hash suffix, as the web service computes it.
    static std::string RecorderScriptingPluginHash(const std::string& script);

    // Standard Base64 with "=" padding and no line breaks.
    static std::string Base64Encode(const unsigned char* data, size_t length);

    // The URL-safe form: "-" and "_" in place of "+" and "/", no padding.
    static std::string Base64UrlEncode(const unsigned char* data, size_t length);

    // Line breaks are allowed; decoding stops at an invalid character, keeping what came before.
    static Bytes Base64Decode(const std::string& text);

    // Base64 of the raw HMAC of the message under the key.
    static std::string HMACSHA1(const std::string& key, const std::string& message);
    static std::string HMACSHA256(const std::string& key, const std::string& message);

    // Fills out (resized to length) with random bytes; false when the random source failed.
    static bool NOnce(size_t length, Bytes& out);

    // 15 to 30 random characters of [a-zA-Z0-9_].
    static std::string GenerateNOnce();

    // Percent-encoding for OAuth signatures: unreserved bytes are kept, others become %XX (upper case).
    static std::string OAuthUrlEncode(const std::string& text);
};

} // namespace oc
