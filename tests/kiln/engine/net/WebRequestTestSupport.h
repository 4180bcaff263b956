#pragma once
// Fixture of the web request tests: a clean engine stepped on a fake clock,
// the request pump and the asset statics reset, a loopback server, a
// scratch folder and a log capture. Requests finish in the frame loop, so
// tests step frames (with a short real pause between them, the server
// being real) until a condition holds or a frame budget runs out.

#include "support/ScratchFolder.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepFramesUntil.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace KilnTests {

class WebRequestTest : public ::testing::Test {
protected:
    static constexpr int kFrameBudget = 3000;

    WebRequestTest() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        KilnEngine::AssetBundle::ResetForTests();
        KilnEngine::AssetTypeRegistry::ResetForTests();
    }
    ~WebRequestTest() override {
        server.Stop();
        KilnEngine::Networking::WebRequest::ResetForTests();
        KilnEngine::AssetBundle::ResetForTests();
        KilnEngine::AssetTypeRegistry::ResetForTests();
    }

    // Steps frames until done() or the budget is spent; true when done.
    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return StepFramesUntil(frames, done, budget);
    }

    // Sends and waits for the request to finish.
    bool Run(const std::shared_ptr<KilnEngine::Networking::WebRequest>& request) {
        operation = request->SendWebRequest();
        return StepUntil([&] { return request->isDone(); });
    }

    // A port nothing listens on (bound, closed again).
    static std::string ClosedPortUrl() {
        LoopbackHttpServer probe;
        probe.Start();
        const std::string url = probe.Url("/nothing");
        probe.Stop();
        return url;
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames{0.1f};
    LoopbackHttpServer server;
    ScratchFolder folder{"webrequest"};
    std::shared_ptr<KilnEngine::Networking::WebRequestAsyncOperation> operation;
};

} // namespace KilnTests
