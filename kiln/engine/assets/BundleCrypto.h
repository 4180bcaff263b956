#pragma once
// Bundle encryption: AES-256-GCM per stored entry.
//
// Key: the 32 bytes of SHA-256("kiln-bundle-key/1" NUL key text). The key
// text is the launcher's run-time key (16 characters from stored material),
// so a slow derivation would add nothing but load time.
// Entry layout: 12-byte random nonce | ciphertext | 16-byte tag. The
// additional authenticated data is bundle name NUL entry name, so an entry
// moved to another name or bundle fails like a wrong key. A wrong key or a
// changed byte is always detected by the tag; decryption never yields
// unauthenticated bytes.

#include "kiln/base/AesGcm.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace KilnEngine::detail {

class BundleCrypto {
public:
    static constexpr size_t KeySize = System::Security::AesGcm::KeySize;
    static constexpr size_t NonceSize = System::Security::AesGcm::NonceSize;
    static constexpr size_t TagSize = System::Security::AesGcm::TagSize;
    static constexpr size_t Overhead = System::Security::AesGcm::Overhead;

    using Key = System::Security::AesGcm::Key;

    static Key DeriveKey(std::string_view keyText);
    static std::vector<uint8_t> Seal(const Key& key, std::span<const uint8_t> plain, std::string_view bundleName,
                                     std::string_view entryName);
    // nullopt when the tag does not verify (wrong key, changed bytes) or the
    // entry is shorter than the overhead.
    static std::optional<std::vector<uint8_t>> Open(const Key& key, std::span<const uint8_t> sealed,
                                                    std::string_view bundleName, std::string_view entryName);
};

} // namespace KilnEngine::detail
