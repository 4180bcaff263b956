/*
 * Checks an Ed25519 signature over a list's bytes and gives the outcome as text, where empty means
 * valid. IsRequired says whether a key is set at all; Check expects one and treats an empty or
 * malformed key as a reason to refuse.
 */
#include "startup/launch/HotListSignature.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Ed25519.h"

#include <vector>

namespace Launch {

using System::Security::Ed25519;

bool HotListSignature::IsRequired(const std::optional<std::string>& publicKeyBase64) {
    return publicKeyBase64 && !publicKeyBase64->empty();
}

// Decoding and building messages may throw; since the method is noexcept, an exception that
// escaped would end the program. The catch turns it into a refusal, so a check that could not
// finish never passes.
std::string HotListSignature::Check(std::string_view publicKeyBase64, std::span<const uint8_t> listBytes,
                                    std::span<const uint8_t> signature) noexcept {
    try {
        const std::optional<std::vector<uint8_t>> key = System::Base64::Decode(publicKeyBase64);
        if (!key) return "the public key is not Base64";
        if (key->size() != Ed25519::PublicKeySize) {
            return "the public key has " + std::to_string(key->size()) + " bytes, not " +
                   std::to_string(Ed25519::PublicKeySize);
        }
        if (signature.empty()) return "no signature";
        if (signature.size() != Ed25519::SignatureSize) {
            return "the signature has " + std::to_string(signature.size()) + " bytes, not " +
                   std::to_string(Ed25519::SignatureSize);
        }
        if (!Ed25519::Verify(*key, listBytes, signature)) return "the signature does not match the list";
        return {};
    } catch (...) {
        return "the signature could not be checked";
    }
}

} // namespace Launch
