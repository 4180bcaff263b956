// CryptoTool against the openssl tool, with keys the test makes: what it
// encrypts openssl decrypts, the key numbers match openssl's reading, and
// every key or text it cannot take gives "" with a reason that never holds
// the text.

#include "kiln/base/Base64.h"
#include "kiln/base/Exceptions.h"
#include "support/ScratchFolder.h"
#include "sdk/core/builtin/CryptoTool.h"
#include "sdk/core/builtin/OpensslSupport.h"

#include <gtest/gtest.h>
#include <openssl/err.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Quillon::BrennSDK::Entities::SVImpl::Tools::CryptoTool;

// The keys are made once for the whole suite, since generating RSA keys is slow, and the tests
// only read them. Every helper that touches a key file goes through s_Keys, so it works only
// between SetUpTestSuite and TearDownTestSuite.
class CryptoToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Keys = std::make_unique<KilnTests::ScratchFolder>("crypto-keys");
        MakeRsaKey("rsa1024", 1024);
        MakeRsaKey("rsa2048", 2048);
        MakeRsaKey("rsa3072", 3072);
        // A well-formed public key of another algorithm, to reach the key type check rather than a
        // parsing error. It is saved as ec.pub.pem because PublicPem("ec") looks for that name.
        Openssl("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + Key("ec.pem"));
        Openssl("pkey -in " + Key("ec.pem") + " -pubout -out " + Key("ec.pub.pem"));
    }
    static void TearDownTestSuite() { s_Keys.reset(); }

    static std::string Key(const std::string& name) { return s_Keys->File(name); }

    static std::string Openssl(const std::string& arguments) { return OpensslSupport::Run(*s_Keys, arguments); }
    static void MakeRsaKey(const std::string& name, int bits) { OpensslSupport::MakeRsaKey(*s_Keys, name, bits); }
    static std::string PublicPem(const std::string& name) { return KilnTests::ScratchFolder::Read(Key(name + ".pub.pem")); }
    static std::string Decrypt(const std::string& name, const std::string& cipher) {
        return OpensslSupport::Decrypt(*s_Keys, name, cipher);
    }

    // The Base64 body of a PEM text, without armour and line breaks.
    static std::string Body(const std::string& pem) {
        std::string body;
        std::istringstream lines(pem);
        std::string line;
        while (std::getline(lines, line)) {
            // With start position 0, rfind can match only at the beginning of the line, so this is
            // a prefix test for the BEGIN and END lines. getline has already removed the line
            // feeds.
            if (line.rfind("-----", 0) != 0) body += line;
        }
        return body;
    }

    // Gives two upper-case digits per byte, high half first, to match openssl's modulus line: byte
    // 0x0A becomes "0A", so a leading zero inside a byte is kept.
    static std::string Hex(const std::vector<uint8_t>& bytes) {
        static const char* digits = "0123456789ABCDEF";
        std::string text;
        for (uint8_t b : bytes) {
            text += digits[b >> 4];
            text += digits[b & 0xF];
        }
        return text;
    }

    // Null until the suite is set up and again after it is torn down; inline lets the static
    // member be defined inside the class.
    static inline std::unique_ptr<KilnTests::ScratchFolder> s_Keys;
};

TEST_F(CryptoToolTest, WhatItEncryptsOpensslDecrypts) {
    const std::vector<std::string> texts = {"password-123", "密码：Grüße 🙂", ""};
    for (const std::string name : {"rsa1024", "rsa2048"}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(name + ": " + text);
            // With its armour and line breaks, and as the bare Base64 body.
            for (const std::string& key : {PublicPem(name), Body(PublicPem(name))}) {
                std::string cipher = CryptoTool::EncryptWithPublicKey(key, text);
                // An empty result means failure, so even the empty text must give a non-empty
                // cipher. ASSERT stops here, before openssl is asked to decrypt nothing.
                ASSERT_FALSE(cipher.empty());
                EXPECT_EQ(Decrypt(name, cipher), text);
            }
        }
    }
    // PKCS #1 v1.5 is randomised: two encryptions differ.
    EXPECT_NE(CryptoTool::EncryptWithPublicKey(PublicPem("rsa1024"), "same"),
              CryptoTool::EncryptWithPublicKey(PublicPem("rsa1024"), "same"));
}

TEST_F(CryptoToolTest, ModulusAndExponentAsOpensslReadsThem) {
    for (const std::string name : {"rsa1024", "rsa2048"}) {
        SCOPED_TRACE(name);
        std::string modulus = Openssl("rsa -pubin -in " + Key(name + ".pub.pem") + " -modulus -noout");
        std::string text = Openssl("rsa -pubin -in " + Key(name + ".pub.pem") + " -text -noout");
        std::smatch exponent;
        // The group takes the hex form in brackets: "Exponent: 65537 (0x10001)" gives "10001".
        // ASSERT is needed because exponent[1] is used below and holds nothing useful without a
        // match.
        ASSERT_TRUE(std::regex_search(text, exponent, std::regex(R"(Exponent: \d+ \(0x([0-9a-f]+)\))")));
        auto parameters = CryptoTool::ConvertFromPemPublicKey(PublicPem(name));
        // The output of openssl ends with a line feed, which the expected text must include. The
        // comparison also shows that Modulus has no leading zero byte, such as the sign byte a DER
        // integer carries, as that would add "00" in front.
        EXPECT_EQ("Modulus=" + Hex(parameters.Modulus) + "\n", modulus);
        std::string exponentHex = exponent[1];
        // openssl drops a leading zero digit but Hex writes whole bytes, so "10001" is padded to
        // "010001", the bytes 01 00 01.
        if (exponentHex.size() % 2) exponentHex = "0" + exponentHex;
        for (auto& c : exponentHex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(Hex(parameters.Exponent), exponentHex);
        // The size is in bytes: 1024 / 8 = 128 and 2048 / 8 = 256.
        EXPECT_EQ(parameters.Modulus.size(), name == "rsa1024" ? 128u : 256u);
    }
}

TEST_F(CryptoToolTest, KeysAndTextsItCannotTakeGiveEmptyWithAReason) {
    const std::string secret = "SECRET-PLAINTEXT-42";
    std::string good = Body(PublicPem("rsa1024"));
    auto der = System::Base64::Decode(good).value();
    std::vector<uint8_t> trailing = der;
    // The record itself stays whole, so only a check for leftover bytes can refuse this key.
    trailing.push_back(0);
    // The lengths in the record still count the 10 bytes cut off, so parsing runs out of data.
    std::vector<uint8_t> truncated(der.begin(), der.end() - 10);
    // The optionals keep a missing value apart from an empty one: a missing key is reported as "no
    // public key", an empty key as "not Base64".
    struct Row {
        const char* Label;
        std::optional<std::string> Key;
        std::optional<std::string> Text;
        const char* Reason;
    };
    // Each row is wrong in one way, so the expected reason points to one check. PKCS #1 v1.5
    // padding uses at least 11 bytes, so a 1024-bit key takes 128 - 11 = 117; the long text has
    // 118 + 19 = 137 and ends with the secret, so a message quoting it in full would be caught.
    const Row rows[] = {
        {"3072-bit key", PublicPem("rsa3072"), secret, "1024 or 2048 bits only"},
        {"EC key", PublicPem("ec"), secret, "not an RSA key"},
        {"truncated record", System::Base64::Encode(truncated), secret, "not a public key record"},
        {"trailing byte", System::Base64::Encode(trailing), secret, "bytes follow the public key record"},
        {"not Base64", std::string("!!not*base64!!"), secret, "not Base64"},
        {"empty key", std::string(""), secret, "not Base64"},
        {"no key", std::nullopt, secret, "no public key"},
        {"no text", good, std::nullopt, "no text to encrypt"},
        {"text too long", good, std::string(118, 'x') + secret, "longer than the key takes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Label);
        // Capture surrounds only the call, so the output starts with the tool's own message and
        // the prefix check below can hold. It must be ended before the next row starts another
        // capture.
        testing::internal::CaptureStdout();
        std::string cipher = CryptoTool::EncryptWithPublicKey(row.Key, row.Text);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cipher, "");
        EXPECT_EQ(printed.rfind("RSA加密失败", 0), 0u) << printed;
        EXPECT_NE(printed.find(row.Reason), std::string::npos) << printed;
        // This check has no force in the "no text" row, where the secret is never passed in.
        EXPECT_EQ(printed.find(secret), std::string::npos) << "the text never shows";
        // A stale entry would be read as the cause of this thread's next OpenSSL failure.
        EXPECT_EQ(ERR_peek_error(), 0u) << "no OpenSSL error is left queued";
    }
    // The longest text a 1024-bit key takes.
    EXPECT_EQ(Decrypt("rsa1024", CryptoTool::EncryptWithPublicKey(good, std::string(117, 'y'))), std::string(117, 'y'));
    // The conversion throws where encryption returns an empty text. An RSA key of an unsupported
    // size and a key that cannot be read give different exception types, so callers can tell them
    // apart.
    EXPECT_THROW(CryptoTool::ConvertFromPemPublicKey(PublicPem("rsa3072")), System::NotSupportedException);
    EXPECT_THROW(CryptoTool::ConvertFromPemPublicKey("%%%"), System::FormatException);
    EXPECT_THROW(CryptoTool::ConvertFromPemPublicKey(System::Base64::Encode(truncated)), System::FormatException);
    // The queue must also be empty after the throwing paths, the truncated record among them.
    EXPECT_EQ(ERR_peek_error(), 0u) << "no OpenSSL error is left queued";
}

// Uses plain TEST because hashing needs no keys, so these cases run without the fixture's openssl
// setup.
TEST(CryptoToolMd5Test, DigestsOfKnownTexts) {
    // RFC 1321's test suite, then UTF-8 text.
    const std::pair<const char*, const char*> rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {"Grüße, 世界", "3f09d838cd485bfad6c29ac11286f1ac"},
    };
    // Digests are compared as lower-case hex, and the non-ASCII rows depend on the text being
    // hashed as its UTF-8 bytes.
    for (const auto& [input, digest] : rows) EXPECT_EQ(CryptoTool::GetMd5Hash(std::string(input)), digest) << input;
    // Empty text has a digest of its own, the first row, while a missing text throws.
    EXPECT_THROW(CryptoTool::GetMd5Hash(std::nullopt), System::ArgumentNullException);
}

} // namespace
