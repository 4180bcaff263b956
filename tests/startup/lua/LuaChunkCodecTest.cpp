/*
 * Pins down the stored form of Lua chunks: gzip first, then a mask applied at positions derived
 * from the data's length and each character of a key. Scrambling keeps the length, so a second
 * pass with the same key finds the same positions and undoes the first. The tests go from the key
 * to single positions, whole scrambles and full round trips, and end with the decompressor's
 * limits and its refusal of bad streams.
 */
#include "startup/lua/LuaChunkCodec.h"

#include "foundation/config/BuildSecrets.h"
#include "foundation/zipping/GZipCodec.h"
#include "foundation/zipping/InvalidDataException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using LuaFramework::LuaChunkCodec;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A fixed seed makes the bytes the same on each run, so a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(count);
    for (auto& b : out) b = static_cast<uint8_t>(random());
    return out;
}

LuaChunkCodec::Key KeyOf(const std::string& code1, const std::string& backup) {
    return LuaChunkCodec::BuildKey(code1, backup);
}

} // namespace

TEST(LuaChunkCodec, KeyIsNineCharactersOfCode1TheSeparatorAndSixOfTheBackup) {
    // Both inputs are longer than the key needs, which shows the cut: 9 + 1 + 6 = 16 characters,
    // with "jklmnop" and "6789" dropped.
    const LuaChunkCodec::Key key = KeyOf("abcdefghijklmnop", "0123456789");
    const std::string text(key.begin(), key.end());
    EXPECT_EQ(text, std::string("abcdefghi") + LuaChunkCodec::kKeySeparator + "012345");
    // The build's key comes from the current key material.
    const BundleKeySettings& secrets = BuildSecrets::Current();
    EXPECT_EQ(LuaChunkCodec::BuildKey(), KeyOf(secrets.Code1, secrets.CodeBackup));
}

// The distance is absolute, so a quotient below the code counts as well as one above it. The cap
// keeps the result a valid index, at most length - 1.
TEST(LuaChunkCodec, FlipPositionIsTheDistanceOfTheQuotientFromTheCodeCappedAtTheEnd) {
    struct Row {
        size_t length;
        unsigned char code;
        size_t expected;
    };
    const Row rows[] = {
        {1000, 100, 90},     // 1000 div 100 = 10, distance to 100 is 90
        {10000, 97, 6},      // 103 - 97
        {5000, 50, 50},      // 100 - 50
        {20, 100, 19},       // quotient 0, distance 100, capped at the last byte
        {1, 48, 0},          // a single byte: always that byte
        {100, 10, 0},        // quotient equals the code
        {4000000, 48, 83285} // 83333 - 48
    };
    for (const Row& row : rows)
        EXPECT_EQ(LuaChunkCodec::FlipPosition(row.length, row.code), row.expected)
            << row.length << " / " << int(row.code);
}

TEST(LuaChunkCodec, FlipsHitTheirPositionsAndEvenHitsCancel) {
    // Nine 'd' (100), the separator, six 'd': fifteen flips at 90 (odd, so
    // flipped) and one at the separator's position.
    std::vector<uint8_t> data(1000, 0);
    LuaChunkCodec::Scramble(data, KeyOf("ddddddddd", "dddddd"));
    const size_t separatorAt = LuaChunkCodec::FlipPosition(1000, static_cast<unsigned char>(LuaChunkCodec::kKeySeparator));
    for (size_t i = 0; i < data.size(); ++i) {
        // This holds because the separator lands away from 90. On the same byte it would be a
        // sixteenth flip and cancel the other fifteen.
        const uint8_t expected = (i == 90 || i == separatorAt) ? LuaChunkCodec::kFlipMask : 0;
        ASSERT_EQ(data[i], expected) << "byte " << i;
    }

    // Every code above the length: all sixteen flips hit the last byte and cancel.
    std::vector<uint8_t> shortRun = Bytes("0123456789");
    const std::vector<uint8_t> before = shortRun;
    LuaChunkCodec::Scramble(shortRun, KeyOf("zzzzzzzzz", "zzzzzz"));
    EXPECT_EQ(shortRun, before);

    // Its own inverse, and harmless on nothing.
    std::vector<uint8_t> random = RandomBytes(4096, 7);
    const std::vector<uint8_t> original = random;
    LuaChunkCodec::Scramble(random, LuaChunkCodec::BuildKey());
    // Without this check, a scramble that changed nothing would also pass the inverse test below.
    EXPECT_NE(random, original);
    LuaChunkCodec::Scramble(random, LuaChunkCodec::BuildKey());
    EXPECT_EQ(random, original);
    std::vector<uint8_t> empty;
    LuaChunkCodec::Scramble(empty, LuaChunkCodec::BuildKey());
}

TEST(LuaChunkCodec, EncodeIsTheExactInverseOfDecode) {
    const LuaChunkCodec::Key key = LuaChunkCodec::BuildKey();
    // The empty chunk has to survive the round trip as well. The 70000 random bytes exceed the
    // 65535 that one stored deflate block can hold.
    const std::vector<std::vector<uint8_t>> chunks = {
        {},
        Bytes("x"),
        Bytes("function Main() print('hello') end\n"),
        RandomBytes(70000, 3),                  // incompressible
        std::vector<uint8_t>(1500000, 'a'),     // a long run, tiny stored form
    };
    for (const auto& chunk : chunks) {
        const std::vector<uint8_t> stored = LuaChunkCodec::Encode(chunk);
        // Encoding without a key must use the build's own key.
        EXPECT_EQ(stored, LuaChunkCodec::Encode(chunk, key));
        EXPECT_EQ(LuaChunkCodec::Decode(stored, key), chunk) << chunk.size() << " bytes";
        // The stored form differs from plain gzip by the flips only.
        std::vector<uint8_t> unflipped = stored;
        LuaChunkCodec::Scramble(unflipped, key);
        EXPECT_EQ(Zipping::GZipCodec::Decompress(unflipped), chunk);
    }
}

TEST(LuaChunkCodec, GunzipFillsTheBufferExactlyAndRefusesOneByteMore) {
    // The output buffer's size is the limit: exactly full is accepted, while one more byte throws
    // instead of being cut off.
    const std::vector<uint8_t> exact(LuaChunkCodec::kMaxDecodedBytes, 'q');
    std::vector<uint8_t> out(LuaChunkCodec::kMaxDecodedBytes);
    EXPECT_EQ(LuaChunkCodec::Gunzip(Zipping::GZipCodec::Compress(exact), out), exact.size());
    EXPECT_EQ(out, exact);

    const std::vector<uint8_t> over(LuaChunkCodec::kMaxDecodedBytes + 1, 'q');
    EXPECT_THROW(LuaChunkCodec::Gunzip(Zipping::GZipCodec::Compress(over), out), System::IO::InvalidDataException);
}

TEST(LuaChunkCodec, GunzipRefusesDamagedCutAndTrailedStreamsAndReadsConcatenatedMembers) {
    const std::vector<uint8_t> plain = Bytes("local t = {} return t");
    const std::vector<uint8_t> gz = Zipping::GZipCodec::Compress(plain);
    std::vector<uint8_t> out(1024);

    // The gzip format allows several members in a row, and their contents are joined: 21 + 21 = 42
    // bytes.
    std::vector<uint8_t> twice = gz;
    twice.insert(twice.end(), gz.begin(), gz.end());
    ASSERT_EQ(LuaChunkCodec::Gunzip(twice, out), plain.size() * 2);

    // One byte of the CRC (the trailer's first four bytes) flipped.
    ASSERT_GE(gz.size(), 18u);
    // The trailer is four CRC bytes followed by four length bytes, so size - 6 is the third CRC
    // byte. It is replaced in place, which leaves the stream's length and the length field intact
    // and makes the checksum the sole mismatch.
    std::vector<uint8_t> damagedCrc(gz.begin(), gz.end() - 6);
    damagedCrc.push_back(static_cast<uint8_t>(gz[gz.size() - 6] ^ 0xFF));
    damagedCrc.insert(damagedCrc.end(), gz.end() - 5, gz.end());
    std::vector<uint8_t> trailed = gz;
    // Even a single zero after a complete member is refused; it is not taken as padding.
    trailed.push_back(0);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"empty", {}},
        {"not gzip", plain},
        {"cut short", std::vector<uint8_t>(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2))},
        {"damaged check", damagedCrc},
        {"trailing byte", trailed},
    };
    for (const auto& [what, data] : bad)
        EXPECT_THROW(LuaChunkCodec::Gunzip(data, out), System::IO::InvalidDataException) << what;
}
