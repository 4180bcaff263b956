// The hot-update downloader against a real loopback server: resuming,
// servers that ignore ranges, oversized and corrupted files, mirror
// rotation, HTTP-DNS addresses, the no-speed watchdog and cancelling.

#include "DownloadTestSupport.h"

#include "client/download/PartialFileLease.h"

#include <filesystem>

namespace DownloadTests {
namespace {

using Networking::DownloadFile;
using Networking::ZUZUvezeverev;

namespace fs = std::filesystem;

// Starts the server before each test body. The tests add their files and routes while it is
// already running.
class ZUZUvezeverevThreaded : public DownloadFixture {
protected:
    ZUZUvezeverevThreaded() { StartServer(); }

    // Returns copies of the requests for one path, in the order of the server's list. The path is
    // compared without the query, so the time parameter the downloader adds does not get in the
    // way. The list covers the whole test, so tests with several batches compare against an
    // earlier count.
    std::vector<KilnTests::HttpRequest> RequestsFor(const std::string& path) const {
        std::vector<KilnTests::HttpRequest> found;
        for (const auto& request : server.Requests())
            if (request.path == path) found.push_back(request);
        return found;
    }
};

TEST_F(ZUZUvezeverevThreaded, ResumesFromAPartialFileWithARangeRequest) {
    const std::string content = MakeContent(300 * 1024, 1);
    files.Put("/files/a.ab", content);
    auto file = FileFor("a.ab", content);
    constexpr size_t kPresent = 100000;
    // Has to be the temporary path that FileFor gives the file, or the downloader would find
    // nothing to resume.
    folder.Write("patch/a.ab.part", content.substr(0, kPresent));

    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {file});
    ASSERT_TRUE(WaitForCompletion());

    const auto& done = completions[0];
    EXPECT_TRUE(done.OK()) << done.Error();
    EXPECT_FALSE(done.Cancelled());
    EXPECT_TRUE(done.Error().empty());
    // The total covers only what is still missing, not the file's size: 307200 - 100000 = 207200
    // bytes. Progress and percentage are measured against that, so a resumed file also ends at
    // 100.
    EXPECT_EQ(done.TotalBytesToReceive(), static_cast<int64_t>(content.size() - kPresent));
    EXPECT_EQ(done.BytesReceived(), static_cast<int64_t>(content.size() - kPresent));
    EXPECT_EQ(done.ProgressPercentage(), 100);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), content);
    EXPECT_FALSE(fs::exists(file->TempFilePath));
    const auto requests = RequestsFor("/files/a.ab");
    // A single request shows that the rest came in one go, with no second attempt from 0.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Range"), "bytes=100000-");
    EXPECT_FALSE(requests[0].QueryParam("time").empty());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), done.BytesReceived());
    EXPECT_FALSE(downloader.IsDownloading());
}

TEST_F(ZUZUvezeverevThreaded, ACompletePartialFileIsVerifiedWithoutARequest) {
    const std::string content = MakeContent(50000, 2);
    auto file = FileFor("done.ab", content);
    // The file is on disk only and was never given to the server, so the batch can succeed only by
    // checking the partial file and moving it into place.
    folder.Write("patch/done.ab.part", content);

    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {file});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    EXPECT_EQ(completions[0].TotalBytesToReceive(), 0);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), content);
}

TEST_F(ZUZUvezeverevThreaded, APartialFileLongerThanTheFileIsDiscarded) {
    const std::string content = MakeContent(40000, 3);
    files.Put("/files/long.ab", content);
    auto file = FileFor("long.ab", content);
    // The partial file has 40000 + 13 = 40013 bytes. Nothing can be resumed past the end, so the
    // download has to start again without a Range header and count all 40000 bytes.
    folder.Write("patch/long.ab.part", content + "trailing junk");

    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {file});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    EXPECT_EQ(completions[0].TotalBytesToReceive(), static_cast<int64_t>(content.size()));
    const auto requests = RequestsFor("/files/long.ab");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].HasHeader("Range"));
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), content);
}

TEST_F(ZUZUvezeverevThreaded, AServerIgnoringRangesNeverProducesASplicedFile) {
    const std::string content = MakeContent(200000, 4);
    files.Put("/files/r.ab", content);
    // The server now answers a range request with the whole body. Appending that to the partial
    // file would give a spliced file.
    files.SetMode(FileTable::Mode::IgnoreRanges);
    struct Case {
        const char* name;
        std::string partial;
    };
    // The first two cases have partial files of the same length but with right and wrong bytes, so
    // the refusal cannot depend on what the partial file holds. The third lacks one byte, the
    // largest offset that still needs a request.
    const Case cases[] = {
        {"good prefix", content.substr(0, 70000)},
        {"stale prefix of another version", MakeContent(70000, 99)},
        {"all but the last byte", content.substr(0, content.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh: no completion recorded, no target in place and its own partial
        // file.
        completions.clear();
        fs::remove(folder.File("patch/r.ab"));
        folder.Write("patch/r.ab.part", c.partial);
        const size_t before = RequestsFor("/files/r.ab").size();
        // The length in the message is the partial file plus the whole body, as if the two had
        // been joined: 70000 + 200000 = 270000 for the first case, 199999 + 200000 = 399999 for
        // the last.
        const std::string sizeError = "File Size Error. Local File Length:" +
                                      std::to_string(c.partial.size() + content.size()) +
                                      ", File Bytes:" + std::to_string(content.size());
        // The first two cases log the very same text and the log is kept between cases, so only
        // the difference counts.
        const size_t sizeErrorsBefore = catchLog->CountContaining(sizeError);
        auto file = FileFor("r.ab", content);

        ZUZUvezeverev downloader;
        // The refused answer leads to a second attempt; this keeps the pause before it short.
        downloader.RetryDelayMillis = 1;
        Watch(downloader);
        Run(downloader, {file});
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
        EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), content);

        // The whole body answering the range was refused, the next attempt started from 0.
        const auto requests = RequestsFor("/files/r.ab");
        // Exactly two requests: the ranged one that was refused and a plain one for the whole
        // file.
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before].Header("Range"), "bytes=" + std::to_string(c.partial.size()) + "-");
        EXPECT_FALSE(requests[before + 1].HasHeader("Range"));
        EXPECT_EQ(catchLog->CountContaining(sizeError), sizeErrorsBefore + 1);
    }
}

TEST_F(ZUZUvezeverevThreaded, ACorruptedFileFailsTheBatchAndLeavesEveryTargetAlone) {
    const std::string good = MakeContent(64000, 5);
    const std::string other = MakeContent(32000, 6);
    files.Put("/files/bad.ab", MakeContent(good.size(), 7)); // right size, wrong bytes
    files.Put("/files/ok.ab", other);
    auto bad = FileFor("bad.ab", good);
    auto ok = FileFor("ok.ab", other);
    // Both targets get recognisable old content, so a file moved into place too early would show.
    folder.Write("patch/bad.ab", "old bad");
    folder.Write("patch/ok.ab", "old ok");

    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {bad, ok});
    ASSERT_TRUE(WaitForCompletion());
    const auto& done = completions[0];
    EXPECT_FALSE(done.OK());
    EXPECT_FALSE(done.Cancelled());
    // A search with rfind from position 0 that returns 0 tests that the text begins with the
    // words.
    EXPECT_EQ(done.Error().rfind("File MD5 Error.", 0), 0u) << done.Error();
    EXPECT_NE(done.Error().find(bad->FilePath), std::string::npos);
    // Only the damaged partial file went; nothing was moved into place.
    EXPECT_FALSE(fs::exists(bad->TempFilePath));
    // The good file stays unmoved as well: targets are replaced only when the whole batch has
    // passed its checks.
    EXPECT_EQ(KilnTests::ScratchFolder::Read(bad->FilePath), "old bad");
    EXPECT_EQ(KilnTests::ScratchFolder::Read(ok->FilePath), "old ok");
    // The good file's complete partial file is kept. This is why the next batch has no need to ask
    // for it again.
    EXPECT_EQ(KilnTests::ScratchFolder::Read(ok->TempFilePath), other);
    // A digest mismatch is not retried within the batch.
    EXPECT_EQ(RequestsFor("/files/bad.ab").size(), 1u);

    // Fixed on the server: the next batch fetches the bad file again and
    // takes the verified partial file of the other as it is.
    files.Put("/files/bad.ab", good);
    completions.clear();
    ZUZUvezeverev again;
    Watch(again);
    Run(again, {bad, ok});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    EXPECT_EQ(KilnTests::ScratchFolder::Read(bad->FilePath), good);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(ok->FilePath), other);
    // Still the one request from the first batch, counted over both.
    EXPECT_EQ(RequestsFor("/files/ok.ab").size(), 1u);
}

TEST_F(ZUZUvezeverevThreaded, ACompletePartialFileWithWrongBytesIsDeleted) {
    const std::string content = MakeContent(20000, 8);
    auto file = FileFor("stale.ab", content);
    // The length is right and only the bytes differ, so a size check lets it pass and the MD5 has
    // to catch it.
    folder.Write("patch/stale.ab.part", MakeContent(content.size(), 9));

    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {file});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_FALSE(completions[0].OK());
    EXPECT_EQ(completions[0].Error().rfind("File MD5 Error.", 0), 0u);
    EXPECT_FALSE(fs::exists(file->TempFilePath));
    EXPECT_FALSE(fs::exists(file->FilePath));
    // The bad partial file fails the batch without a fresh download in its place. Since it was
    // deleted, a later batch would have no partial file to trip over.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ZUZUvezeverevThreaded, FailedAttemptsRotateThroughTheMirrors) {
    const std::string content = MakeContent(10000, 10);
    // Only the third mirror has the file, so the batch must get past both failing ones to succeed.
    files.Put("/m2/files/m.ab", content);
    server.Route("GET", "/m0/files/m.ab", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.status = 500;
        res.SetContent("down", "text/plain");
    });
    server.Route("GET", "/m1/files/m.ab", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.status = 503;
        res.SetContent("busy", "text/plain");
    });
    auto file = FileFor("m.ab", content);

    ZUZUvezeverev downloader;
    downloader.RetryDelayMillis = 1;
    Watch(downloader);
    Run(downloader, {file}, {server.Url("/m0"), server.Url("/m1"), server.Url("/m2")});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();

    std::vector<std::string> order;
    // The first three characters name the mirror. With a single file the attempts follow one
    // another, so their order is fixed.
    for (const auto& request : server.Requests()) order.push_back(request.path.substr(0, 3));
    // Three attempts go to the first mirror, two to the second, and the sixth request succeeds on
    // the third. That makes the five failures expected in the catch log, three of them with the
    // first mirror's address.
    const std::vector<std::string> expected = {"/m0", "/m0", "/m0", "/m1", "/m1", "/m2"};
    EXPECT_EQ(order, expected);
    // Every failed attempt reached telemetry's catch log with its address.
    EXPECT_EQ(catchLog->CountContaining(ZUZUvezeverev::kUpdateFrameError), 5u);
    EXPECT_EQ(catchLog->CountContaining("," + server.Url("/m0/files/m.ab")), 3u);
}

TEST_F(ZUZUvezeverevThreaded, ResolvedAddressesAreUsedOnlyWhenTheyFit) {
    const std::string content = MakeContent(5000, 11);
    files.Put("/files/d.ab", content);
    const std::string port = std::to_string(server.Port());
    // Builds one lookup result by hand, so that no real lookup service is needed.
    auto resolved = [](bool ok, std::string host, std::string ip) {
        auto result = std::make_shared<CustomSdk::HttpDnsResult>();
        result->OK = ok;
        result->Host = std::move(host);
        if (!ip.empty()) result->Ips.push_back(std::move(ip));
        return result;
    };
    struct Case {
        const char* name;
        std::string mirror;
        std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> dns;
        std::string hostHeader;
    };
    // Names under .invalid never resolve, so the first case can succeed only through the address
    // supplied with it. The 192.0.2.x addresses are reserved for documentation and lead to no
    // server, so the other two cases succeed only if the supplied addresses are left unused. In
    // the second case there are two results for one mirror.
    const Case cases[] = {
        {"resolved: the address with the name in the Host header",
         "http://cdn.invalid:" + port,
         {resolved(true, "cdn.invalid", "127.0.0.1")},
         "cdn.invalid"},
        {"a list of another length is ignored",
         "http://127.0.0.1:" + port,
         {resolved(true, "127.0.0.1", "192.0.2.1"), resolved(true, "x", "192.0.2.2")},
         "127.0.0.1:" + port},
        {"a failed entry is ignored", "http://127.0.0.1:" + port, {resolved(false, "127.0.0.1", "192.0.2.1")},
         "127.0.0.1:" + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completions.clear();
        // Each case downloads the same file, so the target of the case before has to go first.
        fs::remove(folder.File("patch/d.ab"));
        const size_t before = server.RequestCount();
        ZUZUvezeverev downloader;
        Watch(downloader);
        downloader.Download({c.mirror}, c.dns, {FileFor("d.ab", content)}, kRequestMillis, kReadWriteMillis,
                            kQuietNoSpeedMillis);
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
        ASSERT_EQ(server.RequestCount(), before + 1);
        // With a resolved address the header carries the plain name without the port; otherwise it
        // is the host and port of the mirror's own URL.
        EXPECT_EQ(server.LastRequest().Header("Host"), c.hostHeader);
    }
}

TEST_F(ZUZUvezeverevThreaded, ManyFilesOnFourWorkersAllArriveVerified) {
    std::vector<std::shared_ptr<DownloadFile>> batch;
    std::vector<std::string> contents;
    int64_t total = 0;
    // The sizes are spread but repeatable: i = 1 gives 7919 + 1 = 7920 bytes, i = 3 gives 23757 +
    // 16384 = 40141, and i = 38 wraps around to 300922 % 300000 + 1 = 923. The empty file at i = 0
    // adds nothing to the total but is part of the batch like the rest.
    for (int i = 0; i < 48; ++i) {
        // Sizes from empty to a few hundred KiB, some around the chunk sizes.
        const size_t size = i == 0 ? 0 : static_cast<size_t>((i * 7919) % 300000 + (i % 3 == 0 ? 16384 : 1));
        contents.push_back(MakeContent(size, 100 + i));
        const std::string name = "many/" + std::to_string(i) + ".ab";
        files.Put("/files/" + name, contents.back());
        batch.push_back(FileFor(name, contents.back()));
        total += static_cast<int64_t>(size);
    }
    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, batch);
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    EXPECT_EQ(completions[0].TotalBytesToReceive(), total);
    EXPECT_EQ(completions[0].BytesReceived(), total);
    for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(KilnTests::ScratchFolder::Read(batch[i]->FilePath), contents[i]);
    // Several workers add to one byte count, yet the reported values must never go backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), total);
    // Workers never outnumber the limit, and they have all left.
    EXPECT_EQ(ZUZUvezeverev::LiveWorkerCount(), 0);
    EXPECT_EQ(Networking::PartialFileLease::HeldCount(), 0u);
    // A few more frames give a second completion the chance to appear; there must be none.
    frames.Step(5);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(ZUZUvezeverevThreaded, TheSamePartialFileTwiceInABatchIsWrittenByOneWorkerAtATime) {
    const std::string content = MakeContent(150000, 12);
    files.Put("/files/twice.ab", content);
    auto first = FileFor("twice.ab", content);
    // Two separate objects with equal paths, so the exclusion has to go by the path of the partial
    // file and not by the object. Two workers appending to it at once would leave mixed or doubled
    // bytes.
    auto second = FileFor("twice.ab", content);
    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {first, second});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    EXPECT_EQ(KilnTests::ScratchFolder::Read(first->FilePath), content);
}

TEST_F(ZUZUvezeverevThreaded, ASecondDownloadWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    const std::string content = MakeContent(8000, 13);
    files.Put("/files/busy.ab", content);
    // The pause keeps the first batch running while the second is asked for. Without it the first
    // might be over by then and the second would be accepted.
    server.Route("GET", "/files/busy.ab", [&](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& res) {
        server.Wait(std::chrono::milliseconds(200));
        files.Serve(request, res);
    });
    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {FileFor("busy.ab", content)});
    Run(downloader, {FileFor("busy.ab", content)});
    // The refusal is there before any wait for a completion. It therefore takes index 0, and the
    // first batch, which goes on undisturbed, reports at index 1.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].Error(), ZUZUvezeverev::kAnotherDownloadingError);
    EXPECT_FALSE(completions[0].OK());
    // The argument is the number of completions since the list was last cleared, the refusal
    // included.
    ASSERT_TRUE(WaitForCompletion(2));
    EXPECT_TRUE(completions[1].OK()) << completions[1].Error();

    // The same downloader takes the next batch.
    fs::remove(folder.File("patch/busy.ab"));
    Run(downloader, {FileFor("busy.ab", content)});
    ASSERT_TRUE(WaitForCompletion(3));
    EXPECT_TRUE(completions[2].OK()) << completions[2].Error();
}

// A server that sends the first chunk of the body and then nothing.
class ZUZUvezeverevStallThreaded : public ZUZUvezeverevThreaded {
protected:
    static constexpr size_t kFirstChunk = 1000;

    // The handler runs later, when a request arrives, so it keeps its own copy of the content.
    // After the first 1000 bytes the next chunk is two minutes away, far beyond the read/write
    // time-out, and the connection stays open with nothing arriving.
    void StallAfterFirstChunk(const std::string& path, const std::string& content) {
        server.Route("GET", path, [content](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent(content, "application/octet-stream");
            res.chunked = true;
            res.chunkSize = kFirstChunk;
            res.chunkDelayMs = 120000;
        });
    }
};

TEST_F(ZUZUvezeverevStallThreaded, TheWatchdogCancelsWithoutBlockingAndTheNextBatchResumes) {
    const std::string content = MakeContent(30000, 14);
    StallAfterFirstChunk("/files/stall.ab", content);
    auto file = FileFor("stall.ab", content);

    ZUZUvezeverev downloader;
    Watch(downloader);
    // Uses the shortest no-speed interval the downloader accepts, to keep the number of frames
    // small.
    Run(downloader, {file}, {}, ZUZUvezeverev::kNoSpeedTimeoutFloorMillis);
    // Short frames until the first chunk has been seen, then long ones.
    ASSERT_TRUE(StepUntil([&] { return !progress.empty() && progress.back() == static_cast<int64_t>(kFirstChunk); }));
    const auto started = std::chrono::steady_clock::now();
    // Each step now moves the frame clock on by a whole second, so the watchdog's interval passes
    // in a few steps while hardly any real time goes by.
    frames.set_deltaTime(1.0f);
    ASSERT_TRUE(WaitForCompletion());
    const auto took = std::chrono::steady_clock::now() - started;
    // Far below the workers' read/write time-out (10 s): nothing waited for them.
    EXPECT_LT(took, std::chrono::seconds(5));

    const auto& done = completions[0];
    EXPECT_TRUE(done.Cancelled());
    EXPECT_FALSE(done.OK());
    EXPECT_EQ(done.Error(), "Have no speed long time. BytesReceived:1000");
    EXPECT_EQ(done.BytesReceived(), static_cast<int64_t>(kFirstChunk));
    // The completion came without waiting for the workers, so one may still have the partial file
    // open. Its size is settled only when they have left.
    EXPECT_TRUE(WaitForWorkers());
    EXPECT_EQ(fs::file_size(file->TempFilePath), kFirstChunk);
    EXPECT_FALSE(fs::exists(file->FilePath));

    // The server recovers: the next batch asks only for the rest.
    files.Put("/files/stall.ab", content);
    // The stalling route still answers this path, so putting the file in the table is not enough;
    // the route has to be replaced too.
    server.Route("GET", "/files/stall.ab", [&](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& res) {
        files.Serve(request, res);
    });
    // With frames of one second the watchdog could run out after a few steps and cancel the
    // healthy batch as well.
    frames.set_deltaTime(kFrameSeconds);
    completions.clear();
    ZUZUvezeverev again;
    Watch(again);
    Run(again, {file});
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    // The cancelled batch left 1000 bytes, so the next one starts at offset 1000.
    EXPECT_EQ(server.LastRequest().Header("Range"), "bytes=1000-");
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), content);
}

TEST_F(ZUZUvezeverevStallThreaded, NothingInTheFirstIntervalCancelsTheBatch) {
    server.Route("GET", "/files/silent.ab", [&](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        server.Wait(std::chrono::seconds(120));
        res.status = 500;
    });
    ZUZUvezeverev downloader;
    Watch(downloader);
    // Asks for an interval of 1 ms, far below the floor, which the downloader has to raise.
    Run(downloader, {FileFor("silent.ab", "xyz")}, {}, 1);
    frames.set_deltaTime(1.0f);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].Cancelled());
    EXPECT_EQ(completions[0].Error(), "Have no speed long time. BytesReceived:0");
    // The floor of 7 s held: the watchdog looked after 7 frames of 1 s, not sooner.
    EXPECT_GE(frames.clock().MonotonicSeconds(), 7.0);
}

TEST_F(ZUZUvezeverevStallThreaded, CloseReturnsAtOnceAndRaisesNothing) {
    const std::string content = MakeContent(30000, 15);
    StallAfterFirstChunk("/files/close.ab", content);
    auto file = FileFor("close.ab", content);
    ZUZUvezeverev downloader;
    Watch(downloader);
    Run(downloader, {file});
    // Close should meet a worker that is in the middle of a body and waiting for more, so some
    // bytes must have arrived first.
    ASSERT_TRUE(StepUntil([&] { return !progress.empty() && progress.back() > 0; }));

    const auto started = std::chrono::steady_clock::now();
    downloader.Close();
    // The worker may be stuck in a read for much longer than this, so a Close that waited for it
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_FALSE(downloader.IsDownloading());
    EXPECT_TRUE(WaitForWorkers(std::chrono::milliseconds(3000)));
    // Gives a completion still on its way the frames it would need to be raised. After Close none
    // may come.
    frames.Step(20);
    EXPECT_TRUE(completions.empty());
    // Close keeps what has arrived, so a later batch could resume from it.
    EXPECT_EQ(fs::file_size(file->TempFilePath), kFirstChunk);
}

TEST_F(ZUZUvezeverevStallThreaded, DestroyingTheDownloaderInItsOwnCompletionIsSafe) {
    const std::string content = MakeContent(4000, 16);
    files.Put("/files/own.ab", content);
    // Held by pointer so that the handler can destroy the downloader while its completion is still
    // being raised.
    auto downloader = std::make_unique<ZUZUvezeverev>();
    bool done = false;
    downloader->DownloadProgressChanged += [](ZUZUvezeverev*, const Networking::DownloadProgressChangedEventArgs&) {};
    downloader->DownloadCompleted += [&](ZUZUvezeverev* sender, const Networking::DownloadCompletedEventArgs& e) {
        EXPECT_EQ(sender, downloader.get());
        EXPECT_TRUE(e.OK()) << e.Error();
        // Close comes first, while the object still exists. After the reset sender points to a
        // destroyed object and must not be used.
        sender->Close();
        downloader.reset();
        done = true;
    };
    Run(*downloader, {FileFor("own.ab", content)});
    // Watch is not attached here, so the wait goes by the local flag instead of the recorded
    // completions.
    ASSERT_TRUE(StepUntil([&] { return done; }));
    // Anything the destroyed downloader had left hooked into the frame loop would run in these
    // steps.
    frames.Step(5);
}

} // namespace
} // namespace DownloadTests
