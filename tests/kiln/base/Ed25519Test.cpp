#include "kiln/base/Ed25519.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using System::Security::Ed25519;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// PKCS#8 wrapping of a raw 32-byte seed, as "openssl genpkey" writes it.
std::string PemOfSeed(const Bytes& seed, std::string_view oidPrefixHex = "302e020100300506032b657004220420") {
    Bytes der = FromHex(oidPrefixHex);
    der.insert(der.end(), seed.begin(), seed.end());
    return "-----BEGIN PRIVATE KEY-----\n" + System::Base64::Encode(der) + "\n-----END PRIVATE KEY-----\n";
}

std::string FreshKeyPem(const EVP_CIPHER* cipher = nullptr) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    static char passphrase[] = "secret-passphrase";
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), cipher, cipher ? passphrase : nullptr,
                                  cipher ? static_cast<int>(sizeof(passphrase) - 1) : 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

struct RfcVector {
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032 section 7.1, tests 1-3.
const RfcVector RfcVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f059"
     "5bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4"
     "302aeeb00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716e"
     "d28dc027beceea1ec40a"},
};

} // namespace

TEST(Ed25519, MatchesRfc8032Vectors) {
    for (const RfcVector& v : RfcVectors) {
        SCOPED_TRACE(v.seed);
        const std::string pem = PemOfSeed(FromHex(v.seed));
        const Bytes message = FromHex(v.message);
        EXPECT_EQ(Ed25519::PublicKeyOf(pem), FromHex(v.publicKey));
        EXPECT_EQ(Ed25519::Sign(pem, message), FromHex(v.signature));
        EXPECT_TRUE(Ed25519::Verify(FromHex(v.publicKey), message, FromHex(v.signature)));
    }
}

TEST(Ed25519, FreshKeyRoundTripsOverLargeData) {
    const std::string pem = FreshKeyPem();
    Bytes data(3 * 1024 * 1024 + 7);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    const Bytes signature = Ed25519::Sign(pem, data);
    ASSERT_EQ(signature.size(), Ed25519::SignatureSize);
    EXPECT_TRUE(Ed25519::Verify(Ed25519::PublicKeyOf(pem), data, signature));
}

TEST(Ed25519, VerifyRefusesEveryTamperingAndBadSize) {
    const RfcVector& v = RfcVectors[2];
    const Bytes key = FromHex(v.publicKey);
    const Bytes message = FromHex(v.message);
    const Bytes signature = FromHex(v.signature);

    auto flip = [](Bytes bytes, size_t index) {
        bytes[index] ^= 0x01;
        return bytes;
    };
    Bytes longer = message;
    longer.push_back(0);
    Bytes sigLong = signature;
    sigLong.push_back(0);
    Bytes keyLong = key;
    keyLong.push_back(0);

    struct Case {
        const char* name;
        Bytes key, message, signature;
    } cases[] = {
        {"message bit", key, flip(message, 0), signature},
        {"message longer", key, longer, signature},
        {"message empty", key, {}, signature},
        {"signature R bit", key, message, flip(signature, 0)},
        {"signature S bit", key, message, flip(signature, 63)},
        {"other key", FromHex(RfcVectors[0].publicKey), message, signature},
        {"key bit", flip(key, 5), message, signature},
        {"key short", Bytes(key.begin(), key.end() - 1), message, signature},
        {"key long", keyLong, message, signature},
        {"key empty", {}, message, signature},
        {"signature short", key, message, Bytes(signature.begin(), signature.end() - 1)},
        {"signature long", key, message, sigLong},
        {"signature empty", key, message, {}},
        {"signature zero", key, message, Bytes(64, 0)},
        {"key all ones", Bytes(32, 0xFF), message, signature},
    };
    EXPECT_TRUE(Ed25519::Verify(key, message, signature));
    for (const Case& c : cases) {
        EXPECT_FALSE(Ed25519::Verify(c.key, c.message, c.signature)) << c.name;
    }
}

TEST(Ed25519, BadPrivateKeysThrowArgumentWithoutTheKeyText) {
    const Bytes seed = FromHex(RfcVectors[0].seed);
    // X25519 PKCS#8: a real private key, only not a signing one.
    const std::string x25519 = PemOfSeed(seed, "302e020100300506032b656e04220420");
    const std::string encrypted = FreshKeyPem(EVP_aes_256_cbc());
    std::string truncated = PemOfSeed(seed);
    truncated.resize(truncated.size() / 2);
    const std::string publicOnly =
        "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPaYiMlrwIaaPcHURo=\n-----END PUBLIC KEY-----\n";

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not pem", "hello world"},
        {"truncated", truncated},
        {"x25519", x25519},
        {"encrypted", encrypted},
        {"public key", publicOnly},
    };
    const Bytes data = {1, 2, 3};
    for (const auto& [name, pem] : cases) {
        SCOPED_TRACE(name);
        try {
            Ed25519::Sign(pem, data);
            ADD_FAILURE() << "Sign accepted the key";
        } catch (const System::ArgumentException& e) {
            EXPECT_NE(std::string(e.what()).find("Ed25519.Sign"), std::string::npos);
            // The base64 body of a key must never be echoed into a message.
            if (pem.size() > 40) {
                EXPECT_EQ(std::string(e.what()).find(pem.substr(28, 20)), std::string::npos);
            }
        }
        EXPECT_THROW(Ed25519::PublicKeyOf(pem), System::ArgumentException);
    }
}
