/*
 * Checks MD5, SHA and HMAC digests against published vectors, then checks that the other ways of
 * hashing agree with them. Incremental hashing and file hashing must give the same digest as a
 * one-shot call over the same bytes. File cases write their own input under a scratch directory
 * and delete it at the end. Digests are mostly compared as lower-case hex, which makes a failure
 * readable.
 */
#include "kiln/base/Hash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using System::Security::Hash;
using System::Security::HashAlgorithmName;
using System::Security::IncrementalHash;

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Both ends are included, so Range(1, 25) gives the 25 bytes 0x01 to 0x19. The loop counts in int
// and narrows each value to a char.
std::string Range(int first, int last) {
    std::string s;
    for (int i = first; i <= last; ++i) s += static_cast<char>(i);
    return s;
}

std::filesystem::path TempDir() {
    const char* root = std::getenv("KILN_TEST_TMP");
    // The variable, when set, chooses the root; otherwise the system's temporary directory is
    // used. Both branches become a path before the subfolder is appended.
    auto dir = std::filesystem::path(root != nullptr ? root : std::filesystem::temp_directory_path()) / "HashTest";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(Hash, Md5Rfc1321Vectors) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : cases) {
        EXPECT_EQ(Hash::Md5Hex(input), digest) << input;
        // The raw digest has a fixed length whatever the input length, including for the empty
        // string.
        EXPECT_EQ(Hash::Md5(input).size(), Hash::Md5Size);
    }
}

TEST(Hash, ShaVectorsAndHexCase) {
    EXPECT_EQ(Hash::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Hash::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hash::ToHexUpper(Hash::Sha1("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // Byte overloads agree with the text ones, embedded zeros included.
    std::vector<uint8_t> bytes{'a', 0, 'b'};
    // The explicit length 3 matters: built from the bare literal, the view would stop at the zero
    // and hold only "a".
    EXPECT_EQ(Hash::Md5(bytes), Hash::Md5(std::string_view("a\0b", 3)));
}

TEST(Hash, HmacRfc2202Vectors) {
    // Keys are kept per algorithm because several vectors use a key as long as the digest: 16
    // bytes for MD5 and 20 for SHA-1.
    struct Case {
        std::string md5Key;
        std::string sha1Key;
        std::string data;
        const char* md5;
        const char* sha1;
    };
    // MD5 and SHA-1 work on 64-byte blocks, so an 80-byte key takes the HMAC path that hashes the
    // key first. The shorter keys are padded with zeros instead.
    const std::string big = Repeat('\xaa', 80);
    const Case cases[] = {
        {Repeat('\x0b', 16), Repeat('\x0b', 20), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d",
         "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Repeat('\xaa', 16), Repeat('\xaa', 20), Repeat('\xdd', 50), "56be34521d144c88dbb8c733f0e8b3f6",
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {Range(1, 25), Range(1, 25), Repeat('\xcd', 50), "697eaf0aca3a3aea3a75164746ffaa79",
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Repeat('\x0c', 16), Repeat('\x0c', 20), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c",
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {big, big, "Test Using Larger Than Block-Size Key - Hash Key First", "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {big, big, "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e", "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases) {
        // Adds the row's data to any failure message, since the two checks below show only
        // digests.
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Hash::ToHexLower(Hash::HmacMd5(c.md5Key, c.data)), c.md5);
        EXPECT_EQ(Hash::ToHexLower(Hash::HmacSha1(c.sha1Key, c.data)), c.sha1);
    }
    // RFC 4231 case 2, and an empty key with empty data.
    EXPECT_EQ(Hash::ToHexLower(Hash::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // An empty key is valid for HMAC and acts as a block of zeros, so a digest is still expected.
    EXPECT_EQ(Hash::ToHexLower(Hash::HmacSha256("", "")),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Hash, IncrementalMatchesOneShotAndResets) {
    IncrementalHash md5(HashAlgorithmName::MD5);
    md5.AppendData("message ");
    // An empty append must leave the running state alone; the digest below is still that of
    // "message digest".
    md5.AppendData("");
    md5.AppendData(Hash::AsBytes("digest"));
    EXPECT_EQ(Hash::ToHexLower(md5.GetHashAndReset()), "f96b697d7cb7938d525a2f31aaf161d0");
    // Nothing was appended since the last call, so this is the digest of empty input. Leftover
    // state from the first message would change it.
    EXPECT_EQ(Hash::ToHexLower(md5.GetHashAndReset()), "d41d8cd98f00b204e9800998ecf8427e");
    // The moved-to object takes over a working hash and can go on appending. The source is not
    // used again.
    IncrementalHash moved = std::move(md5);
    moved.AppendData("abc");
    EXPECT_EQ(moved.GetHashAndReset(), Hash::Md5("abc"));
}

TEST(Hash, Md5FileReadsInChunks) {
    auto dir = TempDir();
    auto path = dir / "chunks.bin";
    std::string content;
    // Three full chunks plus 17 bytes force a short last read. The byte pattern repeats every 251
    // positions, so neighbouring bytes differ and a lost or doubled byte shifts what follows.
    for (size_t i = 0; i < Hash::FileChunkSize * 3 + 17; ++i) content += static_cast<char>(i * 31 % 251);
    {
        // The inner block closes the stream, which flushes the content to disk before Md5File
        // opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    EXPECT_EQ(Hash::Md5File(path), Hash::Md5Hex(content));

    auto empty = dir / "empty.bin";
    // Opening and closing the stream creates a file of zero length, whose digest is that of empty
    // input.
    std::ofstream(empty, std::ios::binary).close();
    EXPECT_EQ(Hash::Md5File(empty), "d41d8cd98f00b204e9800998ecf8427e");

    // A file that can't be read gives no value, which keeps it distinct from an empty file and its
    // valid digest.
    EXPECT_EQ(Hash::Md5File(dir / "missing.bin"), std::nullopt);
    EXPECT_EQ(Hash::Md5File(dir), std::nullopt); // a directory cannot be read
    std::filesystem::remove(path);
    std::filesystem::remove(empty);
}

TEST(Hash, FixedTimeEquals) {
    auto mac = Hash::HmacSha1("k", "d");
    // Computed separately from mac, so equality has to come from the contents and not from shared
    // storage.
    auto same = Hash::HmacSha1("k", "d");
    auto other = Hash::HmacSha1("k", "e");
    EXPECT_TRUE(Hash::FixedTimeEquals(mac, same));
    EXPECT_FALSE(Hash::FixedTimeEquals(mac, other));
    // The first 10 of the 20 bytes match, but a difference in length alone makes the result false.
    EXPECT_FALSE(Hash::FixedTimeEquals(mac, std::span<const uint8_t>(mac).first(10)));
    EXPECT_TRUE(Hash::FixedTimeEquals({}, {}));
}
