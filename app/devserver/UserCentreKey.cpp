/*
 * Holds an RSA key pair that is either generated or read from PEM, exports its two halves, and
 * decrypts Base64 fields with the private one. Both factories hand the raw OpenSSL key to Own
 * before the object exists, so the const methods can rely on m_Key being an RSA key. Bad input to
 * Decrypt gives nullopt, while failures to make, read or write a key throw.
 */
#include "app/devserver/UserCentreKey.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Exceptions.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <vector>

namespace App::DevServer {

namespace {

// Copies of a UserCentreKey share one key, which is freed with the last of them.
std::shared_ptr<EVP_PKEY> Own(EVP_PKEY* key) { return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free); }

} // namespace

UserCentreKey UserCentreKey::Generate() {
    EVP_PKEY* key = EVP_RSA_gen(kGeneratedBits);
    if (!key) throw System::InvalidOperationException("UserCentreKey: cannot make an RSA key");
    return UserCentreKey(Own(key));
}

UserCentreKey UserCentreKey::FromPem(const std::string& pem) {
    // The BIO reads the string's memory in place, so `pem` must stay unchanged until the key is
    // parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    // Cleared on both paths, so a refused text leaves no error behind for a later OpenSSL call on
    // this thread.
    ERR_clear_error();
    // A PEM key of another type, such as EC, parses but is refused; nothing owns it yet, so it is
    // freed here.
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        if (key) EVP_PKEY_free(key);
        throw System::FormatException("UserCentreKey: the text is not a PEM RSA private key");
    }
    return UserCentreKey(Own(key));
}

std::string UserCentreKey::PublicKeyBase64() const {
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, which is why it is freed after
    // encoding.
    const int length = i2d_PUBKEY(m_Key.get(), &der);
    if (length <= 0) throw System::InvalidOperationException("UserCentreKey: cannot write the public key");
    std::string text = System::Base64::Encode(std::span<const uint8_t>(der, static_cast<size_t>(length)));
    OPENSSL_free(der);
    return text;
}

std::string UserCentreKey::PrivateKeyPem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), m_Key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw System::InvalidOperationException("UserCentreKey: cannot write the private key");
    char* data = nullptr;
    // `data` points into the BIO's own memory, so the text is copied out before the BIO goes.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::optional<std::string> UserCentreKey::Decrypt(const std::string& base64) const {
    std::optional<std::vector<uint8_t>> cipher = System::Base64::Decode(base64);
    if (!cipher || cipher->empty()) return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(m_Key.get(), nullptr),
                                                                    EVP_PKEY_CTX_free);
    // The first decrypt call has no output buffer and only asks for the room needed, 128 bytes for
    // a 1024-bit key. The second call sets `size` to the real length.
    size_t size = 0;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &size, cipher->data(), cipher->size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    std::vector<uint8_t> plain(size);
    if (EVP_PKEY_decrypt(ctx.get(), plain.data(), &size, cipher->data(), cipher->size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    // For a five-byte text `plain` holds 128 bytes and only the first 5 are returned.
    return std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(size));
}

} // namespace App::DevServer
