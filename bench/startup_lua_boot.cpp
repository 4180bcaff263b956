// Lua host start-up: from adding the host to "Main" returning, for 2 000 Lua
// chunks in 100 bundles that "Main" requires, with the content plain, with
// Lua encryption (chunks gzipped and scrambled), with Lua and bundle
// encryption, and the last two again with the chunks compiled to bytecode by
// the pack tool.
//
// The fair floor (BM_OpenBundlesCompileAndRunFloor) does what the host must
// do by the shortest path, on one thread: a Lua state with the standard
// libraries, every bundle opened with the engine's bundle reader (its index
// read, the key checked and each chunk decrypted when the bundles are
// sealed), each module chunk descrambled and gunzipped (when scrambled),
// compiled and run, its module kept. It does not register the bindings, run
// the run time's own Lua sources or "Main", use require and its loaders,
// open bundles on workers or step frames, which the host does.
//
// Bare floors beside it, from the same chunk bytes held in memory: the
// bundle files read whole and the chunks gunzipped (descrambled first when
// scrambled) alone, then also compiled (luaL_loadbuffer) in a bare Lua state
// without its libraries, then compiled and run as require runs a module.
//
// The content is built with kiln-pack's packer from a content tree in a temp
// folder, once per process.

#include "app/pack/ContentPacker.h"
#include "app/pack/LuaBytecode.h"

#include "luabind/DelegateFactory.h"
#include "luabind/LuaBindServices.h"

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetbundleLoader.h"
#include "startup/assets/AssetbundleMapping.h"
#include "startup/assets/AssetsManager.h"
#include "startup/lua/LoadLuaFileUtils.h"
#include "startup/lua/LoadProtoFileUtils.h"
#include "startup/lua/LuaChunkCodec.h"
#include "startup/lua/LuaManager.h"

#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/ConfigAssetTypes.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/GZipCodec.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/LuaObject.h"
#include "luart/LuaClient.h"
#include "luart/LuaFileUtils.h"
#include "luart/LuaState.h"
#include "support/SourceTree.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kBundles = 100;
constexpr int kChunksPerBundle = 20;
constexpr int kFunctionsPerChunk = 24;
// Frames are stepped back to back while the workers open bundles; give up after this long.
constexpr std::chrono::seconds kStartBudget{30};

enum Variant { kPlain = 0, kLuaEncrypted = 1, kAllEncrypted = 2, kBytecodeEncrypted = 3, kBytecodeAllEncrypted = 4 };
constexpr int kVariantCount = 5;
constexpr const char* kVariantNames[] = {"plain", "lua-encrypted", "lua-and-bundles-encrypted", "bytecode-lua-encrypted",
                                         "bytecode-lua-and-bundles-encrypted"};

bool LuaEncrypted(Variant variant) { return variant != kPlain; }
bool BundlesEncrypted(Variant variant) { return variant == kAllEncrypted || variant == kBytecodeAllEncrypted; }
bool Bytecode(Variant variant) { return variant == kBytecodeEncrypted || variant == kBytecodeAllEncrypted; }

std::string ModuleName(int bundle, int chunk) {
    char name[32];
    std::snprintf(name, sizeof(name), "mod_%02d/chunk_%02d", bundle, chunk);
    return name;
}

// A module of a few dozen small functions (about 2 KB), different per chunk.
std::string ChunkSource(int bundle, int chunk) {
    const int id = bundle * kChunksPerBundle + chunk;
    std::string source = "local M = { id = " + std::to_string(id) + ", name = \"" + ModuleName(bundle, chunk) + "\" }\n";
    for (int f = 0; f < kFunctionsPerChunk; ++f) {
        const std::string n = std::to_string(f);
        source += "function M.f" + n + "(a, b)\n  local t = { a, b, " + std::to_string(id * 31 + f) +
                  " }\n  if a > b then return t[1] * " + n + " else return t[2] + t[3] end\nend\n";
    }
    source += "return M\n";
    return source;
}

const char* const kMain = R"(local names = {}
for b = 0, 99 do
    for c = 0, 19 do names[#names + 1] = string.format("mod_%02d/chunk_%02d", b, c) end
end
function Main()
    local sum = 0
    for _, name in ipairs(names) do sum = sum + require(name).id end
    boot_sum = sum
end
)";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content of one variant: bundle files in its streaming folder, and the
// chunks for the floors.
struct VariantContent {
    std::string streaming;
    std::vector<std::string> bundleFiles;
    std::vector<std::vector<uint8_t>> gzipChunks; // what is gunzipped (descrambled first when scrambled)
    bool scrambled = false;
};

class Content {
public:
    static Content& Get() {
        static Content content;
        return content;
    }
    const VariantContent& Of(Variant variant) const { return m_Variants[variant]; }
    const std::string& Persistent() const { return m_Persistent; }
    ~Content() {
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }

private:
    Content() {
        m_Root = (fs::temp_directory_path() / ("kiln-lua-boot-bench-" + std::to_string(::getpid()))).string();
        m_Persistent = m_Root + "/persistent";
        fs::create_directories(m_Persistent);
        WriteTree(m_Root + "/src");
        for (int v = 0; v < kVariantCount; ++v) Build(static_cast<Variant>(v));
    }

    void Write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    void WriteTree(const std::string& src) {
        Write(src + "/Prefabs/base_settings/UpdatableGameConfig.asset",
              R"({"type": "UpdatableGameConfig", "value": {"SingleFileAbPathes": []}})");
        const fs::path runtime = TestSupport::SourceTree() / "content/streaming/ToLua";
        for (const auto& entry : fs::directory_iterator(runtime)) {
            if (entry.path().extension() == ".lua")
                Write(src + "/Lua/" + AppConst::ToLuaDir + "/" + entry.path().filename().string(), ReadText(entry.path()));
        }
        Write(src + "/Lua/main/Main.lua", kMain);
        Write(src + "/Lua/module/protos/login.proto", "syntax = \"proto3\";\n");
        for (int b = 0; b < kBundles; ++b) {
            for (int c = 0; c < kChunksPerBundle; ++c) {
                const std::string source = ChunkSource(b, c);
                Write(src + "/Lua/" + ModuleName(b, c) + ".lua", source);
                m_Sources.push_back(source);
                m_Names.push_back(ModuleName(b, c));
            }
        }
    }

    void Build(Variant variant) {
        VariantContent& out = m_Variants[variant];
        out.streaming = m_Root + "/" + kVariantNames[variant];
        out.scrambled = LuaEncrypted(variant);
        App::Pack::PackOptions options;
        options.src = m_Root + "/src";
        options.out = out.streaming;
        options.luaEncrypt = LuaEncrypted(variant);
        options.abEncrypt = BundlesEncrypted(variant);
        options.luaBytecode = Bytecode(variant);
        const App::Pack::PackResult packed = App::Pack::ContentPacker(options).Run();
        for (const App::Pack::HotFileEntry& file : packed.files) out.bundleFiles.push_back(out.streaming + "/" + file.path);
        // gzip is deterministic: the codec's encoding is the stored chunk.
        for (size_t i = 0; i < m_Sources.size(); ++i) {
            std::vector<uint8_t> chunk = Bytes(m_Sources[i]);
            if (Bytecode(variant)) chunk = App::Pack::LuaBytecode::Compile(chunk, "Lua/" + m_Names[i] + ".lua");
            out.gzipChunks.push_back(out.scrambled ? LuaFramework::LuaChunkCodec::Encode(chunk)
                                                   : Zipping::GZipCodec::Compress(chunk));
        }
    }

    std::string m_Root;
    std::string m_Persistent;
    std::vector<std::string> m_Sources;
    std::vector<std::string> m_Names;
    VariantContent m_Variants[kVariantCount];
};

void Configure(const Content& content, Variant variant) {
    KilnEngine::ApplicationSettings settings;
    settings.persistentDataPath = content.Persistent();
    settings.streamingAssetsPath = content.Of(variant).streaming;
    KilnEngine::Application::Configure(settings);
    AppConst::ResBundleMode = true;
    AppConst::LuaBundleMode = true;
    AppConst::IsLuaEncrypt = LuaEncrypted(variant);
    AppConst::IsAbEncrypt = BundlesEncrypted(variant);
    KilnEngine::AssetBundle::SetAssetBundleDecryptKey(BundlesEncrypted(variant) ? AppConst::AbSxsd() : "");
    ConfigAssetTypes::Register();
    // The host binds the registry as kiln-client's does.
    LuaFramework::LuaBindServices::Install();
}

// The first error the start logged, for a failed iteration.
std::string FirstError(const KilnEngine::LogCapture& capture, const std::string& what) {
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        if (entry.type == KilnEngine::LogType::Error || entry.type == KilnEngine::LogType::Exception)
            return what + ": " + entry.condition;
    }
    return what;
}

// Everything one start left behind, so the next starts from nothing.
void ResetHost() {
    KilnEngine::Kiln::ResetForTests();
    Manager::LuaManager::ResetForTests();
    LuaFramework::LoadLuaFileUtils::ResetForTests();
    Assets::Scripts::LoadProtoFileUtils::ResetForTests();
    LuaFramework::DelegateFactory::ResetForTests();
    LuaInterface::LuaFileUtils::ResetInstance();
    LuaInterface::LuaClient::ResetInstance();
    Manager::ReportManager::ResetForTests();
    Assets::AssetbundleMapping::ResetForTests();
    Assets::AssetbundleLoader::ResetForTests();
    Assets::AssetsManager::ResetForTests();
    Assets::AssetItem::ResetForTests();
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    KilnEngine::AssetBundle::UnloadAllAssetBundles(true);
}

void BM_HostStartToMain(benchmark::State& state) {
    const Variant variant = static_cast<Variant>(state.range(0));
    const Content& content = Content::Get();
    int64_t frames = 0;
    for (auto _ : state) {
        KilnEngine::FrameDriver driver;
        const KilnEngine::LogCapture capture; // keeps the console quiet too
        Configure(content, variant);
        const auto fail = [&](const std::string& what) {
            state.SkipWithError(FirstError(capture, what).c_str());
            ResetHost();
        };
        bool prepared = false;
        ManagerBuilder::Get<Assets::AssetsManager>()->Prepare([&prepared] { prepared = true; });
        if (!prepared) {
            fail("the assets did not prepare");
            break;
        }

        const auto start = std::chrono::steady_clock::now();
        const KilnEngine::Ref<Manager::LuaManager> host = ManagerBuilder::Get<Manager::LuaManager>();
        int steps = 0;
        bool started = false;
        while (!(started = host->LuaState() && host->LuaState()->IsStarted()) &&
               std::chrono::steady_clock::now() - start < kStartBudget) {
            driver.Step();
            ++steps;
            std::this_thread::yield(); // lets the workers run on a busy machine
        }
        const auto end = std::chrono::steady_clock::now();
        frames += steps;
        if (!started) {
            fail("the host did not start");
            break;
        }
        try {
            host->LuaState()->DoString("assert(boot_sum == 1999000)");
        } catch (const std::exception& error) {
            fail(error.what());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ResetHost();
    }
    state.SetLabel(kVariantNames[variant]);
    state.SetItemsProcessed(state.iterations() * kBundles * kChunksPerBundle);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
}
BENCHMARK(BM_HostStartToMain)->DenseRange(kPlain, kBytecodeAllEncrypted)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floors: the same files read whole, the same chunk bytes descrambled
// (when scrambled) and gunzipped into one reused buffer, and then, by
// `work`, nothing more, each chunk compiled, or compiled and run.
enum class LuaWork { None, Compile, CompileAndRun };

void ReadAndGunzip(benchmark::State& state, LuaWork work) {
    const Variant variant = static_cast<Variant>(state.range(0));
    const VariantContent& content = Content::Get().Of(variant);
    LuaFramework::LuaChunkCodec::Key key = LuaFramework::LuaChunkCodec::BuildKey();
    std::vector<uint8_t> input;
    std::vector<uint8_t> output(LuaFramework::LuaChunkCodec::kMaxDecodedBytes);
    for (auto _ : state) {
        lua_State* L = work == LuaWork::None ? nullptr : luaL_newstate();
        size_t total = 0;
        for (const std::string& file : content.bundleFiles) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            total += bytes.size();
        }
        for (const std::vector<uint8_t>& chunk : content.gzipChunks) {
            input.assign(chunk.begin(), chunk.end());
            if (content.scrambled) LuaFramework::LuaChunkCodec::Scramble(input, key);
            const size_t length = LuaFramework::LuaChunkCodec::Gunzip(input, output);
            total += length;
            if (L == nullptr) continue;
            int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(output.data()), length, "chunk");
            if (status == 0 && work == LuaWork::CompileAndRun) {
                status = lua_pcall(L, 0, 1, 0);
                // Kept, as package.loaded keeps a module.
                if (status == 0) {
                    std::string name = std::to_string(total);
                    name.insert(name.begin(), 'm');
                    lua_setglobal(L, name.c_str());
                }
            } else if (status == 0) {
                lua_pop(L, 1);
            }
            if (status != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
        }
        if (L != nullptr) lua_close(L);
        benchmark::DoNotOptimize(total);
    }
    LuaFramework::LuaChunkCodec::Wipe(key);
    state.SetLabel(kVariantNames[variant]);
    state.SetItemsProcessed(state.iterations() * kBundles * kChunksPerBundle);
}

void BM_ReadAndGunzipFloor(benchmark::State& state) { ReadAndGunzip(state, LuaWork::None); }
BENCHMARK(BM_ReadAndGunzipFloor)->DenseRange(kPlain, kBytecodeAllEncrypted)->Unit(benchmark::kMillisecond);

void BM_ReadGunzipAndCompileFloor(benchmark::State& state) { ReadAndGunzip(state, LuaWork::Compile); }
BENCHMARK(BM_ReadGunzipAndCompileFloor)->DenseRange(kPlain, kBytecodeAllEncrypted)->Unit(benchmark::kMillisecond);

void BM_ReadGunzipCompileAndRunFloor(benchmark::State& state) { ReadAndGunzip(state, LuaWork::CompileAndRun); }
BENCHMARK(BM_ReadGunzipCompileAndRunFloor)->DenseRange(kPlain, kBytecodeAllEncrypted)->Unit(benchmark::kMillisecond);

// Descrambles (when scrambled) and gunzips `stored` into `output`, or
// returns it as it is; the chunk's bytes and length.
std::pair<const uint8_t*, size_t> Decode(const VariantContent& content, const std::vector<uint8_t>& stored,
                                         const LuaFramework::LuaChunkCodec::Key& key, std::vector<uint8_t>& input,
                                         std::vector<uint8_t>& output) {
    if (!content.scrambled) return {stored.data(), stored.size()};
    input.assign(stored.begin(), stored.end());
    LuaFramework::LuaChunkCodec::Scramble(input, key);
    return {output.data(), LuaFramework::LuaChunkCodec::Gunzip(input, output)};
}

void BM_OpenBundlesCompileAndRunFloor(benchmark::State& state) {
    const Variant variant = static_cast<Variant>(state.range(0));
    const VariantContent& content = Content::Get().Of(variant);
    KilnEngine::AssetBundle::SetAssetBundleDecryptKey(BundlesEncrypted(variant) ? AppConst::AbSxsd() : "");
    LuaFramework::LuaChunkCodec::Key key = LuaFramework::LuaChunkCodec::BuildKey();
    std::vector<uint8_t> input;
    std::vector<uint8_t> output(LuaFramework::LuaChunkCodec::kMaxDecodedBytes);
    int64_t modules = 0;
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        std::vector<KilnEngine::Ref<KilnEngine::AssetBundle>> opened;
        std::string failure;
        for (const std::string& file : content.bundleFiles) {
            if (fs::path(file).extension() != ".ab") continue;
            KilnEngine::Ref<KilnEngine::AssetBundle> bundle = KilnEngine::AssetBundle::LoadFromFile(file);
            if (!bundle) {
                failure = "a bundle did not open: " + file;
                break;
            }
            opened.push_back(bundle);
            for (const std::string& name : bundle->GetAllAssetNames()) {
                if (name.find("/mod_") == std::string::npos ||
                    bundle->GetAssetTypeName(name) != KilnEngine::LuaObject::AssetTypeName)
                    continue;
                const KilnEngine::Ref<KilnEngine::LuaObject> chunk = bundle->LoadAsset<KilnEngine::LuaObject>(name);
                const auto [bytes, length] = Decode(content, chunk->bytes(), key, input, output);
                if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes), length, name.c_str()) != 0 ||
                    lua_pcall(L, 0, 1, 0) != 0) {
                    failure = lua_tostring(L, -1);
                    break;
                }
                // Kept, as package.loaded keeps a module.
                lua_setfield(L, LUA_GLOBALSINDEX, name.c_str());
                ++modules;
            }
            if (!failure.empty()) break;
        }
        for (const KilnEngine::Ref<KilnEngine::AssetBundle>& bundle : opened) {
            if (KilnEngine::AssetBundle* live = bundle.TryGet()) live->Unload(true);
        }
        lua_close(L);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
    LuaFramework::LuaChunkCodec::Wipe(key);
    KilnEngine::AssetBundle::SetAssetBundleDecryptKey("");
    if (state.iterations() > 0 && modules != state.iterations() * kBundles * kChunksPerBundle)
        state.SkipWithError("the floor did not find every module chunk");
    state.SetLabel(kVariantNames[variant]);
    state.SetItemsProcessed(state.iterations() * kBundles * kChunksPerBundle);
}
BENCHMARK(BM_OpenBundlesCompileAndRunFloor)->DenseRange(kPlain, kBytecodeAllEncrypted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
