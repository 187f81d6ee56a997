/*
 * Checks the Crypto helpers against answers that come from outside them: published digest vectors,
 * RFC examples and the openssl command line tool. The AES tests share a fixture that puts a fixed
 * IV into the environment, because the encrypt and decrypt calls are handed just the text and the
 * key. The helpers at the top turn strings into the pointer and length pairs that Crypto takes, so
 * NUL bytes in a text survive.
 */
#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/files/oc_FileReader.h"

#include "support/oc_Fixtures.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <set>

namespace oc
{

namespace
{
// Used as 32 raw characters, not as hex digits: that is the key length of AES-256. The IV has 16,
// one AES block.
const std::string testKey = "0123456789abcdef0123456789ABCDEF";
const std::string testIV = "fedcba9876543210";

std::string hexOf(const std::string& text)
{
    return Crypto::ToHex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string asText(const Crypto::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string base64(const std::string& text)
{
    return Crypto::Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string base64Url(const std::string& text)
{
    return Crypto::Base64UrlEncode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string decrypt(const Crypto::Bytes& cipher, const std::string& key = testKey)
{
    return Crypto::AESDecrypt(cipher.data(), cipher.size(), key);
}

// The cipher text that the openssl tool produces for the plain text under the test key and IV.
std::string opensslEncrypt(const std::string& plain)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "plain", plain);
    // With -K and -iv openssl takes the raw key and IV in hex, derives nothing from a password and
    // writes no salt header, so the file holds just the cipher blocks.
    const int status = test::runProgram({ "openssl", "enc", "-aes-256-cbc", "-K", hexOf(testKey), "-iv", hexOf(testIV),
                                          "-in", (dir / "plain").string(), "-out", (dir / "cipher").string() });
    EXPECT_EQ(status, 0);
    return test::readFileBytes(dir / "cipher");
}
} // namespace

class CryptoAES : public ::testing::Test
{
protected:
    test::ScopedEnvironment iv { "ORVANE_CIPHER_IV", testIV };
};

TEST_F(CryptoAES, MatchesTheOpensslToolAndDecryptsBack)
{
    // The lengths are 0, 16, 53 and 8. The last text holds a NUL and a byte that is not valid
    // UTF-8, so code that stops at a NUL fails here.
    const std::string plains[] = { "", "0123456789abcdef", "p=1&q=zwei&r=" + std::string(40, 'x'),
                                   std::string("bin\0ary\xff", 8) };
    for (const std::string& plain : plains)
    {
        SCOPED_TRACE(plain);
        const Crypto::Bytes cipher = Crypto::AESEncrypt(plain, testKey);
        // The padding adds 1 to 16 bytes, so a text that fills its blocks gets one more: 0 bytes
        // give 16, 16 give 32, 53 give 64.
        EXPECT_EQ(cipher.size(), 16 * (plain.size() / 16 + 1));
        EXPECT_EQ(asText(cipher), opensslEncrypt(plain));
        EXPECT_EQ(decrypt(cipher), plain);
    }
}

TEST_F(CryptoAES, UsesTheKeyItIsGiven)
{
    const std::string otherKey = "ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvu";
    const Crypto::Bytes withTestKey = Crypto::AESEncrypt("same text", testKey);
    const Crypto::Bytes withOtherKey = Crypto::AESEncrypt("same text", otherKey);
    EXPECT_NE(withTestKey, withOtherKey);
    EXPECT_EQ(decrypt(withOtherKey, otherKey), "same text");
}

TEST_F(CryptoAES, KeyOrIVOfTheWrongLengthGivesAnEmptyResult)
{
    EXPECT_TRUE(Crypto::AESEncrypt("text", "short key").empty());
    const Crypto::Bytes cipher = Crypto::AESEncrypt("text", testKey);
    EXPECT_TRUE(decrypt(cipher, "short key").empty());

    // Replaces the fixture's IV until the end of the test. The empty result also shows that the IV
    // is looked up again after the earlier successful call.
    test::ScopedEnvironment badIV("ORVANE_CIPHER_IV", "too short");
    EXPECT_TRUE(Crypto::AESEncrypt("text", testKey).empty());
}

TEST_F(CryptoAES, BadPaddingEndsTheResultBeforeTheLastBlock)
{
    const std::string plain(20, 'a');
    Crypto::Bytes cipher = Crypto::AESEncrypt(plain, testKey);
    ASSERT_EQ(cipher.size(), 32u);
    // The 20 letters fill one block and leave 4 for the second, which ends in 12 bytes of padding.
    // In CBC the change garbles the block it is in, while the first block depends on its own
    // cipher bytes and the IV and still gives 16 letters.
    cipher.back() ^= 0x5a;
    EXPECT_EQ(decrypt(cipher), plain.substr(0, 16));
}

TEST(Crypto, DigestsMatchPublishedVectors)
{
    EXPECT_EQ(Crypto::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Crypto::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // MD5 takes the text up to the first NUL, so these four bytes hash like the single letter,
    // unlike SHA256Hash below.
    EXPECT_EQ(Crypto::MD5(std::string("a\0bc", 4)), Crypto::MD5("a"));

    EXPECT_EQ(Crypto::SHA256Hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Crypto::SHA256Hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Crypto::SHA256Hash(std::string("a\0b", 3)),
              "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138")
        << "SHA-256 covers every byte, NUL included";
}

TEST(Crypto, MD5OfAReaderCoversTheRestOfItsContent)
{
    test::TempDir dir;
    std::string content;
    for (int i = 0; i < 10000; ++i)
        content += static_cast<char>(i * 7);
    test::writeFileBytes(dir / "data", content);

    auto reader = FileReader::Create(File((dir / "data").string()));
    ASSERT_TRUE(reader->IsOpen());
    EXPECT_EQ(Crypto::MD5(*reader), "06a474d076d55fe5bdaafbb83017ffca");
    // Hashing leaves the reader at its end, so a caller that wants the content afterwards has to
    // seek back. After Seek(1000) the next digest covers the remaining 9000 bytes.
    EXPECT_EQ(reader->Position(), 10000);

    reader->Seek(1000);
    EXPECT_EQ(Crypto::MD5(*reader), "e29a6c792212a5709f0f28ffb72db42e");
    EXPECT_EQ(Crypto::MD5(*reader), "d41d8cd98f00b204e9800998ecf8427e") << "a reader at its end has nothing left";
}

TEST(Crypto, MD4ComesFromTheLegacyProvider)
{
    const std::string text = "abc";
    Crypto::Bytes out;
    Crypto::MD4(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
    EXPECT_EQ(Crypto::ToHex(out.data(), out.size()), "a448017aaf21d8525fc10ae87aa6729d");
    Crypto::MD4(nullptr, 0, out);
    EXPECT_EQ(Crypto::ToHex(out.data(), out.size()), "31d6cfe0d16ae931b73c59d7e0c089c0");
}

TEST(Crypto, RecorderScriptHashAppendsTheDeploymentSuffix)
{
    {
        test::ScopedEnvironment suffix("ORVANE_SCRIPT_HASH_SUFFIX", "-suffix");
        EXPECT_EQ(Crypto::RecorderScriptingPluginHash("script"), Crypto::SHA256Hash("script-suffix"));
    }
    test::ScopedEnvironment unset("ORVANE_SCRIPT_HASH_SUFFIX", std::nullopt);
    // Without the variable the result still differs from the plain hash of the script, so the two
    // cannot stand in for each other.
    EXPECT_NE(Crypto::RecorderScriptingPluginHash("script"), Crypto::SHA256Hash("script"));
    EXPECT_EQ(Crypto::RecorderScriptingPluginHash("script").size(), 64u);
}

TEST(Crypto, HmacsMatchPublishedVectors)
{
    // RFC 2202 and RFC 4231, test case 2.
    const std::string key = "Jefe";
    const std::string message = "what do ya want for nothing?";
    const Crypto::Bytes sha1 = Crypto::Base64Decode(Crypto::HMACSHA1(key, message));
    EXPECT_EQ(Crypto::ToHex(sha1.data(), sha1.size()), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    const Crypto::Bytes sha256 = Crypto::Base64Decode(Crypto::HMACSHA256(key, message));
    EXPECT_EQ(Crypto::ToHex(sha256.data(), sha256.size()),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, Base64MatchesRfc4648AndRoundTrips)
{
    struct Case
    {
        std::string plain, standard, urlSafe;
    };
    // The bytes fb ff bf split into the 6-bit values 62, 63, 62, 63, the two where the alphabets
    // differ. The 100 zero bytes make 33 full groups (132 letters) and one byte over, long enough
    // to show line breaks put into the output.
    const Case cases[] = {
        { "", "", "" },
        { "f", "Zg==", "Zg" },
        { "fo", "Zm8=", "Zm8" },
        { "foo", "Zm9v", "Zm9v" },
        { "foobar", "Zm9vYmFy", "Zm9vYmFy" },
        { "\xfb\xff\xbf", "+/+/", "-_-_" },
        { std::string(100, '\0'), std::string(132, 'A') + "AA==", std::string(132, 'A') + "AA" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.standard);
        EXPECT_EQ(base64(c.plain), c.standard);
        EXPECT_EQ(base64Url(c.plain), c.urlSafe);
        EXPECT_EQ(asText(Crypto::Base64Decode(c.standard)), c.plain);
    }
}

TEST(Crypto, Base64DecodeAcceptsLineBreaksAndStopsAtInvalidInput)
{
    EXPECT_EQ(asText(Crypto::Base64Decode("Zm9v\nYmFy\n")), "foobar");
    EXPECT_NO_THROW(Crypto::Base64Decode("Zm9v*YmFy"));
    EXPECT_TRUE(Crypto::Base64Decode("***").empty());
}

TEST(Crypto, OAuthUrlEncodingKeepsOnlyUnreservedBytes)
{
    EXPECT_EQ(Crypto::OAuthUrlEncode("a b~\xc3\xa9"), "a%20b~%C3%A9");
    EXPECT_EQ(Crypto::OAuthUrlEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(Crypto::OAuthUrlEncode("=&+/%"), "%3D%26%2B%2F%25");
}

TEST(Crypto, NoncesComeFromTheRandomSource)
{
    Crypto::Bytes first, second;
    ASSERT_TRUE(Crypto::NOnce(32, first));
    ASSERT_TRUE(Crypto::NOnce(32, second));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);

    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::set<size_t> lengths;
    for (int i = 0; i < 500; ++i)
    {
        const std::string nonce = Crypto::GenerateNOnce();
        ASSERT_GE(nonce.size(), 15u);
        ASSERT_LE(nonce.size(), 30u);
        ASSERT_EQ(nonce.find_first_not_of(alphabet), std::string::npos) << nonce;
        lengths.insert(nonce.size());
    }
    // Lengths from 15 to 30 allow 16 values; asking for at least 9 of them in 500 draws catches a
    // length that is fixed or hardly varies.
    EXPECT_GT(lengths.size(), 8u);
}

} // namespace oc
