/*
 * Runs the single-worker and the multi-worker unzipper over real archives and checks files,
 * messages, progress and completion. A run has three stages: Unzip starts the work and returns,
 * FinishWorkers lets the workers end, and m_Frames.Step drains the delegate queue on the main
 * thread, where widgets are updated and the callback is answered. The tests keep to that order and
 * look at the state in between, such as the number of queued delegates. Failures found before any
 * work starts skip the later stages and are answered inside the Unzip call.
 */
#include "foundation/zipping/UnzipperTestSupport.h"

#include "foundation/zipping/UnzipProgress.h"

#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace FoundationTests;
using KilnTests::ScratchFolder;
using Zipping::MultithreadUnzipper;
using Zipping::ThreadUnzipper;
namespace fs = std::filesystem;

namespace {

// What one unzipper leaves after a failing run: the files in its
// destination and the start of its message.
struct FailedRun {
    std::vector<std::string> files;
    // Compared as a prefix, so the rest of the text, such as a library's own wording, can vary.
    std::string messageStart;
};

// Behaviours both unzippers share.
class BackgroundUnzipperThreaded : public UnzipperTest {
protected:
    // Runs each kind over `archive` into P(outPrefix + kind name), lets the
    // run finish and checks that it failed as `expected` (in kind order) says;
    // gives the destinations in the same order.
    std::vector<std::string> ExpectEachFails(const std::vector<UnzipperKind>& kinds, const std::string& archive,
                                             const std::string& outPrefix, const std::vector<FailedRun>& expected) {
        // A length mismatch is reported here and the loop stops at the shorter list, since ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_EQ(kinds.size(), expected.size());
        std::vector<std::string> outs;
        for (size_t k = 0; k < kinds.size() && k < expected.size(); ++k) {
            SCOPED_TRACE(kinds[k].name);
            const std::string out = P(outPrefix + kinds[k].name);
            Outcome outcome;
            kinds[k].unzip(archive, out, outcome.Callback(), nullptr, nullptr);
            // The workers must be done before the frame is stepped; a completion queued after the
            // drain would not be seen by outcome.Single().
            FinishWorkers();
            m_Frames.Step();
            const auto [success, message] = outcome.Single();
            EXPECT_FALSE(success);
            // rfind with position 0 looks only at the start, so 0 means the message begins with
            // the expected text.
            EXPECT_EQ(message.value_or("<none>").rfind(expected[k].messageStart, 0), 0u) << message.value_or("<none>");
            // No partial or temp file is left for the failing entry.
            EXPECT_EQ(Tree(out), expected[k].files);
            outs.push_back(out);
        }
        return outs;
    }
};
using ThreadUnzipperThreaded = UnzipperTest;
using MultithreadUnzipperThreaded = UnzipperTest;

// Names ending in a slash are folder entries without content. The three files hold 5 + 4 + 5 = 14
// bytes, the count the single worker reports further down.
const Entries kTree = {
    {"empty/", ""},
    {"a.txt", "alpha"},
    {"sub/b.txt", "beta"},
    {"sub/deeper/c.txt", "gamma"},
};

TEST_F(BackgroundUnzipperThreaded, CompletesExactlyOnceOnTheMainThreadAfterTheWorkersAndADrain) {
    const std::string archive = MakeArchive("tree.zip", kTree);
    ThreadUnzipper single;
    MultithreadUnzipper multi;
    for (const UnzipperKind& kind : BothUnzippers(single, multi)) {
        SCOPED_TRACE(kind.name);
        const std::string out = P(std::string("out-") + kind.name);
        Outcome outcome;
        kind.unzip(archive, out, outcome.Callback(), nullptr, nullptr);
        EXPECT_TRUE(outcome.answers.empty()) << "the starting thread does not wait";

        FinishWorkers();
        EXPECT_TRUE(outcome.answers.empty()) << "the completion waits for a drain";
        // No widgets: the completion is all that was queued.
        EXPECT_EQ(DelegateManager::PendingCount(), 1u);

        m_Frames.Step();
        EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
        EXPECT_FALSE(outcome.offMainThread);
        // Further frames would bring out a second completion if one had been queued late.
        m_Frames.Step(3);
        EXPECT_EQ(outcome.answers.size(), 1u);

        EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.txt", "empty", "sub", "sub/b.txt", "sub/deeper",
                                                       "sub/deeper/c.txt"}));
        EXPECT_EQ(ScratchFolder::Read(out + "/sub/deeper/c.txt"), "gamma");
    }
    // TotalBytes is the size of the archive file, while UnzippedBytes counts content written, so
    // the two need not meet at the end of a run.
    EXPECT_EQ(single.TotalBytes(), static_cast<int64_t>(fs::file_size(archive)));
    EXPECT_EQ(single.UnzippedBytes(), 14);
    EXPECT_EQ(multi.TotalBytes(), static_cast<int64_t>(fs::file_size(archive)));
    EXPECT_EQ(multi.UnzippedBytes(), 0) << "the multi-worker count is the extraction's own";
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(BackgroundUnzipperThreaded, AnInstanceMayGoAwayWhileItsWorkersRun) {
    const std::string archive = MakeArchive("tree.zip", kTree);
    Outcome single, multi;
    {
        // Both instances are destroyed at the end of this block, possibly before their workers
        // have finished, so a run must own whatever it still needs. The outcomes live outside
        // because the callbacks are answered later.
        ThreadUnzipper a;
        MultithreadUnzipper b;
        a.Unzip(archive, P("a"), single.Callback(), nullptr, nullptr);
        b.Unzip(archive, P("b"), multi.Callback(), nullptr, nullptr);
    }
    FinishWorkers();
    m_Frames.Step();
    EXPECT_EQ(single.Single(), (Answer{true, std::nullopt}));
    EXPECT_EQ(multi.Single(), (Answer{true, std::nullopt}));
    EXPECT_EQ(ScratchFolder::Read(P("b/sub/b.txt")), "beta");
}

TEST_F(BackgroundUnzipperThreaded, FailuresFoundBeforeAnyWorkStartsAreAnsweredAtOnce) {
    const std::string archive = MakeArchive("tree.zip", kTree);
    m_Folder.Write("empty.zip", "");
    m_Folder.Write("blocker", "a file where the destination folder should go");
    fs::create_directories(P("folder.zip"));
    ThreadUnzipper single;
    MultithreadUnzipper multi;

    struct Case {
        std::string archive;
        std::string destination;
        // After the unzipper's name.
        std::string message;
    };
    // The first three name no usable archive file, the fourth is a file of zero length, and the
    // last two have a good archive but a destination that cannot be made: blocker is a plain file,
    // so no folder can exist below it.
    const Case cases[] = {
        {"", P("out"), ".Unzip Archive File, Archive File Not Exist:"},
        {P("missing.zip"), P("out"), ".Unzip Archive File, Archive File Not Exist:" + P("missing.zip")},
        {P("folder.zip"), P("out"), ".Unzip Archive File, Archive File Not Exist:" + P("folder.zip")},
        {P("empty.zip"), P("out"), ".Unzip Stream, Input Is Null"},
        {archive, P("blocker/out"),
         ".Unzip Stream, Catch Exception:System.IO.IOException: cannot create folder " + P("blocker/out")},
        {archive, "", ".Unzip Stream, Catch Exception:System.ArgumentException: the destination folder name is empty"},
    };
    for (const UnzipperKind& kind : BothUnzippers(single, multi)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.archive + " -> " + c.destination);
            Outcome outcome;
            kind.unzip(c.archive, c.destination, outcome.Callback(), nullptr, nullptr);
            // ASSERT stops the test here, because front() on an empty vector is undefined.
            ASSERT_EQ(outcome.answers.size(), 1u) << "answered inside the call";
            const auto& [success, message] = outcome.answers.front();
            EXPECT_FALSE(success);
            EXPECT_EQ(message.value_or("<none>").rfind(kind.prefix + c.message, 0), 0u) << message.value_or("<none>");
            EXPECT_EQ(DelegateManager::PendingCount(), 0u);
            // Neither queue holds anything, so no worker could add a second answer later.
            EXPECT_EQ(System::Threading::ThreadPool::Default().PendingCount(), 0u);
            // A null callback drops the answer.
            kind.unzip(c.archive, c.destination, nullptr, nullptr, nullptr);
        }
    }
    FinishWorkers();
    EXPECT_EQ(DelegateManager::PendingCount(), 0u) << "no work was started";
    // The refused archives are noticed before their destination is created.
    EXPECT_FALSE(fs::exists(P("out")));
}

TEST_F(BackgroundUnzipperThreaded, EntriesThatWouldLandOutsideTheDestinationAreRefused) {
    // Escaping entries sit between good ones: the single worker stops at the
    // first, the shared workers refuse each and write the rest.
    const std::string archive = MakeArchive("escape.zip", {{"first.txt", "1"},
                                                           {"../evil.txt", "x"},
                                                           {"sub/../../evil2.txt", "x"},
                                                           {"sub/..", "x"},
                                                           {"last.txt", "2"}});
    ThreadUnzipper single;
    MultithreadUnzipper multi;
    multi.set_ParallelUnzipCount(1); // entries in order, so the last failure is known
    // In sub/../../evil2.txt the first .. only cancels sub and the second leaves the destination;
    // sub/.. resolves to the destination itself. The multi-worker run reports its last failure,
    // which with one worker is sub/.., while first.txt and last.txt are still written.
    ExpectEachFails(BothUnzippers(single, multi), archive, "nest/",
                    {{{"first.txt"},
                      "ThreadUnzipper.Unzip Thread, Catch Exception:System.ArgumentException: OSPath.CombineInside: "
                      "path '../evil.txt' refused"},
                     {{"first.txt", "last.txt"},
                      "MultithreadUnzipper.Unzip Decompress, Catch Exception:System.ArgumentException: zip entry "
                      "'sub/..' names the folder"}});
    // Destinations are one level below nest, so an escaped ../evil.txt would turn up in this
    // listing. The checks after it cover the level above.
    EXPECT_EQ(Tree(P("nest")), (std::vector<std::string>{"MultithreadUnzipper", "MultithreadUnzipper/first.txt",
                                                         "MultithreadUnzipper/last.txt", "ThreadUnzipper",
                                                         "ThreadUnzipper/first.txt"}))
        << "nothing was written beside the destinations";
    EXPECT_FALSE(fs::exists(P("evil.txt")));
    EXPECT_FALSE(fs::exists(P("evil2.txt")));
}

TEST_F(BackgroundUnzipperThreaded, ADamagedEntryAmongFiveStopsTheSingleWorkerAndNotTheSharedOnes) {
    const std::string damaged = RandomBytes(4096, 3);
    const Entries entries = {{"a.bin", RandomBytes(4096, 1)},
                             {"b.bin", RandomBytes(4096, 2)},
                             {"c.bin", damaged},
                             {"d.bin", RandomBytes(4096, 4)},
                             {"e.bin", RandomBytes(4096, 5)}};
    const std::string archive = MakeArchive("damaged.zip", entries);
    DamageStoredContent(archive, damaged);

    ThreadUnzipper single;
    MultithreadUnzipper multi;
    // The single worker goes through the entries in order and ends at c.bin, so d.bin and e.bin
    // are missing. The shared workers lose c.bin alone, and the run still counts as failed.
    const std::vector<FailedRun> expected = {
        {{"a.bin", "b.bin"}, "ThreadUnzipper.Unzip Thread, Catch Exception:System.IO.IOException: zip archive " +
                                 archive + ": read entry 'c.bin': "},
        {{"a.bin", "b.bin", "d.bin", "e.bin"},
         "MultithreadUnzipper.Unzip Decompress, Catch Exception:System.IO.IOException: zip archive " + archive +
             ": read entry 'c.bin': "},
    };
    const std::vector<std::string> outs = ExpectEachFails(BothUnzippers(single, multi), archive, "out-", expected);
    for (size_t k = 0; k < outs.size(); ++k) {
        for (const std::string& name : expected[k].files) {
            // The result of find_if is used unchecked, which holds because the names in expected
            // all come from entries; a name added to one list must be in the other.
            const auto& content = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
                                      return e.first == name;
                                  })->second;
            EXPECT_EQ(ScratchFolder::Read(outs[k] + "/" + name), content) << outs[k] << "/" << name;
        }
    }
}

TEST_F(ThreadUnzipperThreaded, AnArchiveTheReaderCannotOpenFailsOnTheWorker) {
    m_Folder.Write("not-a-zip.zip", "plain text, no zip here");
    ThreadUnzipper single;
    Outcome outcome;
    single.Unzip(P("not-a-zip.zip"), P("out"), outcome.Callback(), nullptr, nullptr);
    // The single unzipper opens the archive on its worker, so the call returns with no answer yet.
    EXPECT_TRUE(outcome.answers.empty());
    FinishWorkers();
    m_Frames.Step();
    const auto [success, message] = outcome.Single();
    EXPECT_FALSE(success);
    EXPECT_EQ(message.value_or("").rfind("ThreadUnzipper.Unzip Thread, Catch Exception:System.IO.IOException: cannot "
                                         "open zip archive " + P("not-a-zip.zip"),
                                         0),
              0u)
        << message.value_or("<none>");
    // The destination was created before the archive was opened, so it stays behind after the
    // failure.
    EXPECT_TRUE(fs::is_directory(P("out")));
}

TEST_F(MultithreadUnzipperThreaded, AnArchiveTheReaderCannotOpenIsAnsweredAtOnce) {
    m_Folder.Write("not-a-zip.zip", "plain text, no zip here");
    MultithreadUnzipper multi;
    Outcome outcome;
    multi.Unzip(P("not-a-zip.zip"), P("out"), outcome.Callback(), nullptr, nullptr);
    // Here the archive is opened inside the Unzip call, so the answer is there without
    // FinishWorkers or a frame.
    const auto [success, message] = outcome.Single();
    EXPECT_FALSE(success);
    EXPECT_EQ(message.value_or("").rfind("MultithreadUnzipper.Unzip Stream, Catch Exception:System.IO.IOException: "
                                         "cannot open zip archive " + P("not-a-zip.zip"),
                                         0),
              0u)
        << message.value_or("<none>");
    EXPECT_EQ(DelegateManager::PendingCount(), 0u);
}

TEST_F(MultithreadUnzipperThreaded, WorkerCountsFollowTheAskedCountTheEntriesAndTheCap) {
    struct Case {
        int asked;
        int files;
        int workers;
    } cases[] = {
        {0, 5, 1}, {-3, 5, 1}, {1, 5, 1}, {3, 5, 3}, {10, 2, 2}, {10, 100, 4}, {4, 0, 0},
    };
    // The count is the asked number raised to at least 1, then limited by the number of files and
    // by 4: 10 asked with 2 files gives 2, 10 with 100 files gives 4, and 4 with no files gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE("asked " + std::to_string(c.asked) + ", files " + std::to_string(c.files));
        EXPECT_EQ(MultithreadUnzipper::WorkerCount(c.asked, c.files), c.workers);

        Entries entries;
        for (int i = 0; i < c.files; ++i) entries.emplace_back("f/" + std::to_string(i) + ".txt", std::to_string(i));
        const std::string tag = std::to_string(c.asked) + "-" + std::to_string(c.files);
        const std::string archive = MakeArchive("count-" + tag + ".zip", entries);
        MultithreadUnzipper multi;
        multi.set_ParallelUnzipCount(c.asked);
        Outcome outcome;
        multi.Unzip(archive, P("out-" + tag), outcome.Callback(), nullptr, nullptr);
        EXPECT_EQ(multi.StartedWorkerCount(), c.workers);
        FinishWorkers();
        m_Frames.Step();
        // With no files no worker starts, yet the run still has to complete with success.
        EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
        EXPECT_EQ(Tree(P("out-" + tag)).size(), static_cast<size_t>(c.files == 0 ? 0 : c.files + 1));
        // The non-empty cases have at least 2 files, so f/1.txt exists.
        if (c.files > 0) {
            EXPECT_EQ(ScratchFolder::Read(P("out-" + tag + "/f/1.txt")), "1");
        }
    }
}

// Progress through real widgets: values as the bar reports them, the label's last text.
class UnzipProgressThreaded : public UnzipperTest {
protected:
    void SetUp() override {
        bar = KilnEngine::SceneObject::Create("Bar")->AddComponent<KilnEngine::UI::Slider>();
        label = KilnEngine::SceneObject::Create("Label")->AddComponent<KilnEngine::UI::Text>();
        bar->onValueChanged().AddListener([this](float value) { values.push_back(value); });
    }

    KilnEngine::Ref<KilnEngine::UI::Slider> bar;
    KilnEngine::Ref<KilnEngine::UI::Text> label;
    std::vector<float> values;
};

TEST_F(UnzipProgressThreaded, TheSingleWorkerPostsOncePerFileWithWrittenOverArchiveBytes) {
    const Entries entries = {{"dir/", ""}, {"a.bin", RandomBytes(1000, 7)}, {"b.bin", RandomBytes(2000, 8)},
                             {"c.bin", RandomBytes(500, 9)}};
    const std::string archive = MakeArchive("files.zip", entries);
    const double total = static_cast<double>(fs::file_size(archive));
    ThreadUnzipper single;
    Outcome outcome;
    single.Unzip(archive, P("out"), outcome.Callback(), bar, label);
    EXPECT_EQ(single.ProgressBar(), bar);
    EXPECT_EQ(single.ProgressText(), label);
    FinishWorkers();
    // Counted before the frame is stepped, since the drain empties the queue. The folder entry
    // dir/ posts nothing, so four entries give three updates.
    EXPECT_EQ(DelegateManager::PendingCount(), 3u + 1u) << "one update per file, then the completion";
    m_Frames.Step();

    EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
    // The sums run 1000, 3000, 3500. The division is done in double and then narrowed to float,
    // which the exact comparison with the bar's values depends on.
    EXPECT_EQ(values, (std::vector<float>{static_cast<float>(1000 / total), static_cast<float>(3000 / total),
                                          static_cast<float>(3500 / total)}));
    EXPECT_EQ(label->text(), Zipping::UnzipProgress::PercentText(3500 / total, "0.0"));
    // Random content does not shrink and the archive adds headers, so the written bytes stay below
    // the archive's size even when the run is complete.
    EXPECT_LT(3500 / total, 1.0);
    // The widgets belong to the running extraction only.
    EXPECT_EQ(single.ProgressBar(), nullptr);
    EXPECT_EQ(single.ProgressText(), nullptr);
}

TEST_F(UnzipProgressThreaded, SharedWorkersPostOncePerChunkAndTheFractionStopsAtOne) {
    // 300000 compressible bytes: three chunks, far more than the archive's length.
    const std::string archive = MakeArchive("big.zip", {{"big.txt", std::string(300000, 'a')}});
    MultithreadUnzipper multi;
    multi.set_PercentFormat("0");
    Outcome outcome;
    multi.Unzip(archive, P("out"), outcome.Callback(), nullptr, label);
    FinishWorkers();
    EXPECT_EQ(DelegateManager::PendingCount(), 3u + 1u) << "one update per chunk, then the completion";
    m_Frames.Step();
    EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
    // 300000 written bytes against a much smaller archive would give a fraction far above 1; it is
    // held at 1, and the format "0" prints no decimals.
    EXPECT_EQ(label->text(), "100%");
    EXPECT_TRUE(values.empty()) << "no bar was given";
    EXPECT_EQ(fs::file_size(P("out/big.txt")), 300000u);

    // With a bar too, the bar stops at 1.
    MultithreadUnzipper withBar;
    // A null callback drops the answer but not the progress updates.
    withBar.Unzip(archive, P("out2"), nullptr, bar, nullptr);
    FinishWorkers();
    m_Frames.Step();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_EQ(bar->value(), 1.0f);

    // Four workers posting side by side: still one update per chunk.
    Entries many;
    for (int i = 0; i < 8; ++i) many.emplace_back("m/" + std::to_string(i) + ".txt", std::string(200000, 'a' + i));
    const std::string manyArchive = MakeArchive("many.zip", many);
    MultithreadUnzipper shared;
    Outcome sharedOutcome;
    shared.Unzip(manyArchive, P("out3"), sharedOutcome.Callback(), bar, label);
    EXPECT_EQ(shared.StartedWorkerCount(), MultithreadUnzipper::MAX_THREAD_COUNT);
    FinishWorkers();
    // 200000 bytes take two chunks, so 8 files post 16 updates and the completion makes 17.
    EXPECT_EQ(DelegateManager::PendingCount(), 8u * 2u + 1u);
    m_Frames.Step();
    EXPECT_EQ(sharedOutcome.Single(), (Answer{true, std::nullopt}));
    // The default format keeps one decimal, unlike the "0" set on the first unzipper.
    EXPECT_EQ(label->text(), "100.0%");
}

TEST_F(UnzipProgressThreaded, AWidgetDestroyedMidRunIsSkipped) {
    const std::string archive = MakeArchive("files.zip", {{"a.bin", RandomBytes(1000, 7)}});
    ThreadUnzipper single;
    Outcome outcome;
    single.Unzip(archive, P("out"), outcome.Callback(), bar, label);
    // The worker may post its update before or after this frame; either way the bar gets one value
    // and the completion arrives.
    KilnEngine::Object::Destroy(label->gameObject());
    m_Frames.Step(); // the destroy lands at the end of a frame
    FinishWorkers();
    m_Frames.Step();
    EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
    EXPECT_EQ(values.size(), 1u);
}

} // namespace
