/*
 * Turns key text into a fixed-size key and binds each sealed entry to its bundle and entry name.
 * Seal and Open must be given the same two names, since both rebuild the authenticated data from
 * them.
 */
#include "kiln/engine/assets/BundleCrypto.h"

#include "kiln/base/AesGcm.h"
#include "kiln/base/Hash.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <string>

namespace KilnEngine::detail {

namespace {

// The length is explicit because a string_view made from the bare literal would stop at the NUL:
// 17 characters plus the NUL make 18.
constexpr std::string_view kKeyDomain{"kiln-bundle-key/1\0", 18};

std::string Aad(std::string_view bundleName, std::string_view entryName) {
    std::string aad;
    aad.reserve(bundleName.size() + 1 + entryName.size());
    // Without the separator, "ab" + "c" and "a" + "bc" would give the same authenticated data.
    aad.append(bundleName).push_back('\0');
    aad.append(entryName);
    return aad;
}

} // namespace

BundleCrypto::Key BundleCrypto::DeriveKey(std::string_view keyText) {
    std::string input(kKeyDomain);
    input.append(keyText);
    const std::vector<uint8_t> digest = System::Security::Hash::Sha256(input);
    Key key{};
    std::copy(digest.begin(), digest.end(), key.begin());
    // input still holds the key text; a plain memset before destruction could be optimized away.
    OPENSSL_cleanse(input.data(), input.size());
    return key;
}

std::vector<uint8_t> BundleCrypto::Seal(const Key& key, std::span<const uint8_t> plain, std::string_view bundleName,
                                        std::string_view entryName) {
    return System::Security::AesGcm::Seal(key, plain, Aad(bundleName, entryName));
}

std::optional<std::vector<uint8_t>> BundleCrypto::Open(const Key& key, std::span<const uint8_t> sealed,
                                                       std::string_view bundleName, std::string_view entryName) {
    return System::Security::AesGcm::Open(key, sealed, Aad(bundleName, entryName));
}

} // namespace KilnEngine::detail
