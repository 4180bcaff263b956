#pragma once
// Helpers of the hot-update tests: list lines and gzip'd lists, the MD5 of
// contents, and a fixed Ed25519 key pair (RFC 8032's first test key) with
// which the tests sign lists the way kiln-pack --sign-key does.

#include "foundation/zipping/GZipCodec.h"
#include "kiln/base/Base64.h"
#include "kiln/base/Ed25519.h"
#include "kiln/base/Hash.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HotFileTests {

inline std::string Md5Of(std::string_view content) { return System::Security::Hash::Md5Hex(content); }

// One list line for a file of this content: "version;path;md5;size\n".
inline std::string Line(const std::string& version, const std::string& path, std::string_view content) {
    return version + ";" + path + ";" + Md5Of(content) + ";" + std::to_string(content.size()) + "\n";
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

inline std::vector<uint8_t> Gzip(std::string_view text) {
    return Zipping::GZipCodec::Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The private key as "openssl genpkey -algorithm ed25519" writes it.
inline std::string TestKeyPem() {
    static const uint8_t der[] = {
        0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20,
        // the seed
        0x9d, 0x61, 0xb1, 0x9d, 0xef, 0xfd, 0x5a, 0x60, 0xba, 0x84, 0x4a, 0xf4, 0x92, 0xec, 0x2c, 0xc4,
        0x44, 0x49, 0xc5, 0x69, 0x7b, 0x32, 0x69, 0x19, 0x70, 0x3b, 0xac, 0x03, 0x1c, 0xae, 0x7f, 0x60};
    return "-----BEGIN PRIVATE KEY-----\n" + System::Base64::Encode(std::span<const uint8_t>(der)) +
           "\n-----END PRIVATE KEY-----\n";
}
// Base64 of its raw public key, as a boot file carries it.
inline std::string TestPublicKeyBase64() { return "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="; }
// Another key: it signs validly, but not for the key above.
inline std::string OtherKeyPem() {
    static const uint8_t der[] = {
        0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20,
        0x4c, 0xcd, 0x08, 0x9b, 0x28, 0xff, 0x96, 0xda, 0x9d, 0xb6, 0xc3, 0x46, 0xec, 0x11, 0x4e, 0x0f,
        0x5b, 0x8a, 0x31, 0x9f, 0x35, 0xab, 0xa6, 0x24, 0xda, 0x8c, 0xf6, 0xed, 0x4f, 0xb8, 0xa6, 0xfb};
    return "-----BEGIN PRIVATE KEY-----\n" + System::Base64::Encode(std::span<const uint8_t>(der)) +
           "\n-----END PRIVATE KEY-----\n";
}

inline std::vector<uint8_t> Sign(std::span<const uint8_t> bytes, const std::string& pem = TestKeyPem()) {
    return System::Security::Ed25519::Sign(pem, bytes);
}

} // namespace HotFileTests
