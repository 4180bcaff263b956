#pragma once
// Ed25519 signatures (RFC 8032) over OpenSSL, for content that must come from
// whoever holds the release key: the hot-update file list is signed at pack
// time and checked by the client against a raw 32-byte public key.
//
// Private keys travel as PEM text ("openssl genpkey -algorithm ed25519");
// they never appear in an exception message.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace System::Security {

struct Ed25519 {
    static constexpr size_t PublicKeySize = 32;
    static constexpr size_t SignatureSize = 64;

    // PEM private key text -> 64-byte signature of data. Throws
    // ArgumentException when the text is not an unencrypted Ed25519 private key.
    static std::vector<uint8_t> Sign(std::string_view privateKeyPem, std::span<const uint8_t> data);

    // Raw 32-byte public key of a PEM private key (what boot files carry).
    // Throws ArgumentException like Sign.
    static std::vector<uint8_t> PublicKeyOf(std::string_view privateKeyPem);

    // True only for a valid signature of data under publicKey32; false on any
    // bad input (wrong sizes included). Never throws.
    static bool Verify(std::span<const uint8_t> publicKey32, std::span<const uint8_t> data,
                       std::span<const uint8_t> signature64) noexcept;
};

} // namespace System::Security
