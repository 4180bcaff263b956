#pragma once
// Message digests and HMACs over OpenSSL's EVP interface: MD5 and SHA-1 for
// the legacy protocol (request signatures, patch manifests), SHA-256 for the
// rest. Bytes go in as std::span<const uint8_t> (vectors, arrays) or as
// std::string_view (text taken byte for byte).
//
// A failure inside OpenSSL (e.g. a provider without MD5) throws
// System::InvalidOperationException with OpenSSL's reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace System::Security {

enum class HashAlgorithmName { MD5, SHA1, SHA256 };

class Hash {
public:
    using Bytes = std::vector<uint8_t>;
    using ByteSpan = std::span<const uint8_t>;

    static constexpr size_t Md5Size = 16;
    static constexpr size_t Sha1Size = 20;
    static constexpr size_t Sha256Size = 32;
    // Read size of Md5File.
    static constexpr size_t FileChunkSize = 64 * 1024;

    static Bytes Compute(HashAlgorithmName algorithm, ByteSpan data);
    static Bytes ComputeHmac(HashAlgorithmName algorithm, ByteSpan key, ByteSpan data);

    static Bytes Md5(ByteSpan data) { return Compute(HashAlgorithmName::MD5, data); }
    static Bytes Md5(std::string_view data) { return Md5(AsBytes(data)); }
    static Bytes Sha1(ByteSpan data) { return Compute(HashAlgorithmName::SHA1, data); }
    static Bytes Sha1(std::string_view data) { return Sha1(AsBytes(data)); }
    static Bytes Sha256(ByteSpan data) { return Compute(HashAlgorithmName::SHA256, data); }
    static Bytes Sha256(std::string_view data) { return Sha256(AsBytes(data)); }

    static Bytes HmacMd5(ByteSpan key, ByteSpan data) { return ComputeHmac(HashAlgorithmName::MD5, key, data); }
    static Bytes HmacMd5(std::string_view key, std::string_view data) { return HmacMd5(AsBytes(key), AsBytes(data)); }
    static Bytes HmacSha1(ByteSpan key, ByteSpan data) { return ComputeHmac(HashAlgorithmName::SHA1, key, data); }
    static Bytes HmacSha1(std::string_view key, std::string_view data) {
        return HmacSha1(AsBytes(key), AsBytes(data));
    }
    static Bytes HmacSha256(ByteSpan key, ByteSpan data) { return ComputeHmac(HashAlgorithmName::SHA256, key, data); }
    static Bytes HmacSha256(std::string_view key, std::string_view data) {
        return HmacSha256(AsBytes(key), AsBytes(data));
    }

    static std::string ToHexLower(ByteSpan bytes);
    static std::string ToHexUpper(ByteSpan bytes);

    // Lowercase hex digests of text.
    static std::string Md5Hex(std::string_view data) { return ToHexLower(Md5(data)); }
    static std::string Sha1Hex(std::string_view data) { return ToHexLower(Sha1(data)); }
    static std::string Sha256Hex(std::string_view data) { return ToHexLower(Sha256(data)); }

    // Lowercase hex MD5 of a file, read in FileChunkSize chunks. Nullopt if the
    // file is missing or cannot be read to the end.
    static std::optional<std::string> Md5File(const std::filesystem::path& path);

    // Compares without an early exit, for checking MACs. Different lengths
    // compare unequal.
    static bool FixedTimeEquals(ByteSpan a, ByteSpan b);

    static ByteSpan AsBytes(std::string_view text) {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }
};

// A digest fed chunk by chunk (downloads, files).
class IncrementalHash {
public:
    explicit IncrementalHash(HashAlgorithmName algorithm);
    ~IncrementalHash();
    IncrementalHash(IncrementalHash&&) noexcept;
    IncrementalHash& operator=(IncrementalHash&&) noexcept;
    IncrementalHash(const IncrementalHash&) = delete;
    IncrementalHash& operator=(const IncrementalHash&) = delete;

    void AppendData(Hash::ByteSpan data);
    void AppendData(std::string_view data) { AppendData(Hash::AsBytes(data)); }
    // Digest of everything appended; starts over afterwards.
    Hash::Bytes GetHashAndReset();

private:
    struct Context;
    std::unique_ptr<Context> m_Context;
};

} // namespace System::Security
