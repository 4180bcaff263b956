/*
 * Downloads bundles and textures from a real loopback HTTP server while the test steps frames.
 * Server handlers can run on another thread, so the data they share with the tests sits behind a
 * mutex. How many frames a download takes isn't fixed, so the tests step until a condition holds
 * and then check callbacks, request counts, logs and alerts. The bundle fixture runs as the web
 * player and chooses per bundle how the server answers; the texture fixture serves one small
 * picture and records the requests it receives.
 */
#include "AssetsTestSupport.h"

#include "support/LoopbackHttpServer.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/assets/TextAsset.h"

#include <chrono>
#include <mutex>
#include <thread>

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetLoadState;
using Assets::AssetbundleLoader;
using Assets::AssetsManager;
using AssetsTests::ItemLog;
using KilnEngine::AssetBundle;
using KilnEngine::BundleBuilder;
using KilnEngine::LogType;
using KilnTests::HttpRequest;
using KilnTests::HttpResponse;

namespace {

// The web target: bundles come from a loopback server that serves the
// streaming folder under /b/, answering each name by its current mode.
class AssetbundleLoaderWebThreaded : public AssetsTests::AssetsTest {
protected:
    // The loader treats the two errors differently: NotFound sends 404, which it takes as final,
    // and Fail sends 500, which it retries.
    enum class Mode { Serve, NotFound, Fail };
    static constexpr std::chrono::milliseconds kFramePause{1};

    AssetbundleLoaderWebThreaded() {
        BundleBuilder builder;
        AddSettings(builder);
        AddTexts(builder, "ui.ab", {"ui/a.txt"});
        AddTexts(builder, "fx.ab", {"fx/a.txt"});
        Build(builder);
        server.SetFallback([this](const HttpRequest& request, HttpResponse& response) {
            const std::string name = request.path.substr(std::string("/b/").size());
            Mode mode;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                // Counted before the mode is looked at, so failed attempts count too.
                ++m_Requests[name];
                // A name without a mode is served. The contains check keeps the lookup from adding
                // an entry to the map.
                mode = m_Modes.contains(name) ? m_Modes[name] : Mode::Serve;
            }
            if (mode == Mode::NotFound) {
                response.status = 404;
                return;
            }
            if (mode == Mode::Fail) {
                response.status = 500;
                return;
            }
            response.SetContent(KilnTests::ScratchFolder::Read(StreamingFolder() + "/" + name), "application/octet-stream");
        });
        server.Start();
        // The platform and the URL resolver are set before PrepareManager, so preparation already
        // runs under the web settings.
        KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::WebGLPlayer);
        AssetbundleLoader::SetWebUrlResolver([this](const std::string& name) { return server.Url("/b/" + name); });
        EXPECT_TRUE(PrepareManager());
    }
    // Members are destroyed in reverse order, so the lock and the maps go before the server.
    // Stopping it here keeps a late request from reaching them through the handler.
    ~AssetbundleLoaderWebThreaded() override { server.Stop(); }

    void SetMode(const std::string& name, Mode mode) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Modes[name] = mode;
    }
    int Requests(const std::string& name) {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Indexing adds a zero entry for an unseen name, so this gives 0 before the first request.
        return m_Requests[name];
    }
    // Steps frames until the condition holds or the budget of frames is used up. The last check
    // after the loop counts a condition met by the final frame.
    bool StepWhile(const std::function<bool()>& done, int budget = 3000) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frames.Step();
            std::this_thread::sleep_for(kFramePause);
        }
        return done();
    }

    KilnTests::LoopbackHttpServer server;
    ItemLog log;

private:
    std::mutex m_Lock;
    std::map<std::string, Mode> m_Modes;
    std::map<std::string, int> m_Requests;
};

TEST_F(AssetbundleLoaderWebThreaded, ABundleDownloadBindsItsRequestToTheItem) {
    AssetsManager::EnableLoadLog = true;
    loader->LoadAssetAsync("ui/a.txt", AssetCacheLevel::Temp, log.Record());
    ASSERT_TRUE(StepWhile([this] { return !log.calls.empty(); }));
    EXPECT_EQ(log.calls, std::vector<std::string>{"ui.ab"});
    std::shared_ptr<AssetItem> item = loader->TryGetAssetItem("ui/a.txt");
    // On this platform the item keeps the web request its bundle came from.
    ASSERT_TRUE(item->BindedWebRequest());
    KilnEngine::Ref<KilnEngine::TextAsset> text = item->LoadAsset<KilnEngine::TextAsset>("ui/a.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "ui/a.txt");
    EXPECT_EQ(capture.Count(LogType::Log, "bundle loaded:" + server.Url("/b/ui.ab") + ", bundle::ui.ab"), 1u);
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);
    // Unloading disposes the request with the bundle.
    loader->UnLoadAsset("ui/a.txt", true);
    EXPECT_FALSE(AssetBundle::FindLoaded("ui.ab"));
}

TEST_F(AssetbundleLoaderWebThreaded, ANotFoundBundleFailsForGoodAndARequestLoadsItAgain) {
    SetMode("ui.ab", Mode::NotFound);
    loader->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record("first:"));
    ASSERT_TRUE(StepWhile([this] { return !log.calls.empty(); }));
    EXPECT_EQ(log.calls, std::vector<std::string>{"first:null"});
    // A 404 gets no retry, so the server saw a single request.
    EXPECT_EQ(Requests("ui.ab"), 1);
    std::shared_ptr<AssetItem> item = loader->TryGetAssetItemByBundleName("ui.ab");
    // The failed item stays in the loader, and the next request for the name uses it again.
    EXPECT_EQ(item->State(), AssetLoadState::Failed);
    EXPECT_EQ(capture.Count(LogType::Log, "bundle failed:ui.ab"), 1u);
    EXPECT_EQ(capture.Count(LogType::Error, "AssetbundleLoader.StartLoadAssetBundleAsync> download failed！path=" +
                                                server.Url("/b/ui.ab") + " err:"),
              1u);
    EXPECT_EQ(crashes->Count("item load failed, path=ui.ab"), 1u);

    // The callbacks collected before the failure hear the new outcome too.
    SetMode("ui.ab", Mode::Serve);
    loader->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record("second:"));
    // Three entries are the null from the failure plus one success for each of the two attached
    // callbacks.
    ASSERT_TRUE(StepWhile([this] { return log.calls.size() == 3; }));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first:null", "first:ui.ab", "second:ui.ab"}));
    EXPECT_EQ(item->State(), AssetLoadState::Loaded);
}

TEST_F(AssetbundleLoaderWebThreaded, RepeatedFailuresRaiseOneAlertWhoseRetryRestartsEveryFailedBundle) {
    SetMode("ui.ab", Mode::Fail);
    SetMode("fx.ab", Mode::Fail);
    int notified = 0;
    AssetsManager::OnAssetDownloadFailed = [&notified] { ++notified; };
    loader->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record());
    loader->LoadAssetAsync("fx.ab", AssetCacheLevel::Temp, log.Record());
    // A bundle enters this list after its last retry has failed, not at the first error.
    ASSERT_TRUE(StepWhile([this] { return loader->FailedBundles().size() == 2; }));
    // One try and five retries each, then one alert for both.
    EXPECT_EQ(Requests("ui.ab"), AssetbundleLoader::DOWNLOAD_RETRY_TIMES + 1);
    EXPECT_EQ(Requests("fx.ab"), AssetbundleLoader::DOWNLOAD_RETRY_TIMES + 1);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(loader->IsShowingFailAlert());
    EXPECT_EQ(alerts->shown[0].title, BootDbc::GetUILang("hint"));
    EXPECT_EQ(alerts->shown[0].message, BootDbc::GetUILang("download_failed"));
    EXPECT_EQ(alerts->shown[0].positive, BootDbc::GetUILang("retry"));
    EXPECT_FALSE(alerts->shown[0].negative);
    EXPECT_FALSE(alerts->shown[0].dontDestroySelf);
    // Unlike after a 404, the callers have heard nothing yet: their requests stay open while the
    // alert is shown.
    EXPECT_TRUE(log.calls.empty());
    // Bundles waiting for the player's answer hold no loading slots.
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);

    SetMode("ui.ab", Mode::Serve);
    SetMode("fx.ab", Mode::Serve);
    // Stands for pressing the retry button. The alert flag and the failed list are cleared inside
    // this call, and the downloads then run over the next frames.
    alerts->shown[0].positiveCall();
    EXPECT_FALSE(loader->IsShowingFailAlert());
    EXPECT_TRUE(loader->FailedBundles().empty());
    ASSERT_TRUE(StepWhile([this] { return log.calls.size() == 2; }));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ui.ab", "fx.ab"}));
    EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(AssetbundleLoaderWebThreaded, RetriesWaitASecondOfRealTime) {
    SetMode("ui.ab", Mode::Fail);
    loader->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record());
    ASSERT_TRUE(StepWhile([this] { return Requests("ui.ab") == 1; }));
    // The clock starts once the server has counted the first request. A lower bound is enough,
    // since frames and the network can only add to the delay.
    const double first = KilnEngine::Time::realtimeSinceStartupAsDouble();
    ASSERT_TRUE(StepWhile([this] { return Requests("ui.ab") == 2; }));
    EXPECT_GE(KilnEngine::Time::realtimeSinceStartupAsDouble() - first, AssetbundleLoader::kDownloadRetryDelaySeconds);
}

// Texture downloads of AssetsManager, against the same kind of server.
class AssetsManagerTextureThreaded : public AssetsTests::AssetsTest {
protected:
    static constexpr std::chrono::milliseconds kFramePause{1};

    AssetsManagerTextureThreaded() {
        // Four bytes per pixel for 2 by 2 pixels makes 16 bytes, with 0xFF throughout giving
        // opaque white.
        std::vector<uint8_t> rgba(4 * 2 * 2, 0xFF);
        m_Png = KilnEngine::detail::PngCodec::Encode(2, 2, rgba);
        server.Route("GET", "/pic.png", [this](const HttpRequest& request, HttpResponse& response) {
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                // The request is copied so a test can look at its headers and query after the
                // handler has returned.
                m_Seen.push_back(request);
            }
            response.SetContent(std::string(m_Png.begin(), m_Png.end()), "image/png");
        });
        server.Start();
        // The manager is used without preparing it, since texture downloads need no bundles.
        manager = ManagerBuilder::Get<AssetsManager>();
    }
    // Stopped here for the same reason as above: the picture, the lock and the recorded requests
    // are destroyed before the server member.
    ~AssetsManagerTextureThreaded() override { server.Stop(); }

    // Returns a copy made under the lock, so the caller can read it while the server goes on
    // adding requests.
    std::vector<HttpRequest> Seen() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Seen;
    }
    bool StepWhile(const std::function<bool()>& done, int budget = 3000) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frames.Step();
            std::this_thread::sleep_for(kFramePause);
        }
        return done();
    }

    KilnTests::LoopbackHttpServer server;

private:
    std::vector<uint8_t> m_Png;
    std::mutex m_Lock;
    std::vector<HttpRequest> m_Seen;
};

TEST_F(AssetsManagerTextureThreaded, DownloadsATextureWithOrWithoutTheCache) {
    // The last row has a query already. The time parameter has to be joined to it with & and not a
    // second ?, or v would no longer read as "7".
    struct Case {
        const char* name;
        const char* path;
        bool noCache;
        const char* otherParam;
    } cases[] = {
        {"cached", "/pic.png", false, nullptr},
        {"no cache", "/pic.png", true, nullptr},
        {"no cache after a query", "/pic.png?v=7", true, "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded requests pile up over the rows, so each row compares with the count before it.
        const size_t before = Seen().size();
        std::vector<KilnEngine::Ref<KilnEngine::Texture2D>> got;
        manager->DownloadTexture(server.Url(c.path), [&got](KilnEngine::Ref<KilnEngine::Texture2D> t) { got.push_back(t); },
                                 c.noCache);
        ASSERT_TRUE(StepWhile([&got] { return !got.empty(); }));
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0]);
        EXPECT_EQ(got[0]->width(), 2);
        // The finished texture can't be read back from script code.
        EXPECT_FALSE(got[0]->isReadable());
        ASSERT_EQ(Seen().size(), before + 1);
        const HttpRequest request = Seen().back();
        // Comparing two booleans covers both directions: the header has to be there with noCache
        // and absent without it. The time parameter below is checked the same way.
        EXPECT_EQ(request.Header("Cache-Control") == "no-cache", c.noCache);
        EXPECT_EQ(!request.QueryParam("time").empty(), c.noCache);
        if (c.otherParam) {
            EXPECT_EQ(request.QueryParam(c.otherParam), "7");
        }
    }
}

TEST_F(AssetsManagerTextureThreaded, AFailedDownloadGivesNothing) {
    std::vector<KilnEngine::Ref<KilnEngine::Texture2D>> got;
    // No route answers this path. The callback still runs once, with a null texture, so a caller
    // can tell that the download is over.
    manager->DownloadTexture(server.Url("/missing.png"), [&got](KilnEngine::Ref<KilnEngine::Texture2D> t) { got.push_back(t); });
    ASSERT_TRUE(StepWhile([&got] { return !got.empty(); }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0]);
}

} // namespace
