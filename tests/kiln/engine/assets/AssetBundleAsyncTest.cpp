/*
 * Checks the asynchronous loads by stepping a FrameDriver by hand and looking at which frame
 * completes a request. Content() and ContentFile() build bundles with AssetBundleWriter; a test
 * starts a request, sees that it isn't done, steps, and then reads the bundle or asset from it.
 * Background work runs inline unless a test installs another executor, so the frame numbers can be
 * compared exactly. The Loader component takes the same path from a coroutine, where co_await
 * stands in for the stepping.
 */
#include "AssetTestSupport.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

constexpr const char* kBundle = "lua/main.ab";
constexpr const char* kChunk = "Assets/Lua/main/Main.lua";
constexpr const char* kIcon = "Assets/UI/icon.png";

class AssetBundleAsyncTest : public AssetTest {
protected:
    // Holds exactly two assets, one Lua chunk and one texture.
    // AssetLoadsCompleteLaterWithTheCachedObject counts on that number when it loads everything.
    std::vector<uint8_t> Content() {
        AssetBundleWriter writer(kBundle);
        writer.AddLua(kChunk, Bytes("return 1"));
        writer.AddTexture(kIcon, MakePng(2, 2, Gradient));
        return writer.ToBytes();
    }
    // Uses the same bundle name as Content(), so a bundle from here and one from there can't be
    // loaded at the same time.
    std::string ContentFile() {
        const std::string path = m_Folder.File("lua/main.ab");
        AssetBundleWriter writer(kBundle);
        writer.AddLua(kChunk, Bytes("return 1"));
        writer.WriteToFile(path);
        return path;
    }
};

TEST_F(AssetBundleAsyncTest, FileAndMemoryLoadsCompleteOnTheNextFrame) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<AssetBundleCreateRequest>()> start;
    };
    const std::string path = ContentFile();
    const std::vector<uint8_t> bytes = Content();
    const Case cases[] = {
        {"file", [&] { return AssetBundle::LoadFromFileAsync(path); }},
        {"memory", [&] { return AssetBundle::LoadFromMemoryAsync(bytes); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int completions = 0;
        std::shared_ptr<AssetBundleCreateRequest> request = c.start();
        request->AddCompletedHandler([&](AsyncOperation& op) {
            ++completions;
            EXPECT_TRUE(op.isDone());
        });
        EXPECT_FALSE(request->isDone()) << "never within the starting call, even with instant work";
        driver().Step();
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->progress(), 1.0f);
        EXPECT_EQ(completions, 1);
        Ref<AssetBundle> bundle = request->assetBundle();
        ASSERT_TRUE(bundle);
        EXPECT_TRUE(bundle->LoadAsset<LuaObject>(kChunk));
        bool lateHandlerRan = false;
        request->AddCompletedHandler([&](AsyncOperation&) { lateHandlerRan = true; });
        EXPECT_TRUE(lateHandlerRan) << "a handler added after completion runs at once";
        // Both cases carry the bundle name kBundle. Without this unload the memory case would be
        // refused as already loaded.
        bundle->Unload(true);
    }
}

TEST_F(AssetBundleAsyncTest, StartedDuringAFrameItCompletesInTheFollowingOne) {
    std::shared_ptr<AssetBundleCreateRequest> request;
    int64_t startFrame = -1;
    const auto hook = PlayerLoop::AddUpdateHook([&] {
        // The hook runs again in the second Step. Without this guard it would start a new load and
        // replace the request whose completion is being awaited.
        if (request) return;
        request = AssetBundle::LoadFromMemoryAsync(Content());
        // Taken inside the hook, so it is the number of the frame that started the load. If that
        // is frame n, the handler below must record n + 1.
        startFrame = Time::frameCount();
    });
    driver().Step();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->isDone()) << "not in the frame that started it";
    int64_t doneFrame = -1;
    request->AddCompletedHandler([&](AsyncOperation&) { doneFrame = Time::frameCount(); });
    driver().Step();
    EXPECT_EQ(doneFrame, startFrame + 1);
    // The hook captures locals by reference, so it has to be gone before they are destroyed.
    PlayerLoop::RemoveHook(hook);
}

TEST_F(AssetBundleAsyncTest, FailuresCompleteWithNullAndOneLog) {
    const std::string missing = m_Folder.File("missing.ab");
    auto fromFile = AssetBundle::LoadFromFileAsync(missing);
    auto fromMemory = AssetBundle::LoadFromMemoryAsync(Bytes("garbage"));
    driver().Step();
    ASSERT_TRUE(fromFile->isDone());
    ASSERT_TRUE(fromMemory->isDone());
    EXPECT_FALSE(fromFile->assetBundle());
    EXPECT_FALSE(fromMemory->assetBundle());
    EXPECT_EQ(m_Log.Count(LogType::Error, missing), 1u);
    // A load from memory has no path to report, so its error carries "<memory>" where the file
    // load names its file.
    EXPECT_EQ(m_Log.Count(LogType::Error, "<memory>"), 1u);
}

TEST_F(AssetBundleAsyncTest, TwoLoadsOfOneBundleInFlightLetTheFirstWin) {
    auto first = AssetBundle::LoadFromMemoryAsync(Content());
    // Started before a frame has run, while the first request is still pending. The name clash
    // therefore can't be seen as a plain second load of a loaded bundle; it is settled by the time
    // the step ends, in favour of the request started first.
    auto second = AssetBundle::LoadFromMemoryAsync(Content());
    driver().Step();
    EXPECT_TRUE(first->assetBundle());
    EXPECT_FALSE(second->assetBundle());
    EXPECT_EQ(m_Log.Count(LogType::Error, "is already loaded"), 1u);
}

TEST_F(AssetBundleAsyncTest, ReadingTheResultEarlyFinishesTheLoadAtOnce) {
    std::vector<std::function<void()>> parked; // background work waits here until released
    // Replaces the inline executor from SetUp. The lambda refers to the local parked, so no load
    // may be started through it after this test returns; the next SetUp installs a new one.
    detail::AssetAsyncQueue::SetExecutor([&](std::function<void()> work) { parked.push_back(std::move(work)); });
    auto request = AssetBundle::LoadFromMemoryAsync(Content());
    driver().Step(3);
    EXPECT_FALSE(request->isDone()) << "the background part hasn't run";
    // No frame is stepped between this and the read of assetBundle(), so the frame loop has no
    // chance to complete the request first.
    for (auto& work : parked) work();
    int completions = 0;
    request->AddCompletedHandler([&](AsyncOperation&) { ++completions; });
    EXPECT_TRUE(request->assetBundle()) << "reading the result completes it";
    EXPECT_EQ(completions, 1);
    driver().Step();
    EXPECT_EQ(completions, 1) << "and the frame loop does not complete it again";
}

TEST_F(AssetBundleAsyncTest, AssetLoadsCompleteLaterWithTheCachedObject) {
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(Content());
    ASSERT_TRUE(bundle);
    auto request = bundle->LoadAssetAsync<Texture2D>(kIcon);
    auto missing = bundle->LoadAssetAsync(std::string("Assets/none"));
    auto all = bundle->LoadAllAssetsAsync();
    EXPECT_FALSE(request->isDone());
    driver().Step();
    ASSERT_TRUE(request->isDone());
    // The synchronous load afterwards must give the very object the request delivered, which shows
    // that both go through one cache.
    EXPECT_EQ(request->asset(), bundle->LoadAsset(kIcon));
    EXPECT_FALSE(missing->asset());
    EXPECT_EQ(all->allAssets().size(), 2u);

    // A bundle unloaded before the frame completes the request with nothing.
    auto orphan = bundle->LoadAssetAsync(kChunk);
    // Unloading between the start and the step must still end in a completed request, otherwise a
    // routine awaiting it would never resume.
    bundle->Unload(true);
    driver().Step();
    EXPECT_TRUE(orphan->isDone());
    EXPECT_FALSE(orphan->asset());
}

// A routine that loads a bundle and one of its assets the way game code does.
class Loader : public MonoBehaviour {
public:
    std::vector<uint8_t> bytes;
    std::vector<std::string> trace;
    Ref<TextAsset> loaded;

    Routine Load() {
        trace.push_back("start@" + std::to_string(Time::frameCount()));
        auto request = AssetBundle::LoadFromMemoryAsync(bytes);
        co_await request;
        trace.push_back("bundle@" + std::to_string(Time::frameCount()));
        Ref<AssetBundle> bundle = request->assetBundle();
        // A failed load completes too, with a null bundle, so the await alone says nothing about
        // success.
        if (!bundle) co_return;
        auto assetRequest = bundle->LoadAssetAsync<TextAsset>("Assets/config.json");
        co_await assetRequest;
        trace.push_back("asset@" + std::to_string(Time::frameCount()));
        loaded = assetRequest->asset().Cast<TextAsset>();
    }
};

TEST_F(AssetBundleAsyncTest, RoutinesAwaitRequests) {
    AssetBundleWriter writer("config.ab");
    writer.AddText("Assets/config.json", R"({"a": 1})");
    Ref<SceneObject> host = SceneObject::Create("loader");
    Ref<Loader> loader = host->AddComponent<Loader>();
    loader->bytes = writer.ToBytes();
    loader->StartCoroutine(loader->Load());
    driver().Step(3);
    // StartCoroutine runs the routine up to its first co_await at once, in frame 0. Frame 1
    // completes the bundle and resumes the routine, which starts the asset load; that one
    // completes in frame 2. The third step adds no entry.
    EXPECT_EQ(loader->trace, (std::vector<std::string>{"start@0", "bundle@1", "asset@2"}));
    ASSERT_TRUE(loader->loaded);
    EXPECT_EQ(loader->loaded->text(), R"({"a": 1})");
}

} // namespace
