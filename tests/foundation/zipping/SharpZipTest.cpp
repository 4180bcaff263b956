/*
 * Runs SharpZip on real archives in a scratch folder: the path helpers, the interface members that
 * only throw, round trips of trees, passwords, stream and byte sources, and entries that must stop
 * an extraction. Most tests write inputs, call SharpZip, then look at entry names or at what
 * landed on disk. Two kinds of failure are kept apart. Refused arguments and an extraction stopped
 * by an entry give false, the latter with a logged error, while a missing archive, a bad password
 * or unreadable data throws.
 */
#include "foundation/zipping/SharpZip.h"

#include "foundation/zipping/ZipTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using FoundationTests::EntryNames;
using FoundationTests::NamesIn;
using FoundationTests::ReadBytes;
using FoundationTests::WriteArchive;
using KilnEngine::LogType;
using KilnTests::ScratchFolder;
using Zipping::SharpZip;
namespace fs = std::filesystem;

namespace {

class SharpZipTest : public ::testing::Test {
protected:
    std::string P(const std::string& relative) const { return m_Folder.File(relative); }

    // Two folder levels under data and one file beside it, so entry names relative to data differ
    // from names relative to its parent.
    void WriteTree() const {
        m_Folder.Write("data/x.txt", "x");
        m_Folder.Write("data/sub/y.txt", "y");
        // The length is passed because the first byte is NUL: built from the pointer alone, the
        // string would be empty.
        m_Folder.Write("data/sub/deeper/w.bin", std::string("\0\1\2", 3));
        m_Folder.Write("z.txt", "z");
    }

    ScratchFolder m_Folder{"sharp-zip"};
    // gtest builds a new fixture object for each test, so error counts from one test do not carry
    // into the next.
    KilnEngine::LogCapture m_Log;
};

} // namespace

TEST(SharpZipPathTest, PathCombineAndNormalizePath) {
    EXPECT_EQ(SharpZip::PathCombine({"", "x.txt"}), "x.txt");
    EXPECT_EQ(SharpZip::PathCombine({"a\\b", "c"}), "a/b/c");
    // Empty parts are dropped wherever they stand, leaving no doubled or trailing slash.
    EXPECT_EQ(SharpZip::PathCombine({"a", "", "b", ""}), "a/b");
    EXPECT_EQ(SharpZip::PathCombine({}), "");
    // NormalizePath also lowers the case, so the result may not name the same file where the file
    // system is case-sensitive.
    EXPECT_EQ(SharpZip::NormalizePath("Res\\UI\\Main.PNG"), "res/ui/main.png");
}

TEST(SharpZipPathTest, TheRestOfTheContractIsNotImplemented) {
    Zipping::IZip& zip = *Singleton<SharpZip>::Instance();
    // Each call is wrapped so that it throws inside the try below and not while the list is built.
    // The spelled-out argument types select the intended Compress and Decompress overloads.
    const std::vector<std::function<void()>> refused = {
        [&] { zip.AddFile("a.zip", "f"); },
        [&] { zip.AddFiles("a.zip", {"f"}); },
        [&] { zip.Compress(std::string("src"), std::string("a.zip"), true); },
        [&] { zip.Compress(std::vector<std::string>{"src"}, "a.zip", true); },
        [&] { zip.Compress(std::vector<uint8_t>{1}); },
        [&] { zip.Decompress(std::vector<uint8_t>{1}, 0, 1); },
        [&] { zip.Compress(std::string("text")); },
        [&] { zip.Decompress(std::vector<uint8_t>{1}); },
        [&] { zip.Decompress(std::string("text")); },
        [&] { zip.DeleteFile("a.zip", "e"); },
        [&] { zip.ExtractToFile("a.zip", "e", "f", true); },
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        try {
            refused[i]();
            // Records the failure and goes on, so one call that returns normally does not hide the
            // others.
            ADD_FAILURE() << "operation " << i << " did not throw";
        } catch (const System::Exception& e) {
            EXPECT_EQ(e.Message(), "未实现") << i;
        }
    }
}

TEST_F(SharpZipTest, ZipOfFoldersAndFilesExtractsToTheSameTree) {
    WriteTree();
    ASSERT_TRUE(SharpZip::Zip({P("data"), P("z.txt"), P("missing")}, P("all.zip"), std::nullopt));
    // The order matters here: a folder entry comes before its content, and a folder's files come
    // before its subfolders. The missing source leaves no entry and does not make Zip fail.
    EXPECT_EQ(EntryNames(P("all.zip")),
              (std::vector<std::string>{"data/", "data/x.txt", "data/sub/", "data/sub/y.txt", "data/sub/deeper/",
                                        "data/sub/deeper/w.bin", "z.txt"}));
    ASSERT_TRUE(SharpZip::UnzipFile(P("all.zip"), P("out"), std::nullopt));
    EXPECT_EQ(ScratchFolder::Read(P("out/data/sub/y.txt")), "y");
    EXPECT_EQ(ScratchFolder::Read(P("out/data/sub/deeper/w.bin")), std::string("\0\1\2", 3));
    EXPECT_EQ(ScratchFolder::Read(P("out/z.txt")), "z");

    EXPECT_FALSE(SharpZip::Zip({}, P("none.zip"), std::nullopt));
    EXPECT_FALSE(SharpZip::Zip({P("z.txt")}, "", std::nullopt));
    // Nothing to add still gives a valid (empty) archive.
    ASSERT_TRUE(SharpZip::Zip({P("missing")}, P("empty.zip"), std::nullopt));
    EXPECT_EQ(EntryNames(P("empty.zip")), (std::vector<std::string>{}));
}

TEST_F(SharpZipTest, PasswordProtectedArchives) {
    WriteTree();
    ASSERT_TRUE(SharpZip::Zip({P("data")}, P("locked.zip"), std::string("s3cret")));
    // A missing or wrong password throws instead of returning false. Each attempt has its own
    // folder, so the last read can find only what the right password extracted.
    EXPECT_THROW(SharpZip::UnzipFile(P("locked.zip"), P("nopass"), std::nullopt), System::IOException);
    EXPECT_THROW(SharpZip::UnzipFile(P("locked.zip"), P("wrong"), std::string("guess")), System::IOException);
    ASSERT_TRUE(SharpZip::UnzipFile(P("locked.zip"), P("right"), std::string("s3cret")));
    EXPECT_EQ(ScratchFolder::Read(P("right/data/x.txt")), "x");
}

TEST_F(SharpZipTest, ArchiveFromAFolderAndAList) {
    WriteTree();
    // Two files under data, one outside it and one that does not exist. Only the first two become
    // entries, in list order and named relative to data.
    const std::vector<std::string> list{P("data/sub/y.txt"), P("z.txt"), P("data/x.txt"), P("data/nope.txt")};
    ASSERT_TRUE(Singleton<SharpZip>::Instance()->Compress(P("data"), list, P("list.zip"), false));
    EXPECT_EQ(EntryNames(P("list.zip")), (std::vector<std::string>{"sub/y.txt", "x.txt"}));
    // The same call as before, but list.zip now exists and the last argument is false, so it is
    // refused.
    EXPECT_FALSE(Singleton<SharpZip>::Instance()->Compress(P("data"), list, P("list.zip"), false));
    // No listed file lies under data, so no archive is made. Zip differs: with nothing to add it
    // still writes an empty one.
    EXPECT_FALSE(Singleton<SharpZip>::Instance()->Compress(P("data"), {P("z.txt")}, P("other.zip"), true));
    EXPECT_FALSE(fs::exists(P("other.zip")));

    // Extraction replaces existing files whatever `overwrite` says.
    m_Folder.Write("out/x.txt", "mine");
    ASSERT_TRUE(Singleton<SharpZip>::Instance()->ExtractToDirectory(P("list.zip"), P("out"), false));
    EXPECT_EQ(ScratchFolder::Read(P("out/x.txt")), "x");
    EXPECT_EQ(ScratchFolder::Read(P("out/sub/y.txt")), "y");
}

TEST_F(SharpZipTest, UnzipFromStreamsAndBytes) {
    WriteTree();
    ASSERT_TRUE(SharpZip::Zip({P("z.txt")}, P("z.zip"), std::nullopt));
    std::ifstream file(P("z.zip"), std::ios::binary);
    // The stream comes back closed, so a caller who needs it again has to reopen it.
    ASSERT_TRUE(SharpZip::UnzipFile(&file, P("from-stream"), std::nullopt));
    EXPECT_FALSE(file.is_open()) << "the input stream is closed at the end";
    EXPECT_EQ(ScratchFolder::Read(P("from-stream/z.txt")), "z");

    ASSERT_TRUE(SharpZip::UnzipFile(ReadBytes(P("z.zip")), P("from-bytes"), std::nullopt));
    EXPECT_EQ(ScratchFolder::Read(P("from-bytes/z.txt")), "z");
    ASSERT_TRUE(Singleton<SharpZip>::Instance()->ExtractToDirectory(ReadBytes(P("z.zip")), P("via-izip"), true));
    EXPECT_EQ(ScratchFolder::Read(P("via-izip/z.txt")), "z");

    std::istringstream empty;
    // An empty stream counts as success, whereas the empty byte vector below is refused.
    EXPECT_TRUE(SharpZip::UnzipFile(&empty, P("from-empty"), std::nullopt));
    EXPECT_FALSE(SharpZip::UnzipFile(static_cast<std::istream*>(nullptr), P("x"), std::nullopt));
    EXPECT_FALSE(SharpZip::UnzipFile(ReadBytes(P("z.zip")), "", std::nullopt));
    EXPECT_FALSE(SharpZip::UnzipFile(std::vector<uint8_t>{}, P("x"), std::nullopt));
    // A path with no file behind it throws, unlike the null stream and empty arguments above.
    EXPECT_THROW(SharpZip::UnzipFile(P("missing.zip"), P("x"), std::nullopt), System::FileNotFoundException);
    std::istringstream garbage("definitely not a zip archive");
    EXPECT_THROW(SharpZip::UnzipFile(&garbage, P("x"), std::nullopt), System::IOException);
}

TEST_F(SharpZipTest, AnEntryEscapingTheFolderFailsTheRestOfTheExtraction) {
    // From jail/out the first two names both lead to jail/evil.txt: the second goes down one level
    // and up two. The nested destination keeps such a file inside the scratch folder. The third
    // name is absolute.
    for (const std::string name : {"../evil.txt", "a/../../evil.txt", "/tmp/evil-sharp.txt"}) {
        SCOPED_TRACE(name);
        WriteArchive(P("slip.zip"), P("tmp"), {{"first.txt", "1"}, {name, "pwned"}, {"last.txt", "2"}});
        EXPECT_FALSE(SharpZip::UnzipFile(P("slip.zip"), P("jail/out"), std::nullopt));
        EXPECT_FALSE(fs::exists(P("jail/evil.txt")));
        EXPECT_FALSE(fs::exists("/tmp/evil-sharp.txt"));
        // Entries before the bad one are written, the ones after it are not.
        EXPECT_TRUE(fs::exists(P("jail/out/first.txt")));
        EXPECT_FALSE(fs::exists(P("jail/out/last.txt")));
    }
    // One error for each of the three names, as the log is not cleared between rounds.
    EXPECT_EQ(m_Log.Count(LogType::Error, "outside the folder"), 3u);
}

TEST_F(SharpZipTest, AFileEntryNamingTheFolderItselfFailsTheRestOfTheExtraction) {
    // Each name resolves to the destination: "a/b/../.." goes down two levels and back up two.
    for (const std::string name : {".", "a/..", "a/b/../.."}) {
        SCOPED_TRACE(name);
        // The count below is per name, so errors from the previous round must go first.
        m_Log.Clear();
        WriteArchive(P("self.zip"), P("tmp"), {{"first.txt", "1"}, {name, std::string(4096, 'x')}, {"last.txt", "2"}});
        EXPECT_FALSE(SharpZip::UnzipFile(P("self.zip"), P("jail/out"), std::nullopt));
        EXPECT_TRUE(fs::exists(P("jail/out/first.txt")));
        EXPECT_FALSE(fs::exists(P("jail/out/last.txt")));
        EXPECT_EQ(m_Log.Count(LogType::Error, "zip entry '" + name + "' names the folder " + P("jail/out") + " itself"),
                  1u);
        EXPECT_EQ(NamesIn(P("jail")), std::vector<std::string>{"out"}) << "nothing is written beside the destination";
        // Without this, first.txt from one round would satisfy the check in the next.
        fs::remove_all(P("jail"));
    }
}

TEST_F(SharpZipTest, AFileThatCannotBeWrittenEndsTheExtraction) {
    WriteArchive(P("a.zip"), P("tmp"), {{"blocked/f.txt", "f"}, {"after.txt", "a"}});
    // A plain file holds the name blocked, so the folder for blocked/f.txt cannot be created. The
    // missing after.txt then shows that extraction stopped there.
    m_Folder.Write("out/blocked", "a file where a folder is needed");
    EXPECT_FALSE(SharpZip::UnzipFile(P("a.zip"), P("out"), std::nullopt));
    EXPECT_FALSE(fs::exists(P("out/after.txt")));
    EXPECT_EQ(m_Log.Count(LogType::Error, "SharpZip.UnzipFile>"), 1u);
}
