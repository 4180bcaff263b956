/*
 * Computes digests and HMACs through OpenSSL, either in one call or chunk by chunk through
 * IncrementalHash, and renders them as hex. Each path maps the algorithm through Digest, lets
 * OpenSSL write into a buffer of the largest digest size, then shrinks it to the reported length.
 * Failed OpenSSL calls end in ThrowOpenSsl, which turns the library's error queue into an
 * exception. Md5File is built on IncrementalHash, so a file is never held in memory whole.
 */
#include "kiln/base/Hash.h"

#include "kiln/base/Exceptions.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>
#include <fstream>

namespace System::Security {

namespace {

// Reports the oldest queued error, then empties the queue so that leftovers cannot be blamed for a
// later failure. The default text stands when OpenSSL queued nothing.
[[noreturn]] void ThrowOpenSsl(const char* operation) {
    char reason[256] = "unknown error";
    if (unsigned long code = ERR_get_error(); code != 0) ERR_error_string_n(code, reason, sizeof(reason));
    ERR_clear_error();
    throw InvalidOperationException(std::string(operation) + " failed: " + reason);
}

// The returned descriptors belong to OpenSSL and must not be freed. A value cast from outside the
// enum matches no case and reaches the throw.
const EVP_MD* Digest(HashAlgorithmName algorithm) {
    switch (algorithm) {
    case HashAlgorithmName::MD5: return EVP_md5();
    case HashAlgorithmName::SHA1: return EVP_sha1();
    case HashAlgorithmName::SHA256: return EVP_sha256();
    }
    throw ArgumentOutOfRangeException("Hash: unknown algorithm " + std::to_string(static_cast<int>(algorithm)));
}

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

// The context is owned before it is initialized, so a throw from Digest or the init still frees
// it.
ContextPtr NewContext(HashAlgorithmName algorithm) {
    ContextPtr context(EVP_MD_CTX_new());
    if (!context) ThrowOpenSsl("EVP_MD_CTX_new");
    if (EVP_DigestInit_ex(context.get(), Digest(algorithm), nullptr) != 1) ThrowOpenSsl("EVP_DigestInit_ex");
    return context;
}

// Here digits must hold 16 characters, indexed by nibble: 0xAF gives digits[10], then digits[15].
std::string ToHex(Hash::ByteSpan bytes, const char* digits) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

} // namespace

Hash::Bytes Hash::Compute(HashAlgorithmName algorithm, ByteSpan data) {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, Digest(algorithm), nullptr) != 1) {
        ThrowOpenSsl("EVP_Digest");
    }
    // For SHA-256 this cuts the buffer from 64 bytes to 32.
    digest.resize(length);
    return digest;
}

Hash::Bytes Hash::ComputeHmac(HashAlgorithmName algorithm, ByteSpan key, ByteSpan data) {
    // HMAC replaces a key longer than the block by its digest anyway; doing it
    // here keeps the length within the int OpenSSL takes.
    Bytes hashedKey;
    if (key.size() > static_cast<size_t>(INT_MAX)) {
        hashedKey = Compute(algorithm, key);
        // From here key views hashedKey, which is why that vector is declared outside the if and
        // must live until the HMAC call.
        key = hashedKey;
    }
    Bytes mac(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // A null key pointer means "no key" to OpenSSL; an empty key is valid HMAC.
    static const uint8_t EmptyKey = 0;
    const void* keyData = key.empty() ? &EmptyKey : key.data();
    if (HMAC(Digest(algorithm), keyData, static_cast<int>(key.size()), data.data(), data.size(), mac.data(),
             &length) == nullptr) {
        ThrowOpenSsl("HMAC");
    }
    mac.resize(length);
    return mac;
}

std::string Hash::ToHexLower(ByteSpan bytes) { return ToHex(bytes, "0123456789abcdef"); }
std::string Hash::ToHexUpper(ByteSpan bytes) { return ToHex(bytes, "0123456789ABCDEF"); }

// Failing to open or read the file gives nullopt, but an OpenSSL failure still throws. An empty
// file yields the MD5 of no data.
std::optional<std::string> Hash::Md5File(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    IncrementalHash md5(HashAlgorithmName::MD5);
    std::vector<char> buffer(FileChunkSize);
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // A short last read sets both eof and fail yet still delivers bytes, so gcount decides
        // what to append, not the stream state. A 150000-byte file arrives as 65536, 65536 and
        // 18928 bytes.
        auto got = file.gcount();
        if (got > 0) md5.AppendData(std::string_view(buffer.data(), static_cast<size_t>(got)));
    }
    // eof alone is the normal end; bad (or fail without eof) is a read error.
    if (file.bad() || !file.eof()) return std::nullopt;
    return ToHexLower(md5.GetHashAndReset());
}

// The length test returns early, so timing can reveal a length mismatch but not where the contents
// differ. Empty spans are settled before the compare because their pointers may be null.
bool Hash::FixedTimeEquals(ByteSpan a, ByteSpan b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The algorithm is kept beside the OpenSSL context because GetHashAndReset needs it to start the
// next digest.
struct IncrementalHash::Context {
    HashAlgorithmName algorithm;
    ContextPtr digest;
};

IncrementalHash::IncrementalHash(HashAlgorithmName algorithm)
    : m_Context(std::make_unique<Context>(Context{algorithm, NewContext(algorithm)})) {}

// The destructor and moves are defaulted here, where Context is complete, as unique_ptr needs that
// to delete it. A move leaves the source with a null m_Context, which the methods below test
// first.
IncrementalHash::~IncrementalHash() = default;
IncrementalHash::IncrementalHash(IncrementalHash&&) noexcept = default;
IncrementalHash& IncrementalHash::operator=(IncrementalHash&&) noexcept = default;

void IncrementalHash::AppendData(Hash::ByteSpan data) {
    if (!m_Context) throw ObjectDisposedException("IncrementalHash: used after move");
    if (data.empty()) return;
    if (EVP_DigestUpdate(m_Context->digest.get(), data.data(), data.size()) != 1) ThrowOpenSsl("EVP_DigestUpdate");
}

// Finalizing ends the OpenSSL digest, so the context must be initialized again before more data
// can be appended. If that second step fails, the exception replaces the digest already computed.
Hash::Bytes IncrementalHash::GetHashAndReset() {
    if (!m_Context) throw ObjectDisposedException("IncrementalHash: used after move");
    Hash::Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_Context->digest.get(), digest.data(), &length) != 1) ThrowOpenSsl("EVP_DigestFinal_ex");
    digest.resize(length);
    if (EVP_DigestInit_ex(m_Context->digest.get(), Digest(m_Context->algorithm), nullptr) != 1) {
        ThrowOpenSsl("EVP_DigestInit_ex");
    }
    return digest;
}

} // namespace System::Security
