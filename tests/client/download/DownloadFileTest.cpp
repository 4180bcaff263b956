// The file record of a hot-update batch: resume offset, the final move,
// confinement of outside names, and the records the events carry.

#include "DownloadTestSupport.h"

#include "client/download/DownloadPercentage.h"

#include "kiln/base/Json.h"

#include <filesystem>

namespace DownloadTests {
namespace {

using Networking::DownloadFile;

// Covers the bookkeeping around one downloaded file: how much of a partial file counts for a
// resume, when it may replace the target, and which paths are accepted. Records are built directly
// and real files in a scratch folder are measured and moved, with no network involved. A caught
// exception shows up in two places, the return value or error text and a log recorder that the
// fixture installs globally and takes out again. The last tests cover the progress and result
// records and the downloader's refusal of bad arguments, which must end inside the call.
class DownloadFileTest : public ::testing::Test {
protected:
    DownloadFileTest() { Foundation::Seams::CatchLog::Set(catchLog); }
    ~DownloadFileTest() override { Foundation::Seams::CatchLog::Reset(); }

    // Target and partial file share a folder, and neither is created here; a test writes the ones
    // it needs.
    DownloadFile Record(int64_t fileBytes) {
        return DownloadFile("a/b.ab", folder.File("patch/a/b.ab"), folder.File("patch/a/v1.b.ab"), fileBytes);
    }

    // Initialised before the constructor body runs, so the recorder exists when it is installed as
    // the log.
    std::shared_ptr<CatchLogRecorder> catchLog = std::make_shared<CatchLogRecorder>();
    KilnTests::ScratchFolder folder{"downloadfile"};
};

// One state of the partial file and what measuring it should give: the offset, and whether the
// file is still there afterwards.
struct SeekCase {
    const char* name;
    int partialBytes; // -1: no partial file
    int64_t fileBytes;
    int64_t expectedOffset;
    bool partialRemains;
};

TEST_F(DownloadFileTest, SeekOffsetMeasuresThePartialFileOnce) {
    const SeekCase cases[] = {
        {"no partial file", -1, 100, 0, false},
        {"shorter partial file", 40, 100, 40, true},
        {"complete partial file", 100, 100, 100, true},
        {"longer partial file is deleted", 140, 100, 0, false},
        {"empty partial file", 0, 100, 0, true},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadFile file = Record(c.fileBytes);
        // The previous case ends by writing 7 bytes to this same path; left in place, they would
        // give the case without a partial file an offset of 7.
        std::filesystem::remove(file.TempFilePath);
        // The test for -1 also keeps a negative length out of the conversion to size_t.
        if (c.partialBytes >= 0) folder.Write("patch/a/v1.b.ab", std::string(static_cast<size_t>(c.partialBytes), 'x'));
        EXPECT_EQ(file.SeekOffset, DownloadFile::kNotMeasured);
        // The first call measures and stores the result. Up to the full size the length is the
        // offset, so 40 of 100 gives 40; 140 of 100 can't be part of this file, so it is deleted
        // and gives 0.
        EXPECT_EQ(file.GetSeekOffset(), c.expectedOffset);
        EXPECT_EQ(std::filesystem::exists(file.TempFilePath), c.partialRemains);
        // Measured once: a later change of the file is not seen.
        folder.Write("patch/a/v1.b.ab", std::string(7, 'y'));
        // No case expects 7, so a second measurement would fail here.
        EXPECT_EQ(file.GetSeekOffset(), c.expectedOffset);
    }
}

TEST_F(DownloadFileTest, SeekOffsetFailureIsReportedAndLeavesZero) {
    DownloadFile file = Record(100);
    // A folder where the partial file should be: its length can't be read.
    std::filesystem::create_directories(file.TempFilePath + "/inner");
    // The exception doesn't reach the caller, who gets 0 as if there were no partial file; the log
    // entry is what tells the two apart.
    EXPECT_EQ(file.GetSeekOffset(), 0);
    EXPECT_EQ(catchLog->CountContaining("DownloadFile.GetSeekOffset, Exception:"), 1u);
}

TEST_F(DownloadFileTest, MoveReplacesTheTargetOnlyWhenComplete) {
    DownloadFile file = Record(5);
    folder.Write("patch/a/b.ab", "old!!");
    folder.Write("patch/a/v1.b.ab", "new!!");

    std::string error;
    // The offset is set by hand. Five bytes are already on disk, yet the move is refused, so it is
    // the recorded offset that is compared with the expected size, and the old target stays.
    file.SeekOffset = 4;
    EXPECT_FALSE(file.Move(error));
    EXPECT_EQ(error, "Download bytes size error. this.SeekOffset:4, this.FileBytes:5");
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file.FilePath), "old!!");

    file.SeekOffset = 5;
    EXPECT_TRUE(file.Move(error));
    // Still holding the text of the refusal above, the error must be emptied by a successful move.
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file.FilePath), "new!!");
    EXPECT_FALSE(std::filesystem::exists(file.TempFilePath));

    // The offset is still 5, so the size check passes and the missing partial file is what stops
    // the second move.
    EXPECT_FALSE(file.Move(error));
    EXPECT_EQ(error, "Temp file not exist.");
}

TEST_F(DownloadFileTest, MoveMakesTheTargetFolderAndReportsFailures) {
    DownloadFile file("x", folder.File("deep/new/target.ab"), folder.File("partial.ab"), 3);
    folder.Write("partial.ab", "abc");
    file.SeekOffset = 3;
    std::string error;
    // Neither deep nor deep/new exists yet, so the move has to create both.
    ASSERT_TRUE(file.Move(error)) << error;
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file.FilePath), "abc");

    // A folder in the target's place can't be replaced by a file.
    DownloadFile blocked("x", folder.File("blocked"), folder.File("partial2.ab"), 3);
    // The inner folder keeps the target from being empty, since an empty folder may be easier to
    // replace on some systems.
    std::filesystem::create_directories(folder.File("blocked/inner"));
    folder.Write("partial2.ab", "abc");
    blocked.SeekOffset = 3;
    EXPECT_FALSE(blocked.Move(error));
    // rfind with position 0 tests for a prefix; the rest of the text comes from the system and
    // varies.
    EXPECT_EQ(error.rfind("DownloadFile.Move, Exception:", 0), 0u) << error;
    EXPECT_EQ(catchLog->CountContaining("DownloadFile.Move, Exception:"), 1u);
    // A failed move leaves the partial file in place, so the downloaded bytes are not lost.
    EXPECT_TRUE(std::filesystem::exists(blocked.TempFilePath));
}

// The partial name is a bare file name that is placed beside the target. The last two fields are
// read for accepted cases only and stay empty in the others.
struct InsideCase {
    const char* relative;
    const char* partialName;
    bool accepted;
    const char* target;  // relative to the folder
    const char* partial; // relative to the folder
};

// Dot segments are resolved before the check: ui/./x/../main.ab stays inside and becomes
// ui/main.ab, while ui/../../escape.ab climbs above the root. Backslashes count as separators too.
// A path that resolves to the root itself, such as ui/.., names no file and is refused, and so is
// a partial name with a folder in it.
TEST_F(DownloadFileTest, CreateInsideConfinesOutsideNames) {
    const InsideCase cases[] = {
        {"ui/main.ab", "1.0.3.main.ab", true, "ui/main.ab", "ui/1.0.3.main.ab"},
        {"top.ab", "p.top.ab", true, "top.ab", "p.top.ab"},
        {"ui/./x/../main.ab", "p", true, "ui/main.ab", "ui/p"},
        {"../escape.ab", "p", false, "", ""},
        {"ui/../../escape.ab", "p", false, "", ""},
        {"/etc/passwd", "p", false, "", ""},
        {"ui\\..\\..\\escape.ab", "p", false, "", ""},
        {"ui/..", "p", false, "", ""},
        {"", "p", false, "", ""},
        {"ui/main.ab", "../p", false, "", ""},
        {"ui/main.ab", "sub/p", false, "", ""},
        {"ui/main.ab", "..", false, "", ""},
    };
    const std::string root = folder.Path();
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(c.relative + std::string(" / ") + c.partialName);
        std::string error;
        auto file = DownloadFile::CreateInside(root, c.relative, c.partialName, "remote/x", 10, "abc", &error);
        // A refusal returns null and fills in the error.
        ASSERT_EQ(file != nullptr, c.accepted) << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(file->FilePath, root + "/" + c.target);
        EXPECT_EQ(file->TempFilePath, root + "/" + c.partial);
        EXPECT_EQ(file->DownloadPath, "remote/x");
        EXPECT_EQ(file->FileBytes, 10);
        EXPECT_EQ(file->Md5, "abc");
        EXPECT_TRUE(file->Validate().empty());
    }
}

TEST_F(DownloadFileTest, ValidateRefusesRecordsThatCouldEscapeOrCollide) {
    struct Case {
        const char* name;
        DownloadFile file;
        bool valid;
    };
    // Validate gives an empty text for a good record. The explicit length of 6 keeps the NUL
    // inside the path, which a plain literal would cut off at /p/a. Two dots within a longer name
    // are no parent segment, and a size of 0 is allowed.
    const Case cases[] = {
        {"plain", DownloadFile("d", "/p/a.ab", "/p/a.part", 1), true},
        {"empty target", DownloadFile("d", "", "/p/a.part", 1), false},
        {"empty partial", DownloadFile("d", "/p/a.ab", "", 1), false},
        {"parent segment", DownloadFile("d", "/p/../etc/a.ab", "/p/a.part", 1), false},
        {"backslash parent segment", DownloadFile("d", "/p/a.ab", "C:\\p\\..\\a.part", 1), false},
        {"same file", DownloadFile("d", "/p/a.ab", "/p/a.ab", 1), false},
        {"negative size", DownloadFile("d", "/p/a.ab", "/p/a.part", -1), false},
        {"NUL", DownloadFile("d", std::string("/p/a\0b", 6), "/p/a.part", 1), false},
        {"dots in a name", DownloadFile("d", "/p/a..b.ab", "/p/..a.part", 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.file.Validate().empty(), c.valid) << c.file.Validate();
    }
}

TEST(DownloadRecordsTest, PercentageTruncatesWithoutClamping) {
    struct Case {
        int64_t received;
        int64_t total;
        int32_t percent;
    };
    // A total of zero or less gives 0 instead of a division, and 2 of 3 truncates to 66. More than
    // the total is not capped at 100, so 15 of 10 gives 150. The last case would overflow 64 bits
    // when multiplied by 100 and has to end at INT32_MAX.
    const Case cases[] = {
        {0, 0, 0},           {5, 0, 0},     {5, -1, 0},         {0, 10, 0},
        {1, 3, 33},          {2, 3, 66},    {10, 10, 100},      {15, 10, 150},
        {int64_t{3} << 40, int64_t{3} << 41, 50}, {int64_t{1} << 62, 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Networking::DownloadPercentage(c.received, c.total), c.percent) << c.received << "/" << c.total;
        const Networking::DownloadCompletedEventArgs args(false, true, "", c.received, c.total, 0, nullptr);
        EXPECT_EQ(args.ProgressPercentage(), c.percent);
    }
}

TEST(DownloadRecordsTest, ResultTextIsIndentedJson) {
    Networking::ZUZUvezeverev::DownloadResult result;
    result.OK = true;
    result.DurationMillis = 12;
    // Needs more than 32 bits, so a narrowed size would not come back equal.
    result.FileBytes = int64_t{5} << 32;
    result.Host = "cdn.test";
    result.Url = "http://cdn.test/a";
    const auto json = System::Json::ParseValue(result.ToString());
    EXPECT_EQ(json["OK"], true);
    EXPECT_EQ(json["FileBytes"], int64_t{5} << 32);
    EXPECT_EQ(json["Host"], "cdn.test");
    EXPECT_NE(result.ToString().find('\n'), std::string::npos);
    // These bytes can't occur in UTF-8, which JSON text requires, so the record falls back to its
    // plain name instead of throwing.
    result.Error = std::string("\xff\xfe", 2);
    EXPECT_EQ(result.ToString(), "DownloadResult");
}

// Refusals start nothing: one completion event, inside the call.
class ZUZUvezeverevRefusalTest : public DownloadFixture {};

TEST_F(ZUZUvezeverevRefusalTest, BadArgumentsEndAtOnceWithOneEvent) {
    auto good = FileFor("a.ab", "abc");
    auto escaping = std::make_shared<DownloadFile>("x", folder.File("../x.ab"), folder.File("x.part"), 3);
    struct Case {
        const char* name;
        std::vector<std::string> mirrors;
        std::vector<std::shared_ptr<DownloadFile>> batch;
        const char* error;
    };
    // One bad entry refuses the whole call: a good file next to a null one, or a good address next
    // to an empty one, still starts nothing.
    const Case cases[] = {
        {"no files", {"http://127.0.0.1:1"}, {}, Networking::ZUZUvezeverev::kArgumentFilesError},
        {"null file", {"http://127.0.0.1:1"}, {good, nullptr}, Networking::ZUZUvezeverev::kArgumentFilesError},
        {"escaping file", {"http://127.0.0.1:1"}, {escaping}, Networking::ZUZUvezeverev::kArgumentFilesError},
        {"no address", {}, {good}, Networking::ZUZUvezeverev::kArgumentWebAddrError},
        {"empty address", {"http://127.0.0.1:1", ""}, {good}, Networking::ZUZUvezeverev::kArgumentWebAddrError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by all cases, so it is emptied for the count of one to hold in each.
        completions.clear();
        Networking::ZUZUvezeverev downloader;
        // Has to come before Download, because a refusal raises its event inside that call.
        Watch(downloader);
        downloader.Download(c.mirrors, {}, c.batch, 0, 0, 0);
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_FALSE(completions[0].Cancelled());
        EXPECT_FALSE(completions[0].OK());
        EXPECT_EQ(completions[0].Error(), c.error);
        EXPECT_EQ(completions[0].BytesReceived(), 0);
        EXPECT_EQ(completions[0].TotalBytesToReceive(), 0);
        EXPECT_FALSE(downloader.IsDownloading());
        EXPECT_EQ(Networking::ZUZUvezeverev::LiveWorkerCount(), 0);
        // A few more frames would bring out a second event that had been queued for later.
        frames.Step(3);
        EXPECT_EQ(completions.size(), 1u);
    }
    // Matches the two batches that hold a bad entry, the null file and the escaping one; an empty
    // batch and bad addresses add no such line.
    EXPECT_EQ(catchLog->CountContaining("ZUZUvezeverev.Download, refused file"), 2u);
}

} // namespace
} // namespace DownloadTests
