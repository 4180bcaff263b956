#pragma once
// Fixture of the registration tests: the asset layer's fixture (clean
// engine, scratch folders, fake frames, recorders), a started Lua state over
// the repository's run time sources with the delegate factory filled and
// every module bound, and the statics the registered classes keep reset
// around each test.

#include "startup/assets/AssetsTestSupport.h"

#include "startup/assets/cache/AssetsSlientPreloader.h"
#include "startup/assets/cache/BundleCache.h"
#include "startup/launch/UpdateHelper.h"
#include "luabind/DelegateFactory.h"
#include "luabind/LuaBinder.h"
#include "luabind/LuaTypeArgs.h"

#include "client/gameserver/seams/RecvCallbackRelease.h"
#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "client/sdk/CSdk.h"
#include "client/sdk/VoiceCallbackRelease.h"
#include "client/sdk/iOSNativeService.h"
#include "foundation/Singleton.h"
#include "foundation/config/DevelopServersConf.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/device/DevicePerformanceJudge.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "platform/voice/VoiceChatSdkSource.h"

#include "luart/LuaException.h"
#include "luart/LuaFileUtils.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaState.h"

#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerPrefs.h"
#include "support/SourceTree.h"

#include <memory>
#include <string>

namespace BindingTests {

// The checkout's content/streaming.
inline std::string StreamingRoot() { return (TestSupport::SourceTree() / "content/streaming").string(); }

class BindingTest : public AssetsTests::AssetsTest {
protected:
    BindingTest() {
        ResetBindingStatics();
        LuaInterface::LuaFileUtils::Instance().AddSearchPath(StreamingRoot());
        state = std::make_unique<LuaInterface::LuaState>();
        state->OpenLibs();
        state->OpenCJson();
        state->Start();
        LuaFramework::DelegateFactory::Init();
        LuaFramework::LuaBinder::Bind(*state);
        L = state->L();
    }
    ~BindingTest() override {
        state.reset();
        KilnEngine::Kiln::ResetForTests();
        ResetBindingStatics();
    }

    static void ResetBindingStatics() {
        LuaFramework::DelegateFactory::ResetForTests();
        LuaFramework::Bindings::LuaTypeArgs::Reset();
        LuaInterface::LuaFileUtils::ResetInstance();
        LuaInterface::LuaException::ResetHook();
        LuaInterface::ResetLastMemberException();
        DevicePerformanceJudge::ResetForTests();
        Launch::UpdateHelper::ResetForTests();
        Networking::HttpHelper::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        CustomSdk::iOSNativeService::ResetForTests();
        Manager::ReportManager::ResetForTests();
        Singleton<Saving::FileSave>::ResetForTests();
        Singleton<Saving::GamePlayerPrefs>::ResetForTests();
        Assets::BundleCache::ResetForTests();
        Assets::AssetsSlientPreloader::ResetForTests();
        Conf::DevelopServersConf::ResetForTests();
        RuntimeChannelInfo::ResetForTests();
        KilnEngine::PlayerPrefs::ResetForTests();
        Manager::RecvCallbackRelease::Reset();
        CustomSdk::VoiceCallbackRelease::Reset();
        KilnEngine::Voice::VoiceChatSdkSource::ResetForTests();
    }

    // Runs a chunk; "" on success, else the error text.
    std::string Run(const std::string& chunk) {
        try {
            state->DoString(chunk);
            return "";
        } catch (const LuaInterface::LuaException& error) {
            return error.Message();
        }
    }
    // The body's return value as tostring gives it (zero bytes kept);
    // "error: <text>" when the body fails.
    std::string Result(const std::string& body) {
        const std::string error = Run("__result = tostring((function() " + body + "\nend)())");
        if (!error.empty()) return "error: " + error;
        lua_getglobal(L, "__result");
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        std::string value = text ? std::string(text, length) : "";
        lua_pop(L, 1);
        return value;
    }
    // Sets a global to a value (through its stack trait).
    template <class T>
    void SetGlobal(const char* name, const T& value) {
        LuaInterface::LuaPush(L, value);
        lua_setglobal(L, name);
    }
    // A global's value read as T (through its stack trait).
    template <class T>
    T Global(const char* name) {
        lua_getglobal(L, name);
        T value = LuaInterface::LuaCheck<T>(L, -1);
        lua_pop(L, 1);
        return value;
    }

    std::unique_ptr<LuaInterface::LuaState> state;
    lua_State* L = nullptr;
};

} // namespace BindingTests
