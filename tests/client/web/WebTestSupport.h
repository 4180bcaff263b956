#pragma once
// Fixture of the web manager tests: a clean engine stepped on a fake clock
// (0.1 s frames), the manager host, the main-thread queue and the request
// pump reset, the catch log recorded, a loopback server, a scratch folder
// and a log capture. Network work finishes in the frame loop, so tests step
// frames with a short real pause between them until a condition holds.

#include "kiln/engine/ScratchFolder.h"
#include "support/LoopbackHttpServer.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ClientWebTests {

class CatchLogRecorder : public Foundation::Seams::ICatchLog {
public:
    void DoCatchLog(const std::string& message) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Messages.push_back(message);
    }
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Messages;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Messages;
};

inline void ResetWebStatics() {
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    KilnEngine::Networking::WebRequest::ResetForTests();
    KilnEngine::AssetBundle::ResetForTests();
    KilnEngine::AssetTypeRegistry::ResetForTests();
    Foundation::Seams::CatchLog::Reset();
}

class WebTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.1f;
    static constexpr int kFrameBudget = 3000;
    static constexpr std::chrono::milliseconds kFramePause{1};

    WebTest() {
        ResetWebStatics();
        Foundation::Seams::CatchLog::Set(catchLog);
    }
    ~WebTest() override {
        server.Stop();
        ResetWebStatics();
    }

    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frames.Step();
            std::this_thread::sleep_for(kFramePause);
        }
        return done();
    }

    std::shared_ptr<CatchLogRecorder> catchLog = std::make_shared<CatchLogRecorder>();
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames{kFrameSeconds};
    KilnTests::LoopbackHttpServer server;
    KilnTests::ScratchFolder folder{"web"};
};

} // namespace ClientWebTests
