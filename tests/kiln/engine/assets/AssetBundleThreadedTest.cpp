/*
 * Runs asynchronous bundle loads on the default thread pool instead of inline and steps frames
 * until they finish. Completion frames aren't predictable here, so the tests wait through
 * StepUntilDone() and check results, the thread the handlers run on and the key a load uses.
 */
#include "AssetTestSupport.h"
#include "support/StepFramesUntil.h"

#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/TextAsset.h"

#include <chrono>
#include <thread>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// Background decoding on the real pool, handed back through the frame loop.
class AssetBundleLoadThreaded : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        // Has to follow the base set-up, which installs the inline executor.
        detail::AssetAsyncQueue::SetExecutor(nullptr); // the default pool
    }

    // Frames until every request is done; bounded so a lost completion fails
    // instead of hanging.
    void StepUntilDone(const std::vector<std::shared_ptr<AssetBundleCreateRequest>>& requests) {
        constexpr int kMaxFrames = 200000;
        const auto allDone = [&] {
            for (const auto& r : requests)
                if (!r->isDone()) return false;
            return true;
        };
        ASSERT_TRUE(StepFramesUntil(driver(), allDone, kMaxFrames, std::chrono::milliseconds(0)))
            << "requests never completed";
    }
};

TEST_F(AssetBundleLoadThreaded, ManyBundlesDecodeOnWorkersAndCompleteOnTheMainThread) {
    constexpr int kBundles = 24;
    // Set before the loop because a load uses the key that was current when it started.
    AssetBundle::SetAssetBundleDecryptKey("threaded-key");
    std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
    for (int i = 0; i < kBundles; ++i) {
        // The bundle names differ, so all 24 can be loaded together even though they share one
        // asset name.
        AssetBundleWriter writer("b" + std::to_string(i) + ".ab");
        writer.AddText("Assets/t.txt", "bundle " + std::to_string(i));
        // Even numbers are encrypted, 12 of the 24, so sealed and plain bundles are decoded side
        // by side under one key.
        if (i % 2 == 0) writer.SetEncryptionKey("threaded-key");
        requests.push_back(AssetBundle::LoadFromMemoryAsync(writer.ToBytes()));
    }
    const std::thread::id mainThread = std::this_thread::get_id();
    int completions = 0;
    for (const auto& r : requests)
        r->AddCompletedHandler([&](AsyncOperation&) {
            // Also keeps the plain int below free of races, since the test reads it on this
            // thread.
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++completions;
        });
    StepUntilDone(requests);
    EXPECT_EQ(completions, kBundles);
    for (int i = 0; i < kBundles; ++i) {
        Ref<AssetBundle> bundle = requests[i]->assetBundle();
        ASSERT_TRUE(bundle) << i;
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("Assets/t.txt")->text(), "bundle " + std::to_string(i));
    }
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

TEST_F(AssetBundleLoadThreaded, ChangingTheKeyWhileLoadsRunDoesNotRace) {
    AssetBundleWriter writer("secret.ab");
    writer.AddText("Assets/t.txt", "x");
    writer.SetEncryptionKey("first");
    const std::vector<uint8_t> bytes = writer.ToBytes();
    AssetBundle::SetAssetBundleDecryptKey("first");
    auto request = AssetBundle::LoadFromMemoryAsync(bytes);
    AssetBundle::SetAssetBundleDecryptKey("second"); // the running load keeps the key it started with
    StepUntilDone({request});
    EXPECT_TRUE(request->assetBundle());
}

} // namespace
