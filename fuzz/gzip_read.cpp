// gzip from outside (hot-update lists, game frames, encrypted Lua chunks)
// through each of the client's gunzip paths: GZipCodec (lists, archives),
// GZip::Decompress, the game connection's PayloadInflater and the Lua chunk
// codec (fixed output buffer, and the whole read of a scrambled chunk).
// They must agree: the same bytes out, or all of them refuse the input.

#include "FuzzSupport.h"

#include "client/gameserver/PayloadInflater.h"
#include "foundation/zipping/GZip.h"
#include "foundation/zipping/GZipCodec.h"
#include "startup/lua/LuaChunkCodec.h"

#include <exception>
#include <optional>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Below the readers' own bounds, so every reader meets the same one (and
// small enough that the per-call buffers cost little).
constexpr size_t kMaxOutputBytes = 64 * 1024;
constexpr size_t kPooledBufferBytes = 2048;

template <class Read>
std::optional<Bytes> Attempt(Read read) {
    try {
        return read();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CheckSame(const std::optional<Bytes>& expected, const std::optional<Bytes>& got, std::string_view what) {
    Fuzz::Check(expected.has_value() == got.has_value(), what);
    if (expected) Fuzz::Check(*expected == *got, what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> gzip(data, size);
    const std::optional<Bytes> codec = Attempt([&] { return Zipping::GZipCodec::Decompress(gzip, kMaxOutputBytes); });
    if (codec) Fuzz::Check(codec->size() <= kMaxOutputBytes, "the output keeps its bound");

    const Bytes input(gzip.begin(), gzip.end());
    const std::optional<Bytes> whole = Attempt([&] { return Zipping::GZip::Instance()->Decompress(input); });
    if (codec) Fuzz::Check(whole.has_value() && *whole == *codec, "GZip reads what GZipCodec reads");

    // Into a buffer of a pooled record's starting size, as the connection does.
    Manager::PayloadInflater inflater;
    CheckSame(codec, Attempt([&] {
                  Bytes out(kPooledBufferBytes);
                  const size_t length = inflater.Inflate(gzip, out, kMaxOutputBytes);
                  Fuzz::Check(length <= out.size(), "the inflated length lies within the buffer");
                  out.resize(length);
                  return out;
              }),
              "the frame inflater reads what GZipCodec reads");

    CheckSame(codec, Attempt([&] {
                  Bytes out(kMaxOutputBytes);
                  out.resize(LuaFramework::LuaChunkCodec::Gunzip(gzip, out));
                  return out;
              }),
              "the Lua chunk codec reads what GZipCodec reads");

    LuaFramework::LuaChunkCodec::Key key = LuaFramework::LuaChunkCodec::BuildKey();
    Bytes scrambled = input;
    LuaFramework::LuaChunkCodec::Scramble(scrambled, key);
    CheckSame(codec, Attempt([&] { return LuaFramework::LuaChunkCodec::Decode(scrambled, key, kMaxOutputBytes); }),
              "a scrambled chunk reads as its gzip");
    LuaFramework::LuaChunkCodec::Wipe(key);
    return 0;
}
