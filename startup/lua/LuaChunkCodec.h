#pragma once
// LuaChunkCodec: the stored form of Lua chunks and proto files when Lua
// encryption is on: a gzip stream (RFC 1952) in which up to 16 bytes are
// flipped.
//
// Flips: the key is 16 characters, the first 9 of the key material Code1,
// kKeySeparator, and the first 6 of CodeBackup (BuildSecrets). For each key
// character in order, with c its code and N the stored length, the byte at
// min(|N / c - c|, N - 1) (integer division) is XORed with kFlipMask. A
// position hit twice is flipped twice; with every code above N all 16 flips
// hit the last byte and cancel out. A flip is its own inverse, so Scramble
// both prepares and undoes the content.
//
// Encode (the content build's side) is gzip, then Scramble; reading is
// Scramble, then Gunzip. The key is a secret: it is built when needed, kept
// on the stack, wiped after use, and never logged or stored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace LuaFramework {

class LuaChunkCodec {
public:
    // Fixed constants of the content format; the pack tool and the host must agree.
    static constexpr uint8_t kFlipMask = 0xA7;
    static constexpr char kKeySeparator = '@';
    static constexpr size_t kCode1KeyChars = 9;
    static constexpr size_t kBackupKeyChars = 6;
    static constexpr size_t kKeyLength = kCode1KeyChars + 1 + kBackupKeyChars;
    // The host's fixed output buffer: a chunk decodes to at most this many bytes.
    static constexpr size_t kMaxDecodedBytes = 2097152;

    // Key characters; unused places (material shorter than asked) are 0 and skipped.
    using Key = std::array<unsigned char, kKeyLength>;

    // The key from the build's current key material.
    static Key BuildKey();
    static Key BuildKey(std::string_view code1, std::string_view codeBackup);
    // Overwrites the key so it doesn't linger in memory.
    static void Wipe(Key& key) noexcept;

    // The byte a key character of code c flips in a stored run of `length`
    // bytes (length > 0, c > 0).
    static size_t FlipPosition(size_t length, unsigned char c) noexcept;
    // Applies the 16 flips in place; nothing for empty data.
    static void Scramble(std::span<uint8_t> data, const Key& key) noexcept;

    // gzip of the chunk, then the flips, with the build's key.
    static std::vector<uint8_t> Encode(std::span<const uint8_t> chunk);
    static std::vector<uint8_t> Encode(std::span<const uint8_t> chunk, const Key& key);

    // Gunzips `gzip` into `out` and returns the bytes written. Damaged or cut
    // data, bytes after the last member that are not another member, and
    // output that would not fit in `out` throw System::IO::InvalidDataException;
    // `out` may then hold a partial result.
    static size_t Gunzip(std::span<const uint8_t> gzip, std::span<uint8_t> out);
    // The whole read on a copy: flips undone, then gunzipped (at most maxOutput bytes).
    static std::vector<uint8_t> Decode(std::span<const uint8_t> stored, const Key& key,
                                       size_t maxOutput = kMaxDecodedBytes);
};

} // namespace LuaFramework
