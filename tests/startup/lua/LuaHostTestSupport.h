#pragma once
// Fixture of the Lua host tests: the asset layer's fixture (clean engine,
// scratch folders, recorders) plus the Lua host's statics reset (no bind
// step installed: a suite that starts a host installs one), and helpers
// that build Lua content into bundles the way the content build lays it
// out: chunk "Lua/<name>.lua" as the LuaObject "Assets/Lua/<name>.lua" in the
// bundle of its folder, proto files in "lua/module/protos.ab", the bridge's
// own Lua sources under "Lua/" + AppConst::ToLuaDir, each scrambled and
// gzipped when asked.

#include "startup/assets/AssetsTestSupport.h"

#include "startup/lua/LoadLuaFileUtils.h"
#include "startup/lua/LoadProtoFileUtils.h"
#include "startup/lua/LuaChunkCodec.h"
#include "startup/lua/LuaManager.h"
#include "startup/lua/seams/AudioConfigs.h"
#include "startup/lua/seams/LogPanelFont.h"
#include "startup/lua/seams/LuaBindStep.h"

#include "client/gameserver/seams/RecvCallbackRelease.h"
#include "client/sdk/VoiceCallbackRelease.h"
#include "client/report/ReportManager.h"
#include "foundation/config/BuildSecrets.h"

#include "luart/LuaException.h"
#include "luart/LuaFileUtils.h"
#include "luart/LuaMemberGuard.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/SceneManager.h"
#include "support/SourceTree.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace LuaHostTests {

// The checkout's content/streaming.
inline std::string StreamingRoot() { return (TestSupport::SourceTree() / "content/streaming").string(); }

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The bundle of an adjusted chunk name without single-file folders.
inline std::string FolderBundle(const std::string& adjusted) {
    const size_t slash = adjusted.rfind('/');
    return Lower(slash == std::string::npos ? std::string() : adjusted.substr(0, slash)) + ".ab";
}

class LuaHostTest : public AssetsTests::AssetsTest {
protected:
    LuaHostTest() {
        ResetHostStatics();
        AppConst::LuaBundleMode = true;
    }
    ~LuaHostTest() override {
        // Hosts go with the engine's objects; their states close first.
        KilnEngine::Kiln::ResetForTests();
        ResetHostStatics();
    }

    static void ResetHostStatics() {
        Manager::LuaManager::ResetForTests();
        LuaFramework::LoadLuaFileUtils::ResetForTests();
        Assets::Scripts::LoadProtoFileUtils::ResetForTests();
        LuaFramework::Seams::AudioConfigs::Reset();
        LuaFramework::Seams::LogPanelFont::Reset();
        LuaFramework::Seams::LuaBindStep::Reset();
        LuaInterface::LuaFileUtils::ResetInstance();
        LuaInterface::LuaException::ResetHook();
        LuaInterface::ResetLastMemberException();
        LuaInterface::LuaClient::ResetInstance();
        Manager::ReportManager::ResetForTests();
        // Every host start installs the game connection's and the voice service's callback release.
        Manager::RecvCallbackRelease::Reset();
        CustomSdk::VoiceCallbackRelease::Reset();
        BuildSecrets::Reset();
        KilnEngine::Input::ResetForTests();
    }

    std::vector<uint8_t> Stored(const std::string& source, bool encrypt) const {
        return encrypt ? LuaFramework::LuaChunkCodec::Encode(Bytes(source)) : Bytes(source);
    }

    // A chunk by module name ("main/Main"); returns its bundle's name.
    std::string AddChunk(KilnEngine::BundleBuilder& builder, const std::string& moduleName, const std::string& source,
                         bool encrypt = false) const {
        const std::string adjusted = LuaFramework::LoadLuaFileUtils::AdjustChunkName(moduleName);
        const std::string bundle = FolderBundle(adjusted);
        builder.Bundle(bundle).AddLua("Assets/" + adjusted, Stored(source, encrypt));
        return bundle;
    }
    void AddProto(KilnEngine::BundleBuilder& builder, const std::string& name, const std::string& text,
                  bool encrypt = false) const {
        const std::string adjusted = Assets::Scripts::LoadProtoFileUtils::AdjustProtoName(name);
        builder.Bundle(FolderBundle(adjusted)).AddLua("Assets/" + adjusted, Stored(text, encrypt));
    }
    // The bridge's own Lua sources, as the pack tool lays them out.
    void AddRuntimeSources(KilnEngine::BundleBuilder& builder, bool encrypt = false) const {
        const std::string folder = StreamingRoot() + "/ToLua";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".lua") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            AddChunk(builder, std::string(AppConst::ToLuaDir) + "/" + entry.path().stem().string(), source, encrypt);
        }
    }
};

} // namespace LuaHostTests
