/*
 * Converts between plain chunks and their stored form, a gzip stream with a few bytes flipped at
 * positions that depend on the key and the stored length. Encode compresses and then scrambles;
 * Decode scrambles a copy and then inflates it. Since positions come from the compressed length,
 * both sides must scramble exactly the same run of bytes: one byte added or cut moves the flips
 * and the content no longer decodes.
 */
#include "startup/lua/LuaChunkCodec.h"

#include "foundation/config/BuildSecrets.h"
#include "foundation/zipping/GZipCodec.h"
#include "foundation/zipping/InvalidDataException.h"

#include "kiln/base/Exceptions.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace LuaFramework {

namespace {

// windowBits + 16: the gzip wrapper only, as the content is gzip.
constexpr int kGzipWindowBits = 15 + 16;
constexpr uint8_t kMagic0 = 0x1f;
constexpr uint8_t kMagic1 = 0x8b;
// zlib counts in uInt.
constexpr size_t kMaxZlibCount = std::numeric_limits<uInt>::max();

[[noreturn]] void ThrowInvalid(const std::string& what) {
    throw System::IO::InvalidDataException("LuaChunkCodec.Gunzip: " + what);
}

// Ties zlib's state to a scope, so that each throw in Gunzip still reaches inflateEnd. It can't be
// copied, because two copies would free the same internal state.
class Inflater {
public:
    Inflater() {
        // Zeroed allocator fields tell zlib to use its own allocation functions, and they must be
        // set before inflateInit2.
        std::memset(&m_Stream, 0, sizeof(m_Stream));
        if (inflateInit2(&m_Stream, kGzipWindowBits) != Z_OK)
            throw System::InvalidOperationException("LuaChunkCodec.Gunzip: zlib could not start");
    }
    ~Inflater() { inflateEnd(&m_Stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& Get() noexcept { return m_Stream; }

private:
    z_stream m_Stream;
};

} // namespace

LuaChunkCodec::Key LuaChunkCodec::BuildKey() {
    const BundleKeySettings& secrets = BuildSecrets::Current();
    return BuildKey(secrets.Code1, secrets.CodeBackup);
}

LuaChunkCodec::Key LuaChunkCodec::BuildKey(std::string_view code1, std::string_view codeBackup) {
    Key key{};
    size_t at = 0;
    const size_t fromCode1 = std::min(code1.size(), kCode1KeyChars);
    for (size_t i = 0; i < fromCode1; ++i) key[at++] = static_cast<unsigned char>(code1[i]);
    // The separator's place is fixed, however short code1 is. With a 3-character code1, places 0
    // to 2 are filled, 3 to 8 stay 0, the separator is at 9 and the backup characters start at 10.
    at = kCode1KeyChars;
    key[at++] = static_cast<unsigned char>(kKeySeparator);
    const size_t fromBackup = std::min(codeBackup.size(), kBackupKeyChars);
    for (size_t i = 0; i < fromBackup; ++i) key[at++] = static_cast<unsigned char>(codeBackup[i]);
    return key;
}

void LuaChunkCodec::Wipe(Key& key) noexcept {
    // Writing through volatile keeps the compiler from dropping stores to a key that is not read
    // again.
    volatile unsigned char* bytes = key.data();
    for (size_t i = 0; i < key.size(); ++i) bytes[i] = 0;
}

// For length 10000 and c 64 the quotient is 156 and the position 92. For length 10 the quotient is
// 0, the distance 64, and the clamp gives the last byte, 9. The larger value is always the one
// subtracted from, as size_t would wrap below zero.
size_t LuaChunkCodec::FlipPosition(size_t length, unsigned char c) noexcept {
    const size_t quotient = length / c;
    const size_t distance = quotient >= c ? quotient - c : c - quotient;
    return std::min(distance, length - 1);
}

void LuaChunkCodec::Scramble(std::span<uint8_t> data, const Key& key) noexcept {
    if (data.empty()) return;
    for (unsigned char c : key) {
        if (c == 0) continue;
        data[FlipPosition(data.size(), c)] ^= kFlipMask;
    }
}

std::vector<uint8_t> LuaChunkCodec::Encode(std::span<const uint8_t> chunk) {
    Key key = BuildKey();
    std::vector<uint8_t> stored;
    // The key is wiped on both ways out, since compression can throw, for instance when memory
    // runs out.
    try {
        stored = Encode(chunk, key);
    } catch (...) {
        Wipe(key);
        throw;
    }
    Wipe(key);
    return stored;
}

std::vector<uint8_t> LuaChunkCodec::Encode(std::span<const uint8_t> chunk, const Key& key) {
    std::vector<uint8_t> stored = Zipping::GZipCodec::Compress(chunk);
    Scramble(stored, key);
    return stored;
}

size_t LuaChunkCodec::Gunzip(std::span<const uint8_t> gzip, std::span<uint8_t> out) {
    if (gzip.empty()) ThrowInvalid("no data");
    if (gzip.size() > kMaxZlibCount) ThrowInvalid("the data is too large");
    Inflater inflater;
    z_stream& stream = inflater.Get();
    // zlib's field is not const by default, but inflate only reads the input.
    stream.next_in = const_cast<Bytef*>(gzip.data());
    stream.avail_in = static_cast<uInt>(gzip.size());
    size_t written = 0;
    for (;;) {
        // Once `out` is full, one spare byte tells "ends exactly here" from "too large".
        uint8_t spare = 0;
        // With a 4-byte `out` and a 4-byte chunk, the first pass fills it; if zlib has not yet
        // reported the end, the next pass offers the spare byte, gets nothing and returns 4. A
        // fifth byte would land in the spare and throw.
        const bool full = written == out.size();
        const size_t room = full ? 1 : std::min(out.size() - written, kMaxZlibCount);
        stream.next_out = full ? &spare : out.data() + written;
        stream.avail_out = static_cast<uInt>(room);
        const uInt inBefore = stream.avail_in;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = room - stream.avail_out;
        if (full && produced > 0)
            ThrowInvalid("the chunk decodes to more than " + std::to_string(out.size()) + " bytes");
        written += produced;
        if (rc == Z_STREAM_END) {
            if (stream.avail_in == 0) return written;
            // Concatenated members read as one stream, as gzip does.
            if (stream.avail_in >= 2 && stream.next_in[0] == kMagic0 && stream.next_in[1] == kMagic1) {
                // The reset keeps next_in and avail_in, so the next member is read from where the
                // last ended and its output follows at `written`.
                if (inflateReset(&stream) != Z_OK) ThrowInvalid("zlib could not restart");
                continue;
            }
            ThrowInvalid("bytes after the end of the gzip stream");
        }
        if (rc == Z_OK && (produced > 0 || stream.avail_in != inBefore)) continue;
        // There is always at least one byte of output room, so a lack of progress means that input
        // ran out.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && stream.avail_in == 0)) ThrowInvalid("the gzip stream is cut short");
        ThrowInvalid(std::string("damaged gzip data (") + (stream.msg ? stream.msg : "zlib error") + ")");
    }
}

std::vector<uint8_t> LuaChunkCodec::Decode(std::span<const uint8_t> stored, const Key& key, size_t maxOutput) {
    std::vector<uint8_t> copy(stored.begin(), stored.end());
    Scramble(copy, key);
    std::vector<uint8_t> out(maxOutput);
    // Gunzip fills the buffer at full size first, and its result then shrinks the vector to the
    // real length.
    out.resize(Gunzip(copy, out));
    return out;
}

} // namespace LuaFramework
