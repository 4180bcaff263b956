// The per-frame batch downloader: progress on its widgets, bodies checked
// and written off the main thread, failures tried again after the pause,
// and Abort.

#include "DownloadTestSupport.h"

#include "client/download/KWRDownloader.h"

#include "kiln/engine/SceneObject.h"

#include <atomic>
#include <filesystem>

namespace DownloadTests {
namespace {

namespace fs = std::filesystem;
using Networking::DownloadFile;
using Networking::KWRDownloader;

// Runs the batch downloader against the fixture's loopback server. The constructor starts the
// server before a test can ask for a file, Start hands over widgets and batch, and the verdicts
// collect in outcomes, so a single entry there means the batch was reported once.
class KWRDownloaderThreaded : public DownloadFixture {
protected:
    KWRDownloaderThreaded() {
        StartServer();
        downloader = ManagerBuilder::Get<KWRDownloader>();
        text = KilnEngine::SceneObject::Create("Text")->AddComponent<KilnEngine::UI::Text>();
        bar = KilnEngine::SceneObject::Create("Bar")->AddComponent<KilnEngine::UI::Slider>();
    }

    // FileFor gives remote paths that begin with "files/", so with the server's root as the
    // mirror, k0 is asked for as /files/k0. The widgets are set on each call because the
    // downloader lets go of them when a batch ends.
    void Start(const std::vector<std::shared_ptr<DownloadFile>>& batch) {
        downloader->set_ProgressText(text);
        downloader->set_ProgressBar(bar);
        downloader->Download({server.Url("")}, batch, [this](bool ok) { outcomes.push_back(ok); }, 0, 0, 0, 0);
    }

    KilnEngine::Ref<KWRDownloader> downloader;
    KilnEngine::Ref<KilnEngine::UI::Text> text;
    KilnEngine::Ref<KilnEngine::UI::Slider> bar;
    std::vector<bool> outcomes;
};

TEST_F(KWRDownloaderThreaded, FetchesEveryFileAndShowsTheProgress) {
    std::vector<std::shared_ptr<DownloadFile>> batch;
    std::vector<std::string> contents;
    for (int i = 0; i < 5; ++i) {
        contents.push_back(MakeContent(300000 + i * 1000, 60 + i));
        files.Put("/files/k" + std::to_string(i), contents.back());
        batch.push_back(FileFor("k" + std::to_string(i), contents.back()));
    }
    // Two at a time for five files, so later files have to follow as earlier ones finish.
    downloader->set_ParallelDownloadCount(2);
    Start(batch);
    // No frame has been stepped yet, so Download itself writes this text. The five sizes, 300000
    // to 304000 bytes, add up to 1510000, and divided by 1048576 that is 1.44.
    EXPECT_EQ(text->text(), "0.0%(0.00MB/1.44MB)");
    EXPECT_EQ(downloader->TotalCount(), 5);
    ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(KilnTests::ScratchFolder::Read(batch[i]->FilePath), contents[i]);
    EXPECT_EQ(downloader->DownloadedCount(), 5);
    EXPECT_EQ(downloader->DownloadedBytes(), downloader->TotalBytes());
    // The widgets were let go with the batch.
    EXPECT_FALSE(downloader->ProgressText());
    EXPECT_FALSE(downloader->ProgressBar());
    for (const auto& request : server.Requests()) EXPECT_FALSE(request.QueryParam("time").empty());
}

// Both bodies are 5000 bytes long, so their length can't tell them apart; the MD5 in the record
// has to.
TEST_F(KWRDownloaderThreaded, AWrongBodyIsTriedAgainAfterThePause) {
    const std::string content = MakeContent(5000, 70);
    std::atomic<int> served{0};
    server.Route("GET", "/files/flaky", [&](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        // First a body of the right size with the wrong bytes, then the file.
        res.SetContent(served++ == 0 ? MakeContent(content.size(), 71) : content, "application/octet-stream");
    });
    auto file = FileFor("flaky", content);
    folder.Write("patch/flaky", "old");
    Start({file});
    ASSERT_TRUE(StepUntil([&] { return served.load() == 1; }));
    // At 0.02 seconds a frame this moves the fake clock by 0.4 seconds, still inside the pause.
    // The old file has to survive the wrong body.
    frames.Step(20);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), "old");
    EXPECT_TRUE(outcomes.empty());
    ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(served.load(), 2);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(file->FilePath), content);
    EXPECT_EQ(downloader->DownloadedCount(), 1);
}

TEST_F(KWRDownloaderThreaded, AbortEndsTheBatchWithFalse) {
    server.Route("GET", "/files/slow", [&](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        server.Wait(std::chrono::seconds(30));
        res.SetContent("late", "text/plain");
    });
    Start({FileFor("slow", "late")});
    // The request must have reached the server, so that Abort meets a transfer in flight.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
    downloader->Abort();
    // No frame runs between Abort and this check, so the callback comes from within Abort. The ten
    // frames below give a second call the chance to show up.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    frames.Step(10);
    EXPECT_EQ(outcomes.size(), 1u);
}

} // namespace
} // namespace DownloadTests
