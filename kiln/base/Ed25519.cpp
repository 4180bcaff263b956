/*
 * Signs and verifies byte spans with Ed25519 through OpenSSL's EVP calls, and derives the raw
 * public key from a PEM private key. Signing and derivation both get their key from LoadPrivateKey
 * and report failure by throwing, while verification takes raw key bytes and turns every failure
 * into false. OpenSSL handles are held in unique_ptr aliases, so an early return or a throw still
 * frees them.
 */
#include "kiln/base/Ed25519.h"

#include "kiln/base/Exceptions.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <memory>
#include <string>

namespace System::Security {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using BioPtr = std::unique_ptr<BIO, BioDeleter>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

// OpenSSL's reason for the last failure; the queue is emptied either way so a
// later call does not report a stale error.
std::string TakeOpenSslReason() {
    // With an empty queue this initial text is what the caller gets. Otherwise the oldest queued
    // error is written, cut to 255 characters plus the terminator.
    char reason[256] = "unknown error";
    if (unsigned long code = ERR_get_error(); code != 0) ERR_error_string_n(code, reason, sizeof(reason));
    ERR_clear_error();
    return reason;
}

// Without a callback OpenSSL would prompt on the terminal for an encrypted
// key; refusing the passphrase makes such a key fail to load instead.
int NoPassphrase(char*, int, int, void*) { return -1; }

KeyPtr LoadPrivateKey(std::string_view pem, const char* operation) {
    // BIO_new_mem_buf takes an int length and reads a negative one as "use strlen", so the size
    // must fit before the cast below.
    if (pem.empty() || pem.size() > static_cast<size_t>(INT_MAX)) {
        throw ArgumentException(std::string("Ed25519.") + operation + ": the private key text is empty or too long");
    }
    // The BIO reads pem's memory in place without copying it, so pem has to stay alive until the
    // key is parsed.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) throw ArgumentException(std::string("Ed25519.") + operation + ": " + TakeOpenSslReason());
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr));
    if (!key) {
        throw ArgumentException(std::string("Ed25519.") + operation +
                                ": not a readable unencrypted PEM private key (" + TakeOpenSslReason() + ")");
    }
    // The PEM reader accepts any key algorithm, so an RSA or EC key gets this far and has to be
    // turned away here.
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        throw ArgumentException(std::string("Ed25519.") + operation + ": the PEM key is not an Ed25519 key");
    }
    return key;
}

} // namespace

std::vector<uint8_t> Ed25519::Sign(std::string_view privateKeyPem, std::span<const uint8_t> data) {
    KeyPtr key = LoadPrivateKey(privateKeyPem, "Sign");
    ContextPtr context(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL accepts no
    // separate digest for it.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        throw InvalidOperationException("Ed25519.Sign: EVP_DigestSignInit failed: " + TakeOpenSslReason());
    }
    std::vector<uint8_t> signature(SignatureSize);
    // In and out: the buffer's capacity going in, the number of bytes written coming out.
    size_t length = signature.size();
    // An empty span may carry a null pointer; OpenSSL wants a valid one.
    static const uint8_t Empty = 0;
    const uint8_t* bytes = data.empty() ? &Empty : data.data();
    // Ed25519 works only through the one-shot call, so data must be complete in memory; there is
    // no update and final sequence for it.
    if (EVP_DigestSign(context.get(), signature.data(), &length, bytes, data.size()) != 1 ||
        length != SignatureSize) {
        throw InvalidOperationException("Ed25519.Sign: EVP_DigestSign failed: " + TakeOpenSslReason());
    }
    return signature;
}

std::vector<uint8_t> Ed25519::PublicKeyOf(std::string_view privateKeyPem) {
    KeyPtr key = LoadPrivateKey(privateKeyPem, "PublicKeyOf");
    std::vector<uint8_t> publicKey(PublicKeySize);
    size_t length = publicKey.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length) != 1 || length != PublicKeySize) {
        throw InvalidOperationException("Ed25519.PublicKeyOf: EVP_PKEY_get_raw_public_key failed: " +
                                        TakeOpenSslReason());
    }
    return publicKey;
}

bool Ed25519::Verify(std::span<const uint8_t> publicKey32, std::span<const uint8_t> data,
                     std::span<const uint8_t> signature64) noexcept {
    // Sizes are checked first because both spans must have their fixed lengths, 32 and 64 bytes.
    if (publicKey32.size() != PublicKeySize || signature64.size() != SignatureSize) return false;
    KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey32.data(), publicKey32.size()));
    if (!key) {
        ERR_clear_error();
        return false;
    }
    ContextPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        ERR_clear_error();
        return false;
    }
    static const uint8_t Empty = 0;
    const uint8_t* bytes = data.empty() ? &Empty : data.data();
    // The call returns 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors. Comparing with 1 keeps a negative result from counting as true.
    const bool valid =
        EVP_DigestVerify(context.get(), signature64.data(), signature64.size(), bytes, data.size()) == 1;
    // A mismatch can leave an entry in the queue too, so it is emptied whatever the outcome.
    ERR_clear_error();
    return valid;
}

} // namespace System::Security
