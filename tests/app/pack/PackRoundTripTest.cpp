// kiln-pack's output read back the way the client reads it: the asset
// layer's manager and loader, the Lua host's chunk and proto loaders, and a
// whole host start to Main, over plain and encrypted content.

#include "PackTestSupport.h"

#include "app/pack/LuaBytecode.h"

#include "luabind/InstalledRegistry.h"
#include "startup/lua/LuaHostTestSupport.h"

#include "luart/LuaException.h"
#include "luart/LuaState.h"

#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using App::Pack::PackTool;
using PackTests::AsString;

const char* const kMain = R"(local json = require "cjson.safe"
local util = require "game/util"
function Main()
    packed_main = json.encode({ answer = util.answer })
end
)";
const char* const kUtil = "return { answer = 42 }\n";
const char* const kProto = "syntax = \"proto3\";\nmessage Login { string name = 1; }\n";
// Holds two-byte UTF-8 sequences, so a loader that changed the encoding would be noticed.
const char* const kHello = "h\xC3\xA9llo, w\xC3\xB6rld\n";

// (Lua encryption, bundle encryption, Lua bytecode)
class PackRoundTrip : public LuaHostTests::LuaHostTest,
                      public ::testing::WithParamInterface<std::tuple<bool, bool, bool>> {
protected:
    // These three read the tuple by position, in the order that Combine and ParamName use as well.
    bool LuaEncrypt() const { return std::get<0>(GetParam()); }
    bool AbEncrypt() const { return std::get<1>(GetParam()); }
    bool Bytecode() const { return std::get<2>(GetParam()); }

    // The host binds the registry as kiln-client's does.
    LuaBindTests::InstalledRegistry registry;

    void WriteSource(const std::string& relative, const std::string& content) const {
        source.Write(relative, content);
    }

    // The content tree, packed into the streaming folder, and the client set up to read it.
    void PackContent() {
        // Lists UI/Icons as a single-file folder, which is why Back.png later turns up in
        // ui/icons/back.ab and not in a bundle shared by the folder.
        WriteSource("Prefabs/base_settings/UpdatableGameConfig.asset", PackTests::SettingsJson(R"("UI/Icons")"));
        WriteSource("Prefabs/base_settings/preload.txt", "UI/Door.prefab\n");
        // Copies the ToLua scripts from the streaming folder into the source tree, so that they
        // are packed too and the host can find them in bundle mode.
        for (const auto& entry : fs::directory_iterator(LuaHostTests::StreamingRoot() + "/ToLua")) {
            if (entry.path().extension() != ".lua") continue;
            WriteSource(std::string("Lua/") + AppConst::ToLuaDir + "/" + entry.path().filename().string(),
                        KilnTests::ScratchFolder::Read(entry.path().string()));
        }
        WriteSource("Lua/main/Main.lua", kMain);
        WriteSource("Lua/game/util.lua", kUtil);
        WriteSource("Lua/module/protos/login.proto", kProto);
        WriteSource("UI/Icons/Back.png", PackTests::TinyPng(200));
        // Saved by an editor that writes a byte order mark.
        WriteSource("UI/Door.prefab", "\xEF\xBB\xBF" + PackTests::PrefabJson("Door", {"Assets/UI/Icons/Back.png"}));
        WriteSource("Texts/hello.txt", kHello);

        // Packs straight into the folder the client reads from, with just the switches this
        // parameter set calls for.
        std::vector<std::string> args{"--src", source.Path(), "--out", StreamingFolder(), "--quiet"};
        if (LuaEncrypt()) args.push_back("--lua-encrypt");
        if (AbEncrypt()) args.push_back("--ab-encrypt");
        if (Bytecode()) args.push_back("--lua-bytecode");
        std::ostringstream out;
        std::ostringstream err;
        // A fatal failure in a helper returns from the helper alone, so the calling test still
        // goes on to its own checks.
        ASSERT_EQ(PackTool::Run(args, out, err), PackTool::kExitSuccess) << err.str();

        // The client is told the same encryption settings the content was packed with. These
        // flags, and the bundle key below, have to be in place before PrepareManager.
        AppConst::IsLuaEncrypt = LuaEncrypt();
        AppConst::IsAbEncrypt = AbEncrypt();
        AppConst::ResBundleMode = true;
        AppConst::LuaBundleMode = true;
        // What the launcher does before it prepares the assets.
        if (AbEncrypt()) KilnEngine::AssetBundle::SetAssetBundleDecryptKey(AppConst::AbSxsd());
        ASSERT_TRUE(PrepareManager());
    }

    // Turns the callback-based load into a plain call: it steps until either callback has fired,
    // then returns the asset. After a failure or a timeout the expectations fail and the result is
    // null, so callers assert on it before using it.
    template <class T>
    KilnEngine::Ref<T> Load(const std::string& path) {
        KilnEngine::Ref<T> loaded;
        bool failed = false;
        manager->LoadAssetAsync<T>(path, Assets::AssetCacheLevel::Normal,
                                   [&loaded](KilnEngine::Ref<T> asset) { loaded = std::move(asset); },
                                   [&failed](std::string) { failed = true; });
        EXPECT_TRUE(StepUntil([&] { return loaded || failed; })) << path;
        EXPECT_FALSE(failed) << path;
        return loaded;
    }

    KilnTests::ScratchFolder source{"pack-src"};
};

TEST_P(PackRoundTrip, AssetsLoadThroughTheAssetManagerWithTheirDependencies) {
    PackContent();
    // Checked right after preparation, so an error logged while the manager started is not
    // mistaken for a failed load.
    for (const KilnEngine::LogEntry& entry : capture.Entries())
        EXPECT_NE(entry.type, KilnEngine::LogType::Error) << entry.condition;

    const KilnEngine::Ref<KilnEngine::TextAsset> hello = Load<KilnEngine::TextAsset>("Texts/hello.txt");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->text(), kHello);
    const KilnEngine::Ref<KilnEngine::TextAsset> preload =
        Load<KilnEngine::TextAsset>(Assets::AssetbundleMapping::kPreloadListPath);
    ASSERT_TRUE(preload);
    EXPECT_EQ(preload->text(), "UI/Door.prefab\n");

    // The prefab's bundle depends on the single-file texture bundle, which the
    // loader brings in first, so its asset table resolves.
    const KilnEngine::Ref<KilnEngine::Prefab> door = Load<KilnEngine::Prefab>("UI/Door.prefab");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->rootName(), "Door");
    ASSERT_EQ(door->content().assets().size(), 1u);
    const KilnEngine::Ref<KilnEngine::Object> texture = door->content().assets()[0].asset;
    ASSERT_TRUE(texture);
    // Nothing has asked for the texture by name yet; its bundle is present purely because the
    // prefab depends on it.
    EXPECT_TRUE(loader->TryGetAssetItemByBundleName("ui/icons/back.ab"));
    EXPECT_TRUE(KilnEngine::AssetBundle::FindLoaded("ui/icons/back.ab"));

    const KilnEngine::Ref<KilnEngine::Texture2D> back = Load<KilnEngine::Texture2D>("UI/Icons/Back.png");
    ASSERT_TRUE(back);
    // The same object, not an equal copy: the direct load must reuse what the prefab's dependency
    // brought in.
    EXPECT_EQ(back.Get(), texture.TryGet());
    EXPECT_EQ(back->width(), 2);
    // The image was made with red 200, which reads back as 200/255, about 0.784. The tolerance of
    // 0.001 is smaller than one colour step of 1/255, about 0.004, so 199 or 201 would fail.
    EXPECT_NEAR(back->GetPixel(0, 0).r, 200.0f / 255.0f, 1e-3f);
}

TEST_P(PackRoundTrip, ChunksAndProtoFilesReadBackThroughTheHostsLoaders) {
    PackContent();
    LuaFramework::LoadLuaFileUtils& chunks = LuaFramework::LoadLuaFileUtils::Instance();
    chunks.SetBundleMode(true);
    const auto read = [&chunks](const std::string& name) {
        size_t length = 0;
        const uint8_t* bytes = chunks.ReadFile(name, length);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string("<none>");
    };
    // Bytecode cannot be compared with the source text, so it is recognised by its form and then
    // checked to be the same under both spellings of the name.
    if (Bytecode()) {
        const std::string main = read("main/Main");
        EXPECT_TRUE(App::Pack::LuaBytecode::IsBytecode({reinterpret_cast<const uint8_t*>(main.data()), main.size()}));
        EXPECT_EQ(read("Lua/main/Main.lua"), main);
    } else {
        EXPECT_EQ(read("main/Main"), kMain);
        EXPECT_EQ(read("Lua/main/Main.lua"), kMain);
        EXPECT_EQ(read("game/util"), kUtil);
    }
    EXPECT_EQ(read("game/absent"), "<none>");

    Assets::Scripts::LoadProtoFileUtils& protos = Assets::Scripts::LoadProtoFileUtils::Instance();
    bool ready = false;
    // Protos are read from a bundle that loads asynchronously, so the read below waits until the
    // callback has reported it ready.
    protos.PrepareProtoAb([&ready] { ready = true; });
    ASSERT_TRUE(StepUntil([&ready] { return ready; }));
    size_t length = 0;
    const std::vector<uint8_t> proto = protos.ReadFile("module/protos/login", length);
    // Compares the first length bytes, since the length reported by the reader is what counts as
    // content.
    EXPECT_EQ(std::string(proto.begin(), proto.begin() + static_cast<std::ptrdiff_t>(length)), kProto);
}

TEST_P(PackRoundTrip, TheHostStartsFromThePackedContentAndMainRuns) {
    PackContent();
    const KilnEngine::Ref<Manager::LuaManager> host = ManagerBuilder::Get<Manager::LuaManager>();
    // The state may not exist yet when the host is fetched, so it is tested for null before
    // IsStarted is asked.
    ASSERT_TRUE(StepUntil([&host] { return host->LuaState() && host->LuaState()->IsStarted(); }));
    frames.Step(2);
    // A failed Lua assert arrives as a LuaException, which is caught so that its message appears
    // in the test report.
    try {
        // Main ran, with the JSON module it required from a chunk out of a bundle.
        host->LuaState()->DoString(R"(assert(packed_main == '{"answer":42}', tostring(packed_main)))");
        // Lua's # counts bytes, so it can be compared with the size of kProto directly.
        host->LuaState()->DoString(
            "assert(#Manager.LuaManager.Instance:LoadFile('module/protos/login') == " + std::to_string(std::string(kProto).size()) + ")");
    } catch (const LuaInterface::LuaException& error) {
        ADD_FAILURE() << error.Message();
    }
    for (const KilnEngine::LogEntry& entry : capture.Entries())
        EXPECT_NE(entry.type, KilnEngine::LogType::Error) << entry.condition;
}

TEST_P(PackRoundTrip, ErrorsInPackedChunksNameTheirFileAndLine) {
    // Must be written before PackContent, which packs whatever the source tree holds at that
    // moment. The call to error stands on the third line of this text.
    WriteSource("Lua/game/faulty.lua", "local M = {}\nfunction M.fail()\n  error('boom')\nend\nreturn M\n");
    PackContent();
    const KilnEngine::Ref<Manager::LuaManager> host = ManagerBuilder::Get<Manager::LuaManager>();
    ASSERT_TRUE(StepUntil([&host] { return host->LuaState() && host->LuaState()->IsStarted(); }));
    try {
        // The final true makes find search for plain text, so the dot in the name is no pattern.
        // The test also runs with bytecode, where file and line must have survived compilation.
        host->LuaState()->DoString(R"(local ok, message = pcall(require("game/faulty").fail)
assert(not ok and message:find("game/faulty.lua:3: boom", 1, true), tostring(message)))");
    } catch (const LuaInterface::LuaException& error) {
        ADD_FAILURE() << error.Message();
    }
}

// Gives each combination a distinct name of letters alone, as GoogleTest requires: (true, false,
// true) becomes LuaEncryptedBundlesPlainBytecode.
std::string ParamName(const ::testing::TestParamInfo<std::tuple<bool, bool, bool>>& info) {
    return std::string(std::get<0>(info.param) ? "LuaEncrypted" : "LuaPlain") +
           (std::get<1>(info.param) ? "BundlesEncrypted" : "BundlesPlain") + (std::get<2>(info.param) ? "Bytecode" : "");
}

// Three Booleans give 2 x 2 x 2 = 8 combinations, so each of the tests above runs eight times.
INSTANTIATE_TEST_SUITE_P(Content, PackRoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool()), ParamName);

} // namespace
