/*
 * Encrypts and authenticates byte strings with AES-256-GCM through OpenSSL's EVP calls. Seal
 * builds nonce, ciphertext and tag in one buffer, and Open finds the three parts again from the
 * sealed size alone. Both feed OpenSSL in the same order: key and nonce, associated data, payload,
 * final step. The tag is the exception: Seal reads it after the final step, while Open must supply
 * it before. Each call makes its own cipher context, so calls share no state here.
 */
#include "kiln/base/AesGcm.h"

#include "kiln/base/Exceptions.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <string>

namespace System::Security {

namespace {

// Frees the context on every way out, including the throws from Fail and Length.
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

[[noreturn]] void Fail(const char* step) {
    throw System::InvalidOperationException(std::string("AES-GCM: ") + step + " failed");
}

// OpenSSL takes int lengths.
int Length(size_t size) {
    // Without this check the cast could turn a large size into a negative or shortened length.
    if (size > static_cast<size_t>(INT_MAX)) throw System::ArgumentOutOfRangeException("AES-GCM: input too large");
    return static_cast<int>(size);
}

const uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

} // namespace

std::vector<uint8_t> AesGcm::RandomBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    if (size > 0 && RAND_bytes(bytes.data(), Length(size)) != 1) Fail("random bytes");
    return bytes;
}

std::vector<uint8_t> AesGcm::Seal(const Key& key, std::span<const uint8_t> plain, std::string_view associatedData) {
    // Five plain bytes give 12 + 5 + 16 = 33 bytes: ciphertext at offset 12, tag at 17.
    std::vector<uint8_t> out(NonceSize + plain.size() + TagSize);
    // Each call draws a new nonce, because GCM loses its protection when a nonce repeats under one
    // key.
    if (RAND_bytes(out.data(), static_cast<int>(NonceSize)) != 1) Fail("nonce");
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) Fail("context");
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) != 1) Fail("init");
    int written = 0;
    // A null output pointer makes OpenSSL take the bytes as associated data, authenticated but not
    // encrypted.
    if (!associatedData.empty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &written, Bytes(associatedData), Length(associatedData.size())) != 1)
        Fail("aad");
    uint8_t* cipher = out.data() + NonceSize;
    if (!plain.empty() && EVP_EncryptUpdate(ctx.get(), cipher, &written, plain.data(), Length(plain.size())) != 1)
        Fail("encrypt");
    int tail = 0;
    // GCM has no block padding, so this adds no ciphertext and the tag can take the same position.
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + plain.size(), &tail) != 1) Fail("final");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize), cipher + plain.size()) != 1)
        Fail("tag");
    return out;
}

std::optional<std::vector<uint8_t>> AesGcm::Open(const Key& key, std::span<const uint8_t> sealed,
                                                 std::string_view associatedData) {
    // Exactly 28 bytes is a sealed empty text, whose tag is still checked.
    if (sealed.size() < Overhead) return std::nullopt;
    const size_t cipherSize = sealed.size() - Overhead;
    const uint8_t* nonce = sealed.data();
    const uint8_t* cipher = nonce + NonceSize;
    const uint8_t* tag = cipher + cipherSize;
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) Fail("context");
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1) Fail("init");
    int written = 0;
    if (!associatedData.empty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &written, Bytes(associatedData), Length(associatedData.size())) != 1)
        Fail("aad");
    std::vector<uint8_t> plain(cipherSize);
    if (cipherSize > 0 && EVP_DecryptUpdate(ctx.get(), plain.data(), &written, cipher, Length(cipherSize)) != 1)
        Fail("decrypt");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize), const_cast<uint8_t*>(tag)) != 1)
        Fail("tag");
    int tail = 0;
    // The tag is compared only here, after the plaintext was written, so a mismatch wipes the
    // buffer before returning.
    if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + cipherSize, &tail) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace System::Security
