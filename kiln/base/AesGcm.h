#pragma once
// AES-256-GCM sealing over OpenSSL: a sealed text is 12-byte random nonce |
// ciphertext | 16-byte tag, the tag also covering the associated data the
// caller names (so a sealed value moved to another name fails to open like a
// wrong key). Opening never yields unauthenticated bytes.
//
// A failure inside OpenSSL throws System::InvalidOperationException naming
// the step (never the data).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace System::Security {

class AesGcm {
public:
    static constexpr size_t KeySize = 32;
    static constexpr size_t NonceSize = 12;
    static constexpr size_t TagSize = 16;
    static constexpr size_t Overhead = NonceSize + TagSize;

    using Key = std::array<uint8_t, KeySize>;

    static std::vector<uint8_t> Seal(const Key& key, std::span<const uint8_t> plain, std::string_view associatedData);
    // nullopt when the tag does not verify (wrong key or data, changed bytes)
    // or the sealed text is shorter than the overhead.
    static std::optional<std::vector<uint8_t>> Open(const Key& key, std::span<const uint8_t> sealed,
                                                    std::string_view associatedData);
    // `size` bytes from OpenSSL's random generator.
    static std::vector<uint8_t> RandomBytes(size_t size);
};

} // namespace System::Security
