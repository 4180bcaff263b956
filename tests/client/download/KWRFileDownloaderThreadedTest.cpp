// The package downloader against a real loopback server: joins, the queue of
// five, HEAD and ranges, 404s, tries, the storage check, servers that ignore
// ranges, and the stall time-out.

#include "DownloadTestSupport.h"

#include "client/download/KWRFileDownloader.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>

namespace DownloadTests {
namespace {

namespace fs = std::filesystem;
using Networking::KWRFileDownloader;

// Stands in for the device's storage query: it answers with a flag the test sets and keeps the
// sizes asked for, so a test can tell a check that passed from one that was never made.
class StorageFacades : public Foundation::Seams::NeutralSdkFacades {
public:
    bool IsStorageEnough(int sizeMiB) override {
        asked.push_back(sizeMiB);
        return enough;
    }
    // Starts as false, so a storage check stops the download unless the test says otherwise.
    bool enough = false;
    std::vector<int> asked;
};

// Keeps each alert instead of showing it. The test presses a button by calling the stored action,
// at the moment it chooses.
class AlertRecorder : public Networking::IDownloadAlert {
public:
    struct Shown {
        std::string title, message, positive, negative;
        System::Action<> positiveCall, negativeCall;
    };
    void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                   System::Action<> positiveCall, const std::string& negativeBtnName,
                   System::Action<> negativeCall) override {
        // Shown groups the four strings before the two actions, while the parameters pair each
        // button name with its action, so the order here differs from the signature on purpose.
        shown.push_back({title, message, positiveBtnName, negativeBtnName, positiveCall, negativeCall});
    }
    std::vector<Shown> shown;
};

// Holds answers until opened, so tests can see what runs and what waits.
class Gate {
public:
    // Opening is for good: the flag is never set back, so a Pass that comes later returns at once.
    void Open() {
        {
            // The flag changes under the lock so that a waiter between testing it and going to
            // sleep can't miss the notification.
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Open = true;
        }
        m_Changed.notify_all();
    }
    // Called on the server's threads. It returns after 20 seconds even if the gate stayed shut,
    // and the answer then goes out anyway, so a forgotten Open slows a test down but doesn't hang
    // it.
    void Pass() {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_Open; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

// Drives the package downloader through EnqueueTask and records what its callbacks report. Tests
// hold answers back with the gate to look at the queue while transfers are running, then open it
// and step frames until the expected number of results is in.
class KWRFileDownloaderThreaded : public DownloadFixture {
protected:
    // For tests where the number of tries isn't the point; those that count tries or need the last
    // one pass their own number.
    static constexpr int kTries = 10;

    KWRFileDownloaderThreaded() {
        StartServer();
        downloader = ManagerBuilder::Get<KWRFileDownloader>();
    }
    // A test that leaves early through an ASSERT may have answers still held. Opening the gate
    // lets them go on instead of running out their 20 seconds.
    ~KWRFileDownloaderThreaded() override { gate.Open(); }

    // The label tells apart requests that share a URL or a path, which the callback's own
    // arguments could not.
    KWRFileDownloader::ResultCallback Result(const std::string& label) {
        return [this, label](std::string url, bool ok) { results.push_back({label, url, ok}); };
    }
    // Keeps the bytes present and the total as a pair; the URL and the last number are dropped.
    KWRFileDownloader::ProgressCallback Progress() {
        return [this](std::string, int32_t present, int32_t total, int32_t) { reports.push_back({present, total}); };
    }

    // Only GET is routed here. A HEAD for the same path still goes to the fallback and is answered
    // without waiting.
    void GateGets(const std::string& path) {
        server.Route("GET", path, [this](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& res) {
            gate.Pass();
            files.Serve(request, res);
        });
    }

    // The path is compared without its query, so requests for app.apk?time=1 and app.apk?time=2
    // count as the same file. A request is counted on arrival, even while its answer is held at
    // the gate.
    size_t Count(const std::string& method, const std::string& path) const {
        size_t count = 0;
        for (const auto& request : server.Requests())
            if (request.method == method && request.path == path) ++count;
        return count;
    }

    // Returns as soon as enough results are in, so it can't rule out extra ones. Tests that need
    // an exact number step a few more frames and compare the size.
    bool WaitForResults(size_t count) {
        return StepUntil([&] { return results.size() >= count; });
    }

    struct Outcome {
        std::string label;
        std::string url;
        bool ok;
    };

    Gate gate;
    KilnEngine::Ref<KWRFileDownloader> downloader;
    std::vector<Outcome> results;
    std::vector<std::pair<int32_t, int32_t>> reports;
};

// The two URLs differ only in their query and the save path is the same. The gate keeps the first
// transfer running while the second request arrives, so it has something to join: one GET, two
// callbacks, in the order of the requests.
TEST_F(KWRFileDownloaderThreaded, ASecondRequestForARunningFileJoinsIt) {
    const std::string content = MakeContent(20000, 21);
    files.Put("/pkg/app.apk", content);
    GateGets("/pkg/app.apk");
    const std::string path = folder.File("app.apk");
    downloader->EnqueueTask(server.Url("/pkg/app.apk?time=1"), path, Result("first"), nullptr, kTries, true, false, 0);
    downloader->EnqueueTask(server.Url("/pkg/app.apk?time=2"), path, Result("second"), nullptr, kTries, true, false, 0);
    EXPECT_EQ(downloader->DownloadingCount(), 1u);
    EXPECT_EQ(downloader->CurrentTaskCount(), 1);
    gate.Open();
    ASSERT_TRUE(WaitForResults(2));
    frames.Step(5);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].label, "first");
    EXPECT_EQ(results[1].label, "second");
    EXPECT_TRUE(results[0].ok && results[1].ok);
    EXPECT_EQ(Count("GET", "/pkg/app.apk"), 1u);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
    // The body is collected in path + ".temp" and moved to its final name at the end, so nothing
    // may be left under the temporary name.
    EXPECT_FALSE(fs::exists(path + ".temp"));
    EXPECT_EQ(downloader->CurrentTaskCount(), 0);
    EXPECT_EQ(downloader->DownloadingCount(), 0u);
}

TEST_F(KWRFileDownloaderThreaded, FiveRunAtOnceAndTheSixthWaitsForAFreeSlot) {
    for (int i = 0; i < 6; ++i) {
        files.Put("/pkg/" + std::to_string(i), MakeContent(1000 + i, 30 + i));
        GateGets("/pkg/" + std::to_string(i));
    }
    // Tasks 0 to 4 take the five slots within these calls; task 5 finds none free and waits.
    for (int i = 0; i < 6; ++i)
        downloader->EnqueueTask(server.Url("/pkg/" + std::to_string(i)), folder.File("q" + std::to_string(i)),
                                Result(std::to_string(i)), nullptr, kTries, false, false, 0);
    EXPECT_EQ(downloader->CurrentTaskCount(), 5);
    EXPECT_EQ(downloader->WaitingCount(), 1u);
    // Without waiting for the five GETs to arrive, the zero for /pkg/5 below would say nothing, as
    // no request might have gone out yet.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() >= 5; }));
    frames.Step(10);
    EXPECT_EQ(Count("GET", "/pkg/5"), 0u);
    gate.Open();
    ASSERT_TRUE(WaitForResults(6));
    for (const auto& outcome : results) EXPECT_TRUE(outcome.ok) << outcome.label;
    EXPECT_EQ(downloader->CurrentTaskCount(), 0);
    EXPECT_EQ(downloader->WaitingCount(), 0u);
    // All six tasks existed before one could finish, so none could be reused and six end up in the
    // free list.
    EXPECT_EQ(downloader->FreeCount(), 6u);
}

TEST_F(KWRFileDownloaderThreaded, DontWaitStartsBeyondTheLimit) {
    for (int i = 0; i < 6; ++i) {
        files.Put("/pkg/" + std::to_string(i), MakeContent(1000, 40 + i));
        GateGets("/pkg/" + std::to_string(i));
    }
    // The same six requests as in the test above, but with the second to last argument true: the
    // sixth starts at once instead of waiting.
    for (int i = 0; i < 6; ++i)
        downloader->EnqueueTask(server.Url("/pkg/" + std::to_string(i)), folder.File("d" + std::to_string(i)),
                                Result(std::to_string(i)), nullptr, kTries, false, true, 0);
    EXPECT_EQ(downloader->CurrentTaskCount(), 6);
    EXPECT_EQ(downloader->WaitingCount(), 0u);
    gate.Open();
    ASSERT_TRUE(WaitForResults(6));
}

TEST_F(KWRFileDownloaderThreaded, ARequestForAWaitingTaskReplacesItsCallbacksAndKeepsItsPlace) {
    // A gate for r0 alone, so that exactly one slot can be freed while r1 to r4 stay held.
    Gate first;
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "a", "b"})
        files.Put(std::string("/pkg/") + name, MakeContent(500, 50));
    server.Route("GET", "/pkg/r0", [&](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& res) {
        first.Pass();
        files.Serve(request, res);
    });
    for (const char* name : {"r1", "r2", "r3", "r4", "a", "b"}) GateGets(std::string("/pkg/") + name);
    // r0 to r4 fill the five slots, so a and b wait in that order.
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "a", "b"})
        downloader->EnqueueTask(server.Url(std::string("/pkg/") + name), folder.File(name), Result(name), nullptr,
                                kTries, false, false, 0);
    // Matches the waiting "a" despite the new query. The count stays at 2, so the request was
    // merged into the waiting task and not added behind b.
    downloader->EnqueueTask(server.Url("/pkg/a?time=9"), folder.File("a"), Result("a-again"), nullptr, kTries, false,
                            false, 0);
    EXPECT_EQ(downloader->WaitingCount(), 2u);

    // The first free slot goes to "a": its place was kept.
    first.Open();
    ASSERT_TRUE(StepUntil([&] { return Count("GET", "/pkg/a") == 1; }));
    EXPECT_EQ(downloader->WaitingCount(), 1u);
    EXPECT_EQ(Count("GET", "/pkg/b"), 0u);
    gate.Open();
    // Eight requests were made but seven results are due: the callback labelled "a" was replaced
    // and must not be called.
    ASSERT_TRUE(WaitForResults(7));
    frames.Step(5);
    std::vector<std::string> labels;
    for (const auto& outcome : results) labels.push_back(outcome.label);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "a"), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "a-again"), 1);
    EXPECT_EQ(labels.size(), 7u);
}

TEST_F(KWRFileDownloaderThreaded, ResumesWithARangeFromThePartialLength) {
    const std::string content = MakeContent(5000, 22);
    files.Put("/pkg/r.apk", content);
    const std::string path = folder.File("r.apk");
    // The partial file has to be a true beginning of the content, because the rest is appended to
    // it unseen.
    folder.Write("r.apk.temp", content.substr(0, 1000));
    downloader->EnqueueTask(server.Url("/pkg/r.apk"), path, Result("r"), Progress(), kTries, true, false, 0);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
    EXPECT_EQ(Count("HEAD", "/pkg/r.apk"), 1u);
    ASSERT_EQ(Count("GET", "/pkg/r.apk"), 1u);
    // The start is the 1000 bytes already on disk, the end the full length. Offsets count from 0,
    // so the last byte is 4999; HTTP reads an end past it as "up to the last byte", and 4000 bytes
    // come back.
    EXPECT_EQ(server.LastRequest().Header("Range"), "bytes=1000-5000");
    for (const auto& [present, total] : reports) {
        // Bytes from the earlier attempt count as present, so progress starts at 1000 and not at
        // 0, and the total is the whole file rather than the remaining 4000.
        EXPECT_GE(present, 1000);
        EXPECT_EQ(total, 5000);
    }
}

// A HEAD is worth its round trip when progress needs a total or a partial file is to be resumed. A
// range needs both the partial file and resuming switched on.
TEST_F(KWRFileDownloaderThreaded, HeadAndRangeAreAskedForOnlyWhenNeeded) {
    const std::string content = MakeContent(3000, 23);
    files.Put("/pkg/n.apk", content);
    struct Case {
        const char* name;
        bool partial;
        bool resume;
        bool withProgress;
        size_t heads;
        bool ranged;
    };
    const Case cases[] = {
        {"no progress, no partial file: no HEAD, no range", false, true, false, 0, false},
        {"resuming off: the old partial file is deleted, no range", true, false, false, 0, false},
        {"progress without a partial file: HEAD, no range", false, true, true, 1, false},
        {"resuming with a partial file: HEAD and range", true, true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        const std::string path = folder.File("n.apk");
        // The cases share one save path, so the result of the previous case must go first.
        // Removing a file that isn't there is not an error.
        fs::remove(path);
        if (c.partial) folder.Write("n.apk.temp", c.resume ? content.substr(0, 700) : std::string("stale junk"));
        // The server's request list grows over all cases, so each case compares against the count
        // from before it.
        const size_t headsBefore = Count("HEAD", "/pkg/n.apk");
        downloader->EnqueueTask(server.Url("/pkg/n.apk"), path, Result("n"), c.withProgress ? Progress() : nullptr,
                                kTries, c.resume, false, 0);
        ASSERT_TRUE(WaitForResults(1));
        EXPECT_TRUE(results[0].ok);
        EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
        EXPECT_EQ(Count("HEAD", "/pkg/n.apk") - headsBefore, c.heads);
        EXPECT_EQ(server.LastRequest().method, "GET");
        EXPECT_EQ(server.LastRequest().HasHeader("Range"), c.ranged);
    }
}

// The HEAD announces 3000 bytes and the partial file has 3000, so nothing is left to fetch. It is
// moved over the old package, which must not block the move.
TEST_F(KWRFileDownloaderThreaded, ACompletePartialFileIsMovedWithoutAGet) {
    const std::string content = MakeContent(3000, 28);
    files.Put("/pkg/c.apk", content);
    const std::string path = folder.File("c.apk");
    folder.Write("c.apk", "old package");
    folder.Write("c.apk.temp", content);
    downloader->EnqueueTask(server.Url("/pkg/c.apk"), path, Result("c"), nullptr, kTries, true, false, 0);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
    EXPECT_EQ(Count("HEAD", "/pkg/c.apk"), 1u);
    EXPECT_EQ(Count("GET", "/pkg/c.apk"), 0u);
}

// Resuming needs an announced length that is larger than the partial file. With no length, or with
// 3004 bytes on disk against 3000 announced, the partial file is dropped and the GET asks for the
// whole body.
TEST_F(KWRFileDownloaderThreaded, APartialFileTheHeadCanNotVouchForStartsOver) {
    const std::string content = MakeContent(3000, 29);
    files.Put("/pkg/v.apk", content);
    const std::string path = folder.File("v.apk");
    struct Case {
        const char* name;
        bool announceLength;
        std::string partial;
    };
    const Case cases[] = {
        {"no length announced", false, content.substr(0, 1000)},
        {"longer than the announced length", true, content + "more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // Copied so that the handler, which runs on a server thread, holds its own flag and no
        // reference to the loop's case.
        const bool announce = c.announceLength;
        server.Route("HEAD", "/pkg/v.apk", [this, announce](const KilnTests::HttpRequest& request,
                                                            KilnTests::HttpResponse& res) {
            files.Serve(request, res);
            if (!announce) res.chunked = true; // no Content-Length
        });
        folder.Write("v.apk.temp", c.partial);
        downloader->EnqueueTask(server.Url("/pkg/v.apk"), path, Result("v"), nullptr, kTries, true, false, 0);
        ASSERT_TRUE(WaitForResults(1));
        EXPECT_TRUE(results[0].ok);
        EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
        EXPECT_EQ(server.LastRequest().method, "GET");
        EXPECT_FALSE(server.LastRequest().HasHeader("Range"));
    }
}

TEST_F(KWRFileDownloaderThreaded, AHeadWithoutLengthSkipsTheStorageCheckAndTheProgress) {
    const std::string content = MakeContent(4000, 24);
    files.Put("/pkg/nl.apk", content);
    server.Route("HEAD", "/pkg/nl.apk", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.chunked = true; // no Content-Length
    });
    // Switches the storage check on, with a facade that would refuse. The download can succeed
    // only because the check is skipped when no size is known.
    AppConst::RemoteConf()->sdk_mode = true;
    auto facades = std::make_shared<StorageFacades>();
    Foundation::Seams::SdkFacades::Set(facades);
    downloader->EnqueueTask(server.Url("/pkg/nl.apk"), folder.File("nl.apk"), Result("nl"), Progress(), kTries, true,
                            false, 0);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_TRUE(results[0].ok);
    EXPECT_TRUE(facades->asked.empty());
    EXPECT_TRUE(reports.empty());
}

// The partial file forces a HEAD in the first half, and its 404 ends the task despite ten tries
// and removes the partial file. The second half has neither a partial file nor progress, so it
// goes straight to GET, where each 404 costs one of the three tries.
TEST_F(KWRFileDownloaderThreaded, NotFoundOnHeadFailsAtOnceAndOnGetUsesTries) {
    const std::string headPath = folder.File("h.apk");
    folder.Write("h.apk.temp", "partial");
    downloader->EnqueueTask(server.Url("/pkg/missing-head"), headPath, Result("head"), nullptr, kTries, true, false, 0);
    ASSERT_TRUE(WaitForResults(1));
    frames.Step(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_FALSE(fs::exists(headPath + ".temp"));
    EXPECT_EQ(Count("HEAD", "/pkg/missing-head"), 1u);
    EXPECT_EQ(Count("GET", "/pkg/missing-head"), 0u);

    results.clear();
    downloader->EnqueueTask(server.Url("/pkg/missing-get"), folder.File("g.apk"), Result("get"), nullptr, 3, true,
                            false, 0);
    ASSERT_TRUE(WaitForResults(1));
    frames.Step(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(Count("GET", "/pkg/missing-get"), 3u);
    EXPECT_EQ(downloader->CurrentTaskCount(), 0);
}

TEST_F(KWRFileDownloaderThreaded, TooLittleStorageAsksAndCancelOrRetryDecides) {
    // One byte more than 3 MiB. The size is rounded up to whole MiB, so the check asks for 4;
    // rounding down would ask for 3 and come out one byte short.
    const std::string content = MakeContent(3 * 1024 * 1024 + 1, 25);
    files.Put("/pkg/big.apk", content);
    AppConst::RemoteConf()->sdk_mode = true;
    auto facades = std::make_shared<StorageFacades>();
    Foundation::Seams::SdkFacades::Set(facades);
    auto alert = std::make_shared<AlertRecorder>();
    Networking::DownloadAlert::Set(alert);

    const std::string path = folder.File("big.apk");
    // The progress callback is what brings about a HEAD here, as there is no partial file, and the
    // HEAD supplies the size for the check.
    downloader->EnqueueTask(server.Url("/pkg/big.apk"), path, Result("cancelled"), Progress(), kTries, true, false, 0);
    ASSERT_TRUE(StepUntil([&] { return !alert->shown.empty(); }));
    ASSERT_EQ(facades->asked, std::vector<int>{4});
    // This reference holds only until the next alert is recorded, as push_back may move the
    // elements. The second alert is therefore read through alert->shown.
    const auto& shown = alert->shown[0];
    EXPECT_EQ(shown.title, BootDbc::GetUILang("hint"));
    EXPECT_EQ(shown.message, BootDbc::GetUILang("storage_not_enough"));
    EXPECT_EQ(shown.positive, BootDbc::GetUILang("retry"));
    EXPECT_EQ(shown.negative, BootDbc::GetUILang("cancel"));
    // Waiting for the choice holds no running slot and uses no try.
    EXPECT_EQ(downloader->CurrentTaskCount(), 0);
    EXPECT_TRUE(results.empty());
    // Pressed twice: the first press reports the failure before it returns, the second must do
    // nothing.
    shown.negativeCall();
    shown.negativeCall();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(Count("GET", "/pkg/big.apk"), 0u);

    results.clear();
    downloader->EnqueueTask(server.Url("/pkg/big.apk"), path, Result("retried"), Progress(), kTries, true, false, 0);
    ASSERT_TRUE(StepUntil([&] { return alert->shown.size() == 2; }));
    // Set before the button is pressed, because a retry asks for storage again. That makes three
    // questions: the cancelled request, this one, and its retry.
    facades->enough = true;
    alert->shown[1].positiveCall();
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(facades->asked.size(), 3u);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
}

// The fixture's reset leaves no alert installed, so there is no one to ask. The task must then
// fail and log it, not wait for a choice that can't come.
TEST_F(KWRFileDownloaderThreaded, WithoutAnAlertBoxTheStorageCheckFailsTheDownload) {
    files.Put("/pkg/s.apk", MakeContent(2000, 26));
    AppConst::RemoteConf()->sdk_mode = true;
    Foundation::Seams::SdkFacades::Set(std::make_shared<StorageFacades>());
    downloader->EnqueueTask(server.Url("/pkg/s.apk"), folder.File("s.apk"), Result("s"), Progress(), kTries, true,
                            false, 0);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_FALSE(results[0].ok);
    EXPECT_TRUE(capture.Contains("no alert box installed"));
}

// The server answers the range request with all 6000 bytes. Appending them to the 2500 on disk
// would give 8500, so the partial file is restarted with this same answer, without a second GET.
TEST_F(KWRFileDownloaderThreaded, AServerIgnoringTheRangeRestartsThePartialFile) {
    const std::string content = MakeContent(6000, 27);
    files.Put("/pkg/ir.apk", content);
    files.SetMode(FileTable::Mode::IgnoreRanges);
    const std::string path = folder.File("ir.apk");
    folder.Write("ir.apk.temp", content.substr(0, 2500));
    downloader->EnqueueTask(server.Url("/pkg/ir.apk"), path, Result("ir"), nullptr, kTries, true, false, 0);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(path), content);
    EXPECT_EQ(Count("GET", "/pkg/ir.apk"), 1u);
}

// The last try here, so the outcome shows the abort (retries are the 404 test's).
TEST_F(KWRFileDownloaderThreaded, AStalledTransferIsAbortedAsAFailedTry) {
    server.Route("GET", "/pkg/stall.apk", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        // 200 chunks of 100 bytes with two minutes between them, so the transfer starts and then
        // goes quiet for far longer than the test runs.
        res.SetContent(std::string(20000, 's'), "application/octet-stream");
        res.chunked = true;
        res.chunkSize = 100;
        res.chunkDelayMs = 120000;
    });
    downloader->EnqueueTask(server.Url("/pkg/stall.apk"), folder.File("stall.apk"), Result("stall"), nullptr, 1, false,
                            false, 0);
    ASSERT_TRUE(StepUntil([&] { return Count("GET", "/pkg/stall.apk") == 1; }));
    // Raised only once the GET has arrived. Each frame now counts for 5 seconds instead of 0.02,
    // so the stall time-out passes on the fake clock within a few frames.
    frames.set_deltaTime(5.0f);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForResults(1));
    // Real time stays far below the two-minute chunk delay, so the end came from the time-out and
    // not from more data.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(Count("GET", "/pkg/stall.apk"), 1u);
    EXPECT_GE(frames.clock().MonotonicSeconds(), KWRFileDownloader::kStallTimeoutSeconds);
    EXPECT_EQ(downloader->CurrentTaskCount(), 0);
}

TEST_F(KWRFileDownloaderThreaded, RequestsThatCanNotBeSafeAreRefusedAtOnce) {
    // In turn: a scheme other than HTTP, no URL, no save path, a save path that climbs with "..",
    // and a URL with a raw space.
    const std::string cases[][2] = {
        {"file:///etc/passwd", folder.File("x")},
        {"", folder.File("x")},
        {server.Url("/pkg/x"), ""},
        {server.Url("/pkg/x"), folder.File("../x")},
        {server.Url("/pkg/x y"), folder.File("x")},
    };
    for (const auto& c : cases) {
        results.clear();
        downloader->EnqueueTask(c[0], c[1], Result("refused"), nullptr, kTries, true, false, 0);
        // No frame is stepped, so the refusal has to call back from within EnqueueTask. No task
        // may be left behind and no request sent.
        ASSERT_EQ(results.size(), 1u) << c[0] << " -> " << c[1];
        EXPECT_FALSE(results[0].ok);
    }
    EXPECT_EQ(downloader->CurrentTaskCount(), 0);
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Needs no fixture, as the tasks are built by hand. Both URLs are cut at the "?" and the rest must
// match in full: letter case counts, and a mere common beginning, such as /p and /p.apk, isn't
// enough.
TEST(KWRFileDownloaderTask, SameUrlComparesUpToTheQuery) {
    struct Case {
        const char* mine;
        const char* other;
        bool same;
    };
    const Case cases[] = {
        {"http://a/p.apk?time=1", "http://a/p.apk?time=2", true},
        {"http://a/p.apk", "http://a/p.apk?time=2", true},
        {"http://a/p.apk?time=1", "http://a/p.apk", true},
        {"http://a/p.apk", "http://a/p.apk", true},
        {"http://a/p.apk", "http://a/q.apk", false},
        {"http://a/P.apk?x", "http://a/p.apk?x", false},
        {"http://a/p", "http://a/p.apk?x", false},
    };
    for (const Case& c : cases) {
        KWRFileDownloader::DownloadTask task;
        task.url = c.mine;
        EXPECT_EQ(task.IsSameUrl(c.other), c.same) << c.mine << " vs " << c.other;
    }
    // Free clears the URL, path, callback, tries and resume flag but leaves the time-out at 7, so
    // a task that is used again keeps the old value until a new one is written.
    KWRFileDownloader::DownloadTask task;
    task.url = "u";
    task.savePath = "p";
    task.timeout = 7;
    task.tryTimes = 3;
    task.continueAtStopPoint = true;
    task.callback = [](std::string, bool) {};
    task.Free();
    EXPECT_TRUE(task.url.empty() && task.savePath.empty() && task.callback.IsNull() && task.tryTimes == 0 &&
                !task.continueAtStopPoint);
    EXPECT_EQ(task.timeout, 7);
}

} // namespace
} // namespace DownloadTests
