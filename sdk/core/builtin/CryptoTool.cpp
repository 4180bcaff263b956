/*
 * Encrypts short texts under an RSA public key given as text, reads such a key's numbers, and
 * hashes text with MD5. Encryption and key conversion both go through ParsePublicKey, so they
 * accept exactly the same keys. Errors travel as exceptions inside; EncryptWithPublicKey turns
 * them into a printed line and an empty result, while the other two public methods let them reach
 * the caller. No state is kept between calls.
 */
#include "sdk/core/builtin/CryptoTool.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Hash.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <exception>
#include <iostream>
#include <memory>

namespace Quillon::BrennSDK::Entities::SVImpl::Tools {

namespace {

constexpr std::string_view PemHeader = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view PemFooter = "-----END PUBLIC KEY-----";
constexpr int SmallKeyBits = 1024;
constexpr int LargeKeyBits = 2048;
// PKCS #1 v1.5 padding takes at least 11 bytes of the block.
constexpr size_t Pkcs1PaddingBytes = 11;
constexpr const char* FailureText = "RSA加密失败";

// These deleters let unique_ptr release the OpenSSL objects on every path, including the throws
// between the steps below.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct NumberFree {
    void operator()(BIGNUM* number) const { BN_free(number); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// OpenSSL queues its reasons per thread; ours travel in the exception, and an
// entry left queued would be read as the cause of the thread's next OpenSSL failure.
template <class E>
[[noreturn]] void FailAfterOpenSsl(const std::string& message) {
    ERR_clear_error();
    throw E(message);
}

void RemoveAll(std::string& text, std::string_view part) {
    // The search resumes where the last piece was cut, so neighbouring matches are found: in
    // "a\n\nb" both breaks are erased at index 1.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

// The RSA key of the text; the failures ConvertFromPemPublicKey names.
Key ParsePublicKey(std::string_view text) {
    std::string body(text);
    // Armour and line breaks must go before decoding, since they are not part of the Base64 text.
    // Only these exact labels are removed; another label stays in the body that is decoded.
    RemoveAll(body, PemHeader);
    RemoveAll(body, PemFooter);
    RemoveAll(body, "\n");
    RemoveAll(body, "\r");
    std::optional<std::vector<uint8_t>> der = System::Base64::Decode(body);
    if (!der || der->empty()) throw System::FormatException("CryptoTool.ConvertFromPemPublicKey, the key is not Base64");
    // d2i_PUBKEY moves the pointer it is given past the record it read. A separate cursor keeps
    // the buffer's start intact and shows below whether the record used every byte.
    const unsigned char* cursor = der->data();
    Key key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size())));
    if (!key) {
        FailAfterOpenSsl<System::FormatException>(
            "CryptoTool.ConvertFromPemPublicKey, the key is not a public key record");
    }
    if (cursor != der->data() + der->size()) {
        throw System::FormatException("CryptoTool.ConvertFromPemPublicKey, bytes follow the public key record");
    }
    // d2i_PUBKEY also accepts other kinds, such as elliptic-curve keys, so the kind has to be
    // checked before the size means anything.
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        throw System::NotSupportedException("CryptoTool.ConvertFromPemPublicKey, the key is not an RSA key");
    }
    int bits = EVP_PKEY_get_bits(key.get());
    if (bits != SmallKeyBits && bits != LargeKeyBits) {
        throw System::NotSupportedException("CryptoTool.ConvertFromPemPublicKey, RSA keys of 1024 or 2048 bits only, not " +
                                            std::to_string(bits));
    }
    return key;
}

std::vector<uint8_t> NumberParameter(const EVP_PKEY* key, const char* name) {
    // Starting from null makes OpenSSL allocate the number, which the caller then owns; the
    // unique_ptr below takes it over.
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) {
        FailAfterOpenSsl<System::FormatException>("CryptoTool.ConvertFromPemPublicKey, the key has no " +
                                                  std::string(name));
    }
    std::unique_ptr<BIGNUM, NumberFree> number(raw);
    // BN_num_bytes is the shortest length that holds the value, hence no leading zeros: an
    // exponent of 65537 gives the three bytes 01 00 01.
    std::vector<uint8_t> bytes(static_cast<size_t>(BN_num_bytes(number.get())));
    BN_bn2bin(number.get(), bytes.data());
    return bytes;
}

std::string Encrypt(const std::string& publicKey, const std::string& text) {
    Key key = ParsePublicKey(publicKey);
    size_t blockBytes = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    // Adding on the left avoids an unsigned subtraction. A 1024-bit key has a 128-byte block and
    // takes up to 117 bytes; a 2048-bit key has 256 and takes 245. The limit counts bytes, so
    // non-ASCII text reaches it with fewer characters. Empty text passes.
    if (text.size() + Pkcs1PaddingBytes > blockBytes) {
        throw System::ArgumentException("CryptoTool.EncryptWithPublicKey, the text is longer than the key takes (at most " +
                                        std::to_string(blockBytes - Pkcs1PaddingBytes) + " bytes)");
    }
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) {
        FailAfterOpenSsl<System::InvalidOperationException>(
            "CryptoTool.EncryptWithPublicKey, the RSA encryption cannot be set up");
    }
    std::vector<uint8_t> cipher(blockBytes);
    // Goes in as the room in the buffer and comes back as the bytes written, which the resize
    // below relies on.
    size_t cipherLength = cipher.size();
    if (EVP_PKEY_encrypt(context.get(), cipher.data(), &cipherLength, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size()) != 1) {
        FailAfterOpenSsl<System::InvalidOperationException>(
            "CryptoTool.EncryptWithPublicKey, the RSA encryption failed");
    }
    cipher.resize(cipherLength);
    return System::Base64::Encode(cipher);
}

} // namespace

std::string CryptoTool::EncryptWithPublicKey(const std::optional<std::string>& publicKey,
                                             const std::optional<std::string>& textToEncrypt) {
    // A successful result holds a whole cipher block and is not empty, so "" always means failure.
    // The padding is random, so encrypting the same text twice gives different results; do not
    // compare them.
    try {
        if (!publicKey) throw System::ArgumentNullException("CryptoTool.EncryptWithPublicKey, no public key");
        if (!textToEncrypt) throw System::ArgumentNullException("CryptoTool.EncryptWithPublicKey, no text to encrypt");
        return Encrypt(*publicKey, *textToEncrypt);
    } catch (...) {
        // Our own texts only: none of them carries the text to encrypt.
        std::cout << FailureText << System::DescribeException(std::current_exception()) << std::endl;
    }
    return {};
}

RSAParameters CryptoTool::ConvertFromPemPublicKey(std::string_view key) {
    // The key is parsed once and must outlive both reads; each read copies its number into a
    // vector, so the result does not depend on the key afterwards.
    Key parsed = ParsePublicKey(key);
    return RSAParameters{NumberParameter(parsed.get(), OSSL_PKEY_PARAM_RSA_N),
                         NumberParameter(parsed.get(), OSSL_PKEY_PARAM_RSA_E)};
}

std::string CryptoTool::GetMd5Hash(const std::optional<std::string>& input) {
    // Only a missing value is refused; an empty string is hashed like any other.
    if (!input) throw System::ArgumentNullException("CryptoTool.GetMd5Hash, input is null");
    return System::Security::Hash::Md5Hex(*input);
}

} // namespace Quillon::BrennSDK::Entities::SVImpl::Tools
