#pragma once
// Launch::HotListSignature: the check that a downloaded hot-update list comes
// from whoever holds the release key. With a public key in the boot
// configuration (AppConst::HotFilesPublicKey: Base64 of the raw 32-byte
// Ed25519 key) the list "files.bin" must come with "files.bin.sig" beside it:
// the raw 64-byte Ed25519 signature over the exact bytes of files.bin as
// served (the gzip bytes). Without a key (development) nothing is checked.
// A key that is set but unreadable refuses every list: a broken release
// setting must not turn the check off.
//
// Thread-safe (no state).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Launch {

class HotListSignature {
public:
    static constexpr const char* kSignatureSuffix = ".sig";

    // Whether lists must be signed: a key is set (not null, not empty).
    static bool IsRequired(const std::optional<std::string>& publicKeyBase64);

    // Empty when `signature` is a valid signature of `listBytes` under the
    // key, else why not (the key unreadable or not 32 bytes, the signature
    // not 64 bytes, or not valid). Never throws.
    static std::string Check(std::string_view publicKeyBase64, std::span<const uint8_t> listBytes,
                             std::span<const uint8_t> signature) noexcept;
};

} // namespace Launch
