/*
 * Runs UnzipStreamingAssets on both unzippers with a fake fetch that answers inside the call.
 * ThreadUnzipper asks for the archive as bytes and extracts those. MultithreadUnzipper reads a
 * packaged plain file where it lies, or else downloads a copy under the destination and removes it
 * afterwards. A run that reaches the workers answers only after FinishWorkers and then a frame
 * step, in that order, while the runs that fail earlier answer before the call returns.
 */
#include "foundation/zipping/UnzipperTestSupport.h"
#include "support/CatchLogRecorder.h"

#include "foundation/helper/Util.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace FoundationTests;
using Foundation::Seams::ArchiveFetch;
using Foundation::Seams::ArchiveFetchOptions;
using Foundation::Seams::IArchiveFetch;
using KilnTests::ScratchFolder;
using Zipping::MultithreadUnzipper;
using Zipping::ThreadUnzipper;
namespace fs = std::filesystem;

namespace {

// Answers each request at once from what the test put in.
class FakeFetch final : public IArchiveFetch {
public:
    struct Request {
        std::string url;
        std::string path; // empty for Get
        ArchiveFetchOptions options;
    };

    // Used by both kinds of request; empty means the fetch succeeded.
    std::string error;
    std::string body;     // Get: the bytes; DownloadFile: written to the path unless empty
    std::vector<Request> requests;

    void Get(const std::string& url, const ArchiveFetchOptions& options, const BytesCallback& callback) override {
        // Stored before the callback runs, so the request is on record whatever the callback does.
        requests.push_back({url, "", options});
        // With an error set the callback gets no bytes, even if body is filled.
        callback.Invoke(error, error.empty() ? std::vector<uint8_t>(body.begin(), body.end()) : std::vector<uint8_t>{});
    }
    void DownloadFile(const std::string& url, const std::string& path, const ArchiveFetchOptions& options,
                      const FileCallback& callback) override {
        requests.push_back({url, path, options});
        // The temporary stream closes at the end of this statement, so the callback can open a
        // complete file. An ofstream creates no folders, so the parent of path must exist by now.
        if (!body.empty()) std::ofstream(path, std::ios::binary) << body;
        callback.Invoke(error);
    }
};

class UnzipStreamingAssetsThreaded : public UnzipperTest {
protected:
    // The base constructor has already reset the seams, so the fakes set here stay in place; its
    // destructor resets them again. The member initialisers below run before this body, so fetch
    // and catchLog are not null when installed.
    UnzipStreamingAssetsThreaded() {
        KilnEngine::ApplicationSettings settings;
        settings.streamingAssetsPath = P("packaged");
        KilnEngine::Application::Configure(settings);
        fs::create_directories(P("packaged"));
        ArchiveFetch::Set(fetch);
        Foundation::Seams::CatchLog::Set(catchLog);
    }

    // A fresh unzipper of the kind over a packaged name: its one answer,
    // for runs that end without workers.
    template <class Unzipper>
    static Answer UnzipPackaged(const std::string& name, const std::string& destination) {
        Unzipper unzipper;
        Outcome outcome;
        unzipper.UnzipStreamingAssets(name, destination, outcome.Callback(), nullptr, nullptr);
        // The callback points at the local outcome, so the answer must have arrived by now. A run
        // still waiting for workers would fail the count in Single.
        return outcome.Single();
    }

    std::string ArchiveBytes() {
        return ScratchFolder::Read(MakeArchive("made.zip", {{"x/y.txt", "why"}}));
    }

    std::shared_ptr<FakeFetch> fetch = std::make_shared<FakeFetch>();
    std::shared_ptr<KilnTests::CatchLogRecorder> catchLog = std::make_shared<KilnTests::CatchLogRecorder>();
};

// A fetch of the packaged name's address: one attempt, short time-outs.
void ExpectSingleAttemptFetchOf(const FakeFetch::Request& request, const std::string& name) {
    EXPECT_EQ(request.url, Helper::Util::GetStreamingAssetsURL(name));
    EXPECT_EQ(request.options.requestTimeoutMillis, 4000);
    EXPECT_EQ(request.options.readWriteTimeoutMillis, 6000);
    EXPECT_EQ(request.options.retryCount, 1);
}

TEST_F(UnzipStreamingAssetsThreaded, TheSingleWorkerExtractsTheFetchedBytes) {
    fetch->body = ArchiveBytes();
    ThreadUnzipper single;
    Outcome outcome;
    single.UnzipStreamingAssets("pack/data.zip", P("out"), outcome.Callback(), nullptr, nullptr);
    // Stops the test here when there is no request, since the next line indexes the first one.
    ASSERT_EQ(fetch->requests.size(), 1u);
    ExpectSingleAttemptFetchOf(fetch->requests[0], "pack/data.zip");
    FinishWorkers();
    // The worker's answer is queued for the main thread, and this step delivers it.
    m_Frames.Step();
    EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
    EXPECT_EQ(ScratchFolder::Read(P("out/x/y.txt")), "why");
    // The total is the size of the fetched archive, not the three bytes of "why" that come out of
    // it.
    EXPECT_EQ(single.TotalBytes(), static_cast<int64_t>(fetch->body.size()));
}

TEST_F(UnzipStreamingAssetsThreaded, TheSingleWorkerPassesFetchFailuresOn) {
    // Three ways to end up without bytes: no fetch installed, a fetch that reports an error, and
    // one that succeeds with an empty body, which is reported as null input.
    struct Case {
        std::shared_ptr<IArchiveFetch> installed;
        std::string error;
        std::string body;
        std::string message;
    } cases[] = {
        {nullptr, "", "", ArchiveFetch::kNotAvailableError},
        {fetch, "HTTP/1.1 404 Not Found", "", "HTTP/1.1 404 Not Found"},
        {fetch, "", "", "ThreadUnzipper.Unzip Stream, Input Is Null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ArchiveFetch::Set(c.installed);
        fetch->error = c.error;
        fetch->body = c.body;
        EXPECT_EQ(UnzipPackaged<ThreadUnzipper>("data.zip", P("out")), (Answer{false, c.message}));
    }
    // A name that climbs out of the packaged folder never reaches the fetch.
    fetch->requests.clear();
    // The last case left the fake installed, so an empty request list does show that it was not
    // called.
    const auto [success, message] = UnzipPackaged<ThreadUnzipper>("../data.zip", P("out"));
    EXPECT_FALSE(success);
    // rfind from position 0 tests for a prefix, so the rest of the exception text may vary.
    EXPECT_EQ(message.value_or("").rfind("ThreadUnzipper.UnzipStreamingAssets, Catch Exception:System.ArgumentException", 0), 0u)
        << message.value_or("<none>");
    EXPECT_TRUE(fetch->requests.empty());
}

TEST_F(UnzipStreamingAssetsThreaded, SharedWorkersReadAPackagedPlainFileInPlace) {
    fs::create_directories(P("packaged/pack"));
    // The file sits in the folder set as streamingAssetsPath. The fake's body stays empty, so a
    // needless download could not supply the content.
    fs::copy_file(MakeArchive("made.zip", {{"x/y.txt", "why"}}), P("packaged/pack/data.zip"));
    MultithreadUnzipper multi;
    Outcome outcome;
    multi.UnzipStreamingAssets("pack/data.zip", P("out"), outcome.Callback(), nullptr, nullptr);
    FinishWorkers();
    m_Frames.Step();
    EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
    EXPECT_EQ(ScratchFolder::Read(P("out/x/y.txt")), "why");
    EXPECT_TRUE(fetch->requests.empty());
    EXPECT_TRUE(fs::exists(P("packaged/pack/data.zip"))) << "the packaged archive stays";
}

TEST_F(UnzipStreamingAssetsThreaded, SharedWorkersDownloadNextToTheDestinationAndRemoveTheCopy) {
    fetch->body = ArchiveBytes();
    MultithreadUnzipper multi;
    Outcome outcome;
    multi.UnzipStreamingAssets("pack/data.zip", P("out"), outcome.Callback(), nullptr, nullptr);
    ASSERT_EQ(fetch->requests.size(), 1u);
    ExpectSingleAttemptFetchOf(fetch->requests[0], "pack/data.zip");
    // The packaged name keeps its own folder below the destination, so out/pack has to be created
    // before the download writes there.
    EXPECT_EQ(fetch->requests[0].path, P("out") + "/pack/data.zip");
    FinishWorkers();
    // The workers are done, but the answer must wait for the main thread's next step.
    EXPECT_TRUE(outcome.answers.empty());
    m_Frames.Step();
    EXPECT_EQ(outcome.Single(), (Answer{true, std::nullopt}));
    EXPECT_EQ(ScratchFolder::Read(P("out/x/y.txt")), "why");
    EXPECT_FALSE(fs::exists(P("out/pack/data.zip")));
    EXPECT_TRUE(catchLog->Messages().empty());

    // A download that is not an archive: its failure is passed on and the copy still goes.
    fetch->body = "not a zip";
    // A second recorder is needed because Single accepts exactly one answer and the first already
    // holds one.
    Outcome broken;
    multi.UnzipStreamingAssets("data.zip", P("out"), broken.Callback(), nullptr, nullptr);
    // No FinishWorkers or Step comes first: content that is no archive fails before any work is
    // handed to the workers.
    const auto [success, message] = broken.Single();
    EXPECT_FALSE(success);
    EXPECT_EQ(message.value_or("").rfind("MultithreadUnzipper.Unzip Stream, Catch Exception:", 0), 0u);
    EXPECT_FALSE(fs::exists(P("out/data.zip")));
}

TEST_F(UnzipStreamingAssetsThreaded, SharedWorkersPassDownloadFailuresOn) {
    // In the second case the fetch reports success but writes nothing, because the fake skips an
    // empty body. The unzipper then has to notice that the file is missing.
    struct Case {
        std::string error;
        std::string body;
        std::string message;
    } cases[] = {
        {"timed out", "", "timed out"},
        {"", "", P("out") + "/data.zip not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fetch->error = c.error;
        fetch->body = c.body;
        EXPECT_EQ(UnzipPackaged<MultithreadUnzipper>("data.zip", P("out")), (Answer{false, c.message}));
    }
    // Without a destination the download would land at the root: refused before it starts.
    fetch->requests.clear();
    EXPECT_EQ(UnzipPackaged<MultithreadUnzipper>("data.zip", ""),
              (Answer{false, "MultithreadUnzipper.UnzipStreamingAssets, Catch Exception:System.ArgumentException: the "
                             "destination folder name is empty"}));
    // The two cases above each left a request, which is why the list is cleared before the refused
    // call.
    EXPECT_TRUE(fetch->requests.empty());
}

} // namespace
