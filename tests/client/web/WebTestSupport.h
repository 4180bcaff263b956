#pragma once
// Fixture of the web manager tests: a clean engine stepped on a fake clock
// (0.1 s frames), the manager host, the main-thread queue and the request
// pump reset, the catch log recorded, a loopback server, a scratch folder
// and a log capture. Network work finishes in the frame loop, so tests step
// frames with a short real pause between them until a condition holds.

#include "support/ScratchFolder.h"
#include "support/CatchLogRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepFramesUntil.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ClientWebTests {

using KilnTests::CatchLogRecorder;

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

    WebTest() {
        ResetWebStatics();
        Foundation::Seams::CatchLog::Set(catchLog);
    }
    ~WebTest() override {
        server.Stop();
        ResetWebStatics();
    }

    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return KilnTests::StepFramesUntil(frames, done, budget);
    }

    std::shared_ptr<CatchLogRecorder> catchLog = std::make_shared<CatchLogRecorder>();
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames{kFrameSeconds};
    KilnTests::LoopbackHttpServer server;
    KilnTests::ScratchFolder folder{"web"};
};

} // namespace ClientWebTests
