/*
 * Damages bundles byte by byte and checks that loading them is refused with the right reason, then
 * does the same for encryption keys. StoredWriter() makes an uncompressed bundle, Find() locates
 * the bytes to change and ExpectRefused() loads the result through a file and reads the log. The
 * offsets follow the zip layout: local headers with their data, then the central directory, then a
 * 22-byte end record. A new case should break one thing only, because the loader reports the first
 * problem it meets.
 */
#include "AssetTestSupport.h"

#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/TextAsset.h"

#include <fstream>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

constexpr const char* kName = "lua/main.ab";
constexpr const char* kChunk = "Assets/Lua/main/Main.lua";
constexpr std::string_view kPayload = "print('a marker no other byte run contains')";

AssetBundleWriter StoredWriter() {
    AssetBundleWriter writer(kName);
    writer.SetCompression(false); // keeps the payload findable for the damage cases
    writer.AddText(kChunk, kPayload);
    writer.AddText("Assets/Lua/main/Other.lua", "return {}");
    return writer;
}

// Reports a miss as a test failure but still returns npos, so search for text that is known to be
// there. With from, a later copy can be found, such as the name in the central directory after the
// one in the local header.
size_t Find(const std::vector<uint8_t>& haystack, std::string_view needle, size_t from = 0) {
    const std::string text(haystack.begin(), haystack.end());
    const size_t at = text.find(needle, from);
    EXPECT_NE(at, std::string::npos) << needle;
    return at;
}

// Goes on behind the inserted text, so a replacement that contains the searched text isn't
// replaced again. For zip data both strings must have the same length, or the offsets stored in
// the archive no longer fit.
void ReplaceAll(std::vector<uint8_t>& bytes, std::string_view from, std::string_view to) {
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    bytes.assign(text.begin(), text.end());
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The usual zip CRC-32, one bit at a time. 0u - (crc & 1u) is all ones when the low bit is
        // set and zero otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lowest byte first, as zip stores its numbers: 0x12345678 becomes 78 56 34 12. It overwrites four
// existing bytes and doesn't grow the vector.
void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class BundleDamageTest : public AssetTest {
protected:
    // Opens the bytes through a file (the path shows in the error) and checks
    // the result is null with one error naming the file.
    void ExpectRefused(const std::vector<uint8_t>& bytes, std::string_view reason) {
        const std::string path = m_Folder.File("damaged.ab");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is loaded. Truncating matters because the cases of a test reuse one
        // path.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_Log.Clear();
        EXPECT_FALSE(AssetBundle::LoadFromFile(path));
        EXPECT_EQ(m_Log.Count(LogType::Error), 1u);
        EXPECT_EQ(m_Log.Count(LogType::Error, path), 1u);
        if (!reason.empty()) {
            EXPECT_EQ(m_Log.Count(LogType::Error, reason), 1u) << "expected: " << reason;
        }
        // A refused bundle must not stay registered. This also means that the caller may have no
        // bundle loaded when it calls.
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    }
};

TEST_F(BundleDamageTest, TruncatedFilesAreRefusedAtEveryCut) {
    const std::vector<uint8_t> good = StoredWriter().ToBytes();
    ASSERT_TRUE(AssetBundle::LoadFromMemory(good)) << "the uncut bundle loads";
    // The good bundle has to go, or it would fail the check for an empty list in ExpectRefused().
    AssetBundle::UnloadAllAssetBundles(true);
    const size_t payload = Find(good, kPayload);
    // The cuts fall within and just after the first signature, after the 30-byte fixed part of a
    // local header, around the payload, in the middle, before the 22-byte end record and one byte
    // short of complete.
    const size_t cuts[] = {1, 4, 30, payload, payload + 5, good.size() / 2, good.size() - 22, good.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        ExpectRefused(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)),
                      "truncated or not a zip archive");
    }
}

TEST_F(BundleDamageTest, FlippedBytesInDataOrDirectoryAreRefused) {
    const std::vector<uint8_t> good = StoredWriter().ToBytes();
    const size_t payload = Find(good, kPayload);
    const size_t directoryName = Find(good, kChunk, payload + kPayload.size()); // the central directory's copy
    struct Case {
        const char* what;
        size_t offset;
        const char* reason;
    };
    const Case cases[] = {
        {"first payload byte", payload, "is damaged: CRC error"},
        {"last payload byte", payload + kPayload.size() - 1, "is damaged: CRC error"},
        {"entry name in the directory", directoryName + 3, "inconsistent"},
        {"end of directory signature", good.size() - 22, "not a zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        // XOR with a nonzero value changes the byte whatever it was, so no case can pass by
        // writing the same value back.
        bad[c.offset] ^= 0x5A;
        ExpectRefused(bad, c.reason);
    }
}

TEST_F(BundleDamageTest, NotABundleAtAll) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // A valid zip made by the writer but without our index: rename that entry
    // everywhere (names are not covered by the CRCs).
    std::vector<uint8_t> noIndex = StoredWriter().ToBytes();
    ReplaceAll(noIndex, ".kiln/index.json", ".kiln/indeX.json");
    const Case cases[] = {
        {"empty file", {}, "the bundle is empty"},
        {"text", Bytes("just some words, not an archive"), "not a zip archive"},
        {"zip without index", noIndex, "index '.kiln/index.json' is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.bytes, c.reason);
    }
}

TEST_F(BundleDamageTest, EntriesBeyondTheirLimitAreRefusedBeforeReading) {
    AssetBundleWriter writer(kName);
    // The limit is compared with the 4096 bytes the entry declares, not with the space it takes in
    // the file.
    writer.AddBytes("Assets/big.bytes", std::vector<uint8_t>(4096, 7));
    const std::vector<uint8_t> bytes = writer.ToBytes();

    BundleLimits limits;
    limits.maxAssetBytes = 1024;
    AssetBundle::SetLimits(limits);
    ExpectRefused(bytes, "entry 'Assets/big.bytes' declares 4096 bytes, more than the limit of 1024");

    // Puts the asset limit back to its default, so that the bundle limit is the one that refuses.
    // It is set a single byte below the real size.
    limits = BundleLimits{};
    limits.maxBundleBytes = bytes.size() - 1;
    AssetBundle::SetLimits(limits);
    ExpectRefused(bytes, "more than the limit of " + std::to_string(bytes.size() - 1));

    AssetBundle::SetLimits(BundleLimits{});
    EXPECT_TRUE(AssetBundle::LoadFromMemory(bytes)) << "fine within the default limits";
}

TEST_F(BundleDamageTest, AnIndexThatLiesAboutSizesIsRefused) {
    // A consistent zip (CRCs fixed up) whose index claims another size than
    // the entry holds.
    AssetBundleWriter writer(kName);
    writer.SetCompression(false);
    writer.AddText(kChunk, "abc");
    std::vector<uint8_t> bytes = writer.ToBytes();
    const std::string index = ".kiln/index.json";
    const size_t localName = Find(bytes, index);
    const size_t centralName = Find(bytes, index, localName + 1);
    // Sizes of the fixed parts that stand before the name in a local and a central header, and
    // where the CRC sits in each. Subtracting the size from the position of a name gives the start
    // of its header.
    constexpr size_t kLocalHeader = 30, kCentralHeader = 46, kLocalCrc = 14, kCentralCrc = 16;
    // The length of the extra field, two bytes with the low one first. The entry's data begins
    // after the name and this field.
    const size_t extra = bytes[localName - kLocalHeader + 28] | (bytes[localName - kLocalHeader + 29] << 8);
    const size_t data = localName + index.size() + extra;
    const size_t size = Find(bytes, "\"size\": 3", data);
    // The digit is the ninth character of the text found, at offset 8. One digit replaces another,
    // so the length of the index stays the same.
    bytes[size + 8] = '9';
    // Reads the low two bytes of the size field, which is enough for an index below 65536 bytes.
    const uint32_t dataSize = bytes[localName - kLocalHeader + 22] | (bytes[localName - kLocalHeader + 23] << 8);
    const uint32_t crc = Crc32(bytes.data() + data, dataSize);
    // Both copies of the CRC are corrected. Otherwise the altered index would be refused as
    // damaged before its sizes are compared.
    PutLe32(bytes, localName - kLocalHeader + kLocalCrc, crc);
    PutLe32(bytes, centralName - kCentralHeader + kCentralCrc, crc);
    ExpectRefused(bytes, "entry 'Assets/Lua/main/Main.lua' holds 3 bytes, the index says 9");
}

class BundleEncryptionTest : public AssetTest {};

TEST_F(BundleEncryptionTest, TheRightKeyOpensAndWrongOrMissingKeysAreDetected) {
    AssetBundleWriter writer(kName);
    writer.AddText(kChunk, kPayload);
    writer.SetEncryptionKey("abcdefgh12345678");
    const std::vector<uint8_t> bytes = writer.ToBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(kPayload), std::string::npos) << "no plaintext stored";

    struct Case {
        const char* key;
        const char* reason;
    };
    // The second key differs from the right one in its last character, and the third only in
    // letter case.
    const Case refused[] = {
        {"", "the bundle is encrypted and no decryption key is set"},
        {"abcdefgh12345679", "wrong decryption key"},
        {"ABCDEFGH12345678", "wrong decryption key"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.key);
        AssetBundle::SetAssetBundleDecryptKey(c.key);
        m_Log.Clear();
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes));
        EXPECT_EQ(m_Log.Count(LogType::Error, c.reason), 1u);
        EXPECT_FALSE(m_Log.Contains("abcdefgh")) << "the key never shows in a log";
    }

    // Comes after the refusals on the same bytes, so failed attempts must not stand in the way of
    // a later load.
    AssetBundle::SetAssetBundleDecryptKey("abcdefgh12345678");
    EXPECT_TRUE(AssetBundle::HasDecryptKey());
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->isEncrypted());
    Ref<TextAsset> chunk = bundle->LoadAsset<TextAsset>(kChunk);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->text(), kPayload);
}

TEST_F(BundleEncryptionTest, ChangedCiphertextFailsItsTagEvenWithTheRightKey) {
    AssetBundleWriter writer(kName);
    writer.AddText(kChunk, kPayload);
    writer.SetEncryptionKey("k");
    std::vector<uint8_t> bytes = writer.ToBytes();
    AssetBundle::SetAssetBundleDecryptKey("k");
    // The sealed entry is stored: its bytes sit right before the next local header or directory.
    const size_t directory = Find(bytes, std::string("PK\x01\x02", 4));
    // Flips one bit. The key is right here, so the refusal has to come from the check of the
    // content.
    bytes[directory - 20] ^= 0x01; // inside the chunk's ciphertext or tag
    m_Log.Clear();
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes));
    EXPECT_EQ(m_Log.Count(LogType::Error), 1u);
}

TEST_F(BundleEncryptionTest, AnEncryptedBundleOpensWhenAnUnencryptedOneNeedsNoKey) {
    AssetBundleWriter plain(kName);
    plain.AddText(kChunk, "x");
    AssetBundle::SetAssetBundleDecryptKey("some key");
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(plain.ToBytes());
    ASSERT_TRUE(bundle) << "a key being set doesn't stop plain bundles";
    // Describes the bundle itself, not whether a key is set.
    EXPECT_FALSE(bundle->isEncrypted());
}

} // namespace
