#pragma once
// Fixture of the downloader tests: a clean engine stepped on a fake clock,
// the manager host, the catch log recorded, a loopback server serving files
// from a table (ranges honoured unless a test says otherwise), a scratch
// folder, and helpers to build batches and wait for them. Work finishes on
// real threads, so tests step frames with a short real pause until what they
// wait for happened (bounded). Teardown waits for the downloader's workers.

#include "support/ScratchFolder.h"
#include "support/CatchLogRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepFramesUntil.h"

#include "client/download/DownloadAlert.h"
#include "client/download/DownloadFile.h"
#include "client/download/ZUZUvezeverev.h"
#include "client/networking/HttpHelper.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/sdk/SdkFacades.h"

#include "kiln/base/Hash.h"
#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace DownloadTests {

using KilnTests::CatchLogRecorder;

// Bytes that differ from file to file and position to position.
inline std::string MakeContent(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string content(size, '\0');
    for (char& c : content) c = static_cast<char>(random() & 0xFF);
    return content;
}

inline std::string Md5Of(const std::string& content) {
    return System::Security::Hash::Md5Hex(content);
}

inline constexpr std::chrono::milliseconds kWorkerWaitLimit{20000};

// The workers of every downloader have left (real time, bounded); false
// when some are still running at the limit.
inline bool WaitForDownloadWorkers(std::chrono::milliseconds limit = kWorkerWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Networking::ZUZUvezeverev::LiveWorkerCount() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void ResetDownloadStatics() {
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    Networking::HttpHelper::ResetForTests();
    KilnEngine::Networking::WebRequest::ResetForTests();
    Foundation::Seams::CatchLog::Reset();
    Foundation::Seams::SdkFacades::Reset();
    Networking::DownloadAlert::Reset();
    AppConst::ResetForTests();
    BootDbc::ResetForTests();
}

// Served files by path; how the server answers is switchable per test.
class FileTable {
public:
    enum class Mode { Ranges, IgnoreRanges };

    void Put(const std::string& path, std::string content) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Files[path] = std::move(content);
    }
    void SetMode(Mode mode) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Mode = mode;
    }
    void Serve(const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) const {
        std::string content;
        Mode mode;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            const auto found = m_Files.find(request.path);
            if (found == m_Files.end()) {
                response.status = 404;
                response.SetContent("not found", "text/plain");
                return;
            }
            content = found->second;
            mode = m_Mode;
        }
        if (mode == Mode::Ranges) {
            KilnTests::LoopbackHttpServer::ServeRange(request, response, content);
        } else {
            response.status = 200;
            response.SetContent(content, "application/octet-stream");
        }
    }

private:
    mutable std::mutex m_Lock;
    std::map<std::string, std::string> m_Files;
    Mode m_Mode = Mode::Ranges;
};

class DownloadFixture : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.02f;
    static constexpr int kFrameBudget = 20000;
    // Long enough that the watchdog never fires in tests that don't test it.
    static constexpr int32_t kQuietNoSpeedMillis = 3600 * 1000;
    static constexpr int32_t kRequestMillis = 5000;
    static constexpr int32_t kReadWriteMillis = 10000;

    DownloadFixture() {
        ResetDownloadStatics();
        Foundation::Seams::CatchLog::Set(catchLog);
        ManagerBuilder::Get<DelegateManager>();
    }
    ~DownloadFixture() override {
        server.Stop();
        WaitForWorkers();
        System::Net::HttpClient::ResetForTests();
        ResetDownloadStatics();
    }

    void StartServer() {
        server.SetFallback([this](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) {
            files.Serve(request, response);
        });
        server.Start();
    }

    static bool WaitForWorkers(std::chrono::milliseconds limit = kWorkerWaitLimit) {
        return WaitForDownloadWorkers(limit);
    }

    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return KilnTests::StepFramesUntil(frames, done, budget);
    }

    // A record for server path "/files/<name>" into the scratch folder.
    std::shared_ptr<Networking::DownloadFile> FileFor(const std::string& name, const std::string& content) {
        auto file = std::make_shared<Networking::DownloadFile>("files/" + name, folder.File("patch/" + name),
                                                               folder.File("patch/" + name + ".part"),
                                                               static_cast<int64_t>(content.size()), Md5Of(content));
        return file;
    }

    // Subscribes the recorders to a downloader.
    void Watch(Networking::ZUZUvezeverev& downloader) {
        downloader.DownloadCompleted += [this](Networking::ZUZUvezeverev*, const Networking::DownloadCompletedEventArgs& e) {
            completions.push_back(e);
        };
        downloader.DownloadProgressChanged +=
            [this](Networking::ZUZUvezeverev*, const Networking::DownloadProgressChangedEventArgs& e) {
                progress.push_back(e.BytesReceived());
            };
    }

    void Run(Networking::ZUZUvezeverev& downloader, const std::vector<std::shared_ptr<Networking::DownloadFile>>& batch,
             std::vector<std::string> mirrors = {}, int32_t noSpeedMillis = kQuietNoSpeedMillis) {
        if (mirrors.empty()) mirrors.push_back(server.BaseUrl());
        downloader.Download(mirrors, {}, batch, kRequestMillis, kReadWriteMillis, noSpeedMillis);
    }

    bool WaitForCompletion(size_t count = 1) {
        return StepUntil([&] { return completions.size() >= count; });
    }

    std::shared_ptr<CatchLogRecorder> catchLog = std::make_shared<CatchLogRecorder>();
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames{kFrameSeconds};
    KilnTests::LoopbackHttpServer server;
    KilnTests::ScratchFolder folder{"download"};
    FileTable files;
    std::vector<Networking::DownloadCompletedEventArgs> completions;
    std::vector<int64_t> progress;
};

} // namespace DownloadTests
