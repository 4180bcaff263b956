/*
 * Checks gzip compression of bytes and text, and the zip archive functions offered by the same
 * GZip singleton. Round trips are read back both with GZip and with zlib itself, so a mistake
 * shared by GZip's two directions would still show. The archive tests work in a scratch folder,
 * build small archives, and look at entry names, file contents and captured log entries. They tell
 * apart a false return for an ordinary refusal, an exception, and files that must be left
 * untouched.
 */
#include "foundation/zipping/GZip.h"

#include "foundation/zipping/GZipCodec.h"
#include "foundation/zipping/InvalidDataException.h"
#include "foundation/zipping/ZipTestSupport.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include "support/ScratchFolder.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using FoundationTests::EntryNames;
using FoundationTests::NamesIn;
using FoundationTests::ReadBytes;
using FoundationTests::WriteArchive;
using KilnEngine::LogType;
using KilnTests::ScratchFolder;
using Zipping::GZip;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The fixed start value gives the same bytes on each run. The byte is taken from bits 16 to 23,
// because the low bits of such a generator repeat after a short cycle; the result hardly
// compresses, unlike a run of zeros.
std::vector<uint8_t> Pseudorandom(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t state = 12345;
    for (uint8_t& b : data) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return data;
}

// Inflates with zlib directly, to check the output is standard gzip.
std::vector<uint8_t> ZlibGunzip(const std::vector<uint8_t>& gz) {
    z_stream s{};
    // 15 is the largest window and adding 16 makes zlib accept a gzip wrapper only, so raw deflate
    // or zlib output would fail here.
    inflateInit2(&s, 15 + 16);
    // inflate is called once with Z_FINISH, so the whole output must fit: 1 MiB covers the largest
    // input of 300000 bytes. A test input above that size needs a bigger buffer, or rc would not
    // be Z_STREAM_END.
    std::vector<uint8_t> out(1 << 20);
    s.next_in = const_cast<Bytef*>(gz.data());
    s.avail_in = static_cast<uInt>(gz.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

GZip& Gz() { return *Singleton<GZip>::Instance(); }

class GZipArchiveTest : public ::testing::Test {
protected:
    std::string P(const std::string& relative) const { return m_Folder.File(relative); }

    ScratchFolder m_Folder{"gzip-archive"};
    KilnEngine::LogCapture m_Log;
};

} // namespace

TEST(GZipTest, BytesRoundTripAsStandardGzip) {
    // The inputs cover nothing at all, a long run, data that hardly shrinks, and embedded zero
    // bytes, for which the string needs its explicit length of 4.
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, Bytes("abc"), std::vector<uint8_t>(100000, 0), Pseudorandom(300000), Bytes(std::string("a\0b\0", 4))};
    for (const auto& input : inputs) {
        const std::vector<uint8_t> packed = Gz().Compress(input);
        // A gzip member has a header of at least 10 bytes and an 8-byte trailer, so even empty
        // input gives 18 bytes or more.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        EXPECT_EQ(Gz().Decompress(packed), input) << input.size();
        EXPECT_EQ(ZlibGunzip(packed), input) << input.size();
    }
}

TEST(GZipTest, ConcatenatedMembersReadAsOneStream) {
    std::vector<uint8_t> both = Gz().Compress(Bytes("first,"));
    const std::vector<uint8_t> second = Gz().Compress(Bytes("second"));
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(Gz().Decompress(both), Bytes("first,second"));
}

TEST(GZipTest, DecompressRejectsDataThatIsNotWholeIntactGzip) {
    const std::vector<uint8_t> good = Gz().Compress(Pseudorandom(5000));
    // XOR with a non-zero mask is sure to change the byte, whatever it was. The trailer is the CRC
    // in 4 bytes and then the length in 4 bytes, so size - 8 hits the CRC and size - 1 the length.
    auto withByte = [&](size_t at, uint8_t flip) {
        std::vector<uint8_t> copy = good;
        copy[at] ^= flip;
        return copy;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    std::vector<uint8_t> trailing = good;
    trailing.push_back('x');

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* mentions;
    } cases[] = {
        {"plain text", Bytes("files.bin;1;abc;12\n"), "not gzip"},
        {"empty", {}, "empty"},
        {"zlib instead of gzip", Bytes("\x78\x9c\x4b\x4c\x4a\x06\x00\x02\x4d\x01\x27"), "not gzip"},
        {"bad CRC", withByte(good.size() - 8, 0x01), "CRC"},
        {"bad length", withByte(good.size() - 1, 0x01), "length"},
        {"damaged body", withByte(good.size() / 2, 0xff), ""},
        {"header only", cut(10), "truncated"},
        {"half", cut(good.size() / 2), "truncated"},
        {"no trailer", cut(good.size() - 8), "truncated"},
        {"one byte short", cut(good.size() - 1), "truncated"},
        {"magic byte only", cut(1), "truncated"},
        {"trailing bytes", trailing, "after"},
    };
    for (const Case& c : cases) {
        try {
            const std::vector<uint8_t> out = Gz().Decompress(c.data);
            ADD_FAILURE() << c.what << ": returned " << out.size() << " bytes";
        } catch (const System::IO::InvalidDataException& e) {
            // The damaged body leaves its expected text empty, which matches any message, because
            // the fault may show up in the deflate data or only in the CRC.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(GZipTest, DecompressOfARangeAndItsBounds) {
    // The packed bytes sit between 4 bytes of lead and one trailing byte, so the right offset is
    // 4. One byte more takes in the '!' and is a data error, while a range that leaves the buffer
    // is an argument error, even with a count of 0.
    std::vector<uint8_t> framed = Bytes("head");
    const std::vector<uint8_t> packed = Gz().Compress(Bytes("payload"));
    framed.insert(framed.end(), packed.begin(), packed.end());
    framed.push_back('!');
    EXPECT_EQ(Gz().Decompress(framed, 4, static_cast<int>(packed.size())), Bytes("payload"));
    EXPECT_THROW(Gz().Decompress(framed, 4, static_cast<int>(packed.size()) + 1), System::IO::InvalidDataException);
    EXPECT_THROW(Gz().Decompress(framed, -1, 2), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Gz().Decompress(framed, 4, static_cast<int>(framed.size())), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Gz().Decompress(framed, static_cast<int>(framed.size()) + 1, 0), System::ArgumentOutOfRangeException);
}

TEST(GZipTest, OutputBeyondTheLimitIsRefused) {
    const std::vector<uint8_t> bomb = Gz().Compress(std::vector<uint8_t>(100000, 0));
    // The limit is inclusive: 100000 bytes pass a limit of 100000 and fail one of 99999.
    EXPECT_THROW(Zipping::GZipCodec::Decompress(bomb, 99999), System::IO::InvalidDataException);
    EXPECT_EQ(Zipping::GZipCodec::Decompress(bomb, 100000).size(), 100000u);
}

TEST(GZipTest, TextsTravelAsBase64OfGzip) {
    for (const std::string& text : std::vector<std::string>{"abc", "", "勇者 🐉 hot_info", std::string(10000, 'z')}) {
        const std::string packed = Gz().Compress(text);
        auto raw = System::Base64::Decode(packed);
        ASSERT_TRUE(raw) << packed;
        EXPECT_EQ(ZlibGunzip(*raw), Bytes(text));
        EXPECT_EQ(Gz().Decompress(packed), text);
    }
    // The two layers fail differently: text that is not Base64 gives a FormatException, and valid
    // Base64 around something other than gzip gives an InvalidDataException.
    EXPECT_THROW(Gz().Decompress(std::string("not base64!")), System::FormatException);
    EXPECT_THROW(Gz().Decompress(System::Base64::Encode(std::string_view("plain"))), System::IO::InvalidDataException);
    // Bytes that are not UTF-8 come out as replacement characters.
    const std::string packed = System::Base64::Encode(Gz().Compress(Bytes("a\xff")));
    EXPECT_EQ(Gz().Decompress(packed), "a\xEF\xBF\xBD");
}

TEST_F(GZipArchiveTest, ArchiveFromPathsNamesFolderEntriesFromTheFolderItself) {
    m_Folder.Write("a/b/data/x/y.txt", "y");
    m_Folder.Write("a/b/data/top.txt", "t");
    m_Folder.Write("loose/z.txt", "z");
    const std::vector<std::string> paths{P("a/b/data"), P("loose/z.txt"), P("missing"), ""};
    // The missing path and the empty one are skipped without failing the call, as long as
    // something was found.
    ASSERT_TRUE(Gz().Compress(paths, P("out.zip"), false));
    EXPECT_EQ(EntryNames(P("out.zip")), (std::vector<std::string>{"data/", "data/top.txt", "data/x/y.txt", "z.txt"}));

    // A trailing slash on the folder makes no difference.
    ASSERT_TRUE(Gz().Compress(P("a/b/data/"), P("out.zip"), true));
    EXPECT_EQ(EntryNames(P("out.zip")), (std::vector<std::string>{"data/", "data/top.txt", "data/x/y.txt"}));
}

TEST_F(GZipArchiveTest, ArchiveFromPathsRules) {
    m_Folder.Write("f.txt", "f");
    EXPECT_FALSE(Gz().Compress(std::vector<std::string>{}, P("out.zip"), true));
    ASSERT_TRUE(Gz().Compress(P("f.txt"), P("out.zip"), false));
    const auto before = ReadBytes(P("out.zip"));
    // An existing archive without overwrite stays as it is.
    EXPECT_FALSE(Gz().Compress(P("f.txt"), P("out.zip"), false));
    EXPECT_EQ(ReadBytes(P("out.zip")), before);
    // With overwrite it is deleted first, even when the paths name nothing.
    EXPECT_FALSE(Gz().Compress(std::vector<std::string>{P("nothing")}, P("out.zip"), true));
    EXPECT_FALSE(fs::exists(P("out.zip")));
}

TEST_F(GZipArchiveTest, ArchiveFromAFolderAndAListKeepsOnlyFilesInsideIt) {
    m_Folder.Write("dir/in.txt", "in");
    // The backslash is part of the file name on systems that use / as separator, yet the entry
    // comes out as sub/deep.txt.
    m_Folder.Write("dir/sub\\deep.txt", "deep");
    m_Folder.Write("dir2/out.txt", "prefix trap");
    m_Folder.Write("other/x.txt", "x");
    m_Folder.Write("escape.txt", "e");
    // dir2 shares its opening letters with dir, and dir/../escape.txt begins with the folder's
    // path but resolves outside it, so a plain prefix comparison would let both in.
    const std::vector<std::string> list{P("dir/in.txt"), P("dir2/out.txt"), P("other/x.txt"), P("dir/missing.txt"),
                                        P("dir/../escape.txt"), ""};
    ASSERT_TRUE(Gz().Compress(P("dir"), list, P("list.zip"), false));
    EXPECT_EQ(EntryNames(P("list.zip")), (std::vector<std::string>{"in.txt"}));
    ASSERT_TRUE(Gz().Compress(P("dir"), {P("dir/sub\\deep.txt")}, P("list.zip"), true));
    EXPECT_EQ(EntryNames(P("list.zip")), (std::vector<std::string>{"sub/deep.txt"}));

    EXPECT_FALSE(Gz().Compress(P("dir"), {P("other/x.txt")}, P("none.zip"), false));
    // When filtering leaves nothing, no archive file is created.
    EXPECT_FALSE(fs::exists(P("none.zip")));
    EXPECT_FALSE(Gz().Compress("", list, P("none.zip"), false));
    EXPECT_FALSE(Gz().Compress(P("dir"), std::vector<std::string>{}, P("none.zip"), false));
}

TEST_F(GZipArchiveTest, AddAndDeleteEntries) {
    m_Folder.Write("one.txt", "1");
    m_Folder.Write("deep/two.txt", "2");
    m_Folder.Write("again/one.txt", "1 again");
    ASSERT_TRUE(Gz().Compress(P("one.txt"), P("a.zip"), false));
    EXPECT_FALSE(Gz().AddFile(P("missing.zip"), P("deep/two.txt")));
    EXPECT_FALSE(Gz().AddFiles(P("a.zip"), {}));
    EXPECT_FALSE(Gz().AddFiles(P("a.zip"), {"", P("nope")}));
    // One missing path does not spoil the call, while the list above with nothing usable in it
    // returned false.
    ASSERT_TRUE(Gz().AddFiles(P("a.zip"), {P("deep/two.txt"), P("nope"), P("again/one.txt")}));
    // Named by the file name alone; the same name replaces the entry.
    EXPECT_EQ(EntryNames(P("a.zip")), (std::vector<std::string>{"one.txt", "two.txt"}));
    ASSERT_TRUE(Gz().ExtractToFile(P("a.zip"), "one.txt", P("check.txt"), false));
    EXPECT_EQ(ScratchFolder::Read(P("check.txt")), "1 again");

    // Deleting a name that is not there counts as success; a missing archive, further down, does
    // not.
    EXPECT_TRUE(Gz().DeleteFile(P("a.zip"), "absent"));
    EXPECT_EQ(EntryNames(P("a.zip")), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_TRUE(Gz().DeleteFile(P("a.zip"), "one.txt"));
    EXPECT_EQ(EntryNames(P("a.zip")), (std::vector<std::string>{"two.txt"}));
    // Deleting the last entry leaves a valid empty archive.
    EXPECT_TRUE(Gz().DeleteFile(P("a.zip"), "two.txt"));
    EXPECT_EQ(EntryNames(P("a.zip")), (std::vector<std::string>{}));
    EXPECT_FALSE(Gz().DeleteFile(P("missing.zip"), "x"));
}

TEST_F(GZipArchiveTest, ExtractWithoutOverwriteWritesOnlyMissingFiles) {
    WriteArchive(P("a.zip"), P("tmp"), {{"empty/", ""}, {"keep.txt", "from zip"}, {"new/file.txt", "new"}});
    m_Folder.Write("out/keep.txt", "mine");
    ASSERT_TRUE(Gz().ExtractToDirectory(P("a.zip"), P("out"), false));
    // The call returned true although keep.txt was skipped.
    EXPECT_EQ(ScratchFolder::Read(P("out/keep.txt")), "mine");
    EXPECT_EQ(ScratchFolder::Read(P("out/new/file.txt")), "new");
    EXPECT_TRUE(fs::is_directory(P("out/empty")));

    ASSERT_TRUE(Gz().ExtractToDirectory(P("a.zip"), P("out"), true));
    EXPECT_EQ(ScratchFolder::Read(P("out/keep.txt")), "from zip");

    // From memory, into a folder that does not exist yet.
    ASSERT_TRUE(Gz().ExtractToDirectory(ReadBytes(P("a.zip")), P("mem/out"), true));
    EXPECT_EQ(ScratchFolder::Read(P("mem/out/new/file.txt")), "new");
    // No leftovers of the temp files the entries went through.
    for (const auto& entry : fs::recursive_directory_iterator(P("out"))) {
        EXPECT_EQ(entry.path().filename().string().find("XXXXXX"), std::string::npos);
        // The files in the archive end in .txt, so one with another ending is a leftover even if
        // the XXXXXX in its name was replaced.
        EXPECT_TRUE(entry.is_directory() || entry.path().extension() == ".txt") << entry.path();
    }
}

TEST_F(GZipArchiveTest, ExtractFailuresAnswerFalse) {
    EXPECT_FALSE(Gz().ExtractToDirectory(P("missing.zip"), P("out"), true));
    EXPECT_FALSE(Gz().ExtractToDirectory(std::vector<uint8_t>{}, P("out"), true));
    EXPECT_FALSE(Gz().ExtractToDirectory(Bytes("PK but not really a zip"), P("out"), true));
    m_Folder.Write("garbage.zip", "garbage");
    EXPECT_FALSE(Gz().ExtractToDirectory(P("garbage.zip"), P("out"), true));
    EXPECT_GE(m_Log.Count(LogType::Error, "GZip.ExtractToDirectory>"), 2u);
}

TEST_F(GZipArchiveTest, EntriesEscapingTheFolderRefuseTheWholeArchive) {
    // Four ways out: a leading .., one hidden behind a folder it cancels, one with a backslash as
    // separator, and an absolute path.
    const std::vector<std::string> hostile = {"../evil.txt", "a/../../evil.txt", "..\\evil.txt", "/tmp/evil-abs.txt"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        // Cleared per name, so the count of 2 below means one error from the path call and one
        // from the memory call.
        m_Log.Clear();
        // ok.txt comes before the bad entry, so its absence afterwards shows that names are
        // checked before the first write.
        WriteArchive(P("slip.zip"), P("tmp"), {{"ok.txt", "fine"}, {name, "pwned"}});
        EXPECT_FALSE(Gz().ExtractToDirectory(P("slip.zip"), P("jail/out"), true));
        EXPECT_FALSE(Gz().ExtractToDirectory(ReadBytes(P("slip.zip")), P("jail/out"), true));
        EXPECT_FALSE(fs::exists(P("jail/evil.txt")));
        EXPECT_FALSE(fs::exists("/tmp/evil-abs.txt"));
        EXPECT_FALSE(fs::exists(P("jail/out/ok.txt"))) << "nothing is written from a refused archive";
        EXPECT_EQ(m_Log.Count(LogType::Error, "outside the folder"), 2u);
    }
}

// A file entry that resolves to the destination itself would be written
// through a temporary file beside the folder, in its parent.
TEST_F(GZipArchiveTest, FileEntriesNamingTheFolderItselfRefuseTheWholeArchive) {
    // These all resolve to the destination: a/b/../.. goes down two levels and back up two.
    for (const std::string name : {".", "a/..", "a/b/../..", "./."}) {
        SCOPED_TRACE(name);
        m_Log.Clear();
        WriteArchive(P("self.zip"), P("tmp"), {{"ok.txt", "fine"}, {name, std::string(4096, 'x')}});
        EXPECT_FALSE(Gz().ExtractToDirectory(P("self.zip"), P("jail/out"), true));
        EXPECT_FALSE(Gz().ExtractToDirectory(ReadBytes(P("self.zip")), P("jail/out"), true));
        EXPECT_FALSE(fs::exists(P("jail/out/ok.txt"))) << "nothing is written from a refused archive";
        EXPECT_EQ(m_Log.Count(LogType::Error, "zip entry '" + name + "' names the folder " + P("jail/out") + " itself"),
                  2u);
        // A temporary file left in the parent would appear beside out. The folder itself exists
        // even though the archive was refused.
        EXPECT_EQ(NamesIn(P("jail")), std::vector<std::string>{"out"});
    }
    // Folder entries may name it: they only make the folder.
    WriteArchive(P("self.zip"), P("tmp"), {{"./", ""}, {"a/../", ""}, {"ok.txt", "fine"}});
    ASSERT_TRUE(Gz().ExtractToDirectory(P("self.zip"), P("jail/out"), true));
    EXPECT_EQ(ScratchFolder::Read(P("jail/out/ok.txt")), "fine");
}

TEST_F(GZipArchiveTest, ExtractToFile) {
    WriteArchive(P("a.zip"), P("tmp"), {{"dir/x.txt", "x"}, {"y.txt", "y"}});
    EXPECT_FALSE(Gz().ExtractToFile(P("missing.zip"), "y.txt", P("y.txt"), true));
    ASSERT_TRUE(Gz().ExtractToFile(P("a.zip"), "dir/x.txt", P("x.txt"), false));
    EXPECT_EQ(ScratchFolder::Read(P("x.txt")), "x");
    // With overwrite off an existing destination makes the call fail, unlike folder extraction,
    // which skips the file and returns true.
    EXPECT_FALSE(Gz().ExtractToFile(P("a.zip"), "y.txt", P("x.txt"), false));
    EXPECT_EQ(ScratchFolder::Read(P("x.txt")), "x");
    // A missing entry leaves an existing destination alone.
    EXPECT_FALSE(Gz().ExtractToFile(P("a.zip"), "Y.TXT", P("x.txt"), true));
    // Entry names are matched with case, so Y.TXT did not find y.txt.
    EXPECT_EQ(ScratchFolder::Read(P("x.txt")), "x");
    ASSERT_TRUE(Gz().ExtractToFile(P("a.zip"), "y.txt", P("x.txt"), true));
    EXPECT_EQ(ScratchFolder::Read(P("x.txt")), "y");
    // A destination whose folder does not exist throws, where a missing archive or entry returned
    // false.
    EXPECT_THROW(Gz().ExtractToFile(P("a.zip"), "y.txt", P("no/folder/y.txt"), true), System::IOException);
}
