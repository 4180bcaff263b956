/*
 * Checks what a state holds after the binder has run: a table for each named module, classes under
 * their full names, and components that return as their own class with the inherited methods in
 * reach. The checks go through short scripts whose results are compared as text. The last test
 * uses several modules in one script, so that they are shown to work side by side.
 */
#include "BindingTestSupport.h"

#include <gmock/gmock.h>

#include <string>

using namespace BindingTests;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
class LuaBinderRegistration : public BindingTest {};
} // namespace

TEST_F(LuaBinderRegistration, BindLogsItsCostOnceAndLaysOutEveryModule) {
    size_t costLines = 0;
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        // rfind with position 0 matches at the start only, so a line that merely contains the
        // phrase is not counted.
        if (entry.condition.rfind("Register lua type cost time: ", 0) == 0) ++costLines;
    }
    EXPECT_EQ(costLines, 1u);
    for (const LuaFramework::LuaModuleBinding& module : LuaFramework::LuaBinder::Modules()) {
        // A module with an empty name has no table of its own to look up: its classes are globals.
        if (std::string(module.Name).empty()) continue;
        SCOPED_TRACE(module.Name);
        EXPECT_EQ(Result(std::string("return type(") + module.Name + ")"), "table");
    }
    // Classes carry their full names; the global module's sit in _G.
    for (const char* name : {"Helper.Util", "CustomSdk.CSdk", "Networking.HttpHelper", "Launch.UpdateHelper",
                             "Assets.BundleCache", "Assets.AssetsSlientPreloader", "Manager.KWRManager",
                             "Saving.FileSave", "Conf.DevelopServersConf", "AppConst", "ManagerBuilder",
                             "DevicePerformanceJudge.DeviceInfoBuilder", "Singleton_Saving_GamePlayerPrefs",
                             "KilnEngine.MonoBehaviour"}) {
        SCOPED_TRACE(name);
        // rawget skips metatables, so a class without its own '.name' cannot pass by answering
        // with an inherited one.
        EXPECT_EQ(Result(std::string("return rawget(") + name + ", '.name')"), name);
    }
}

TEST_F(LuaBinderRegistration, ComponentsComeBackAsTheirClassAlongTheEngineChain) {
    // The asset manager's class derives from KilnEngine.MonoBehaviour, so the
    // component extensions reach it.
    EXPECT_EQ(Result("local m = ManagerBuilder.Get(Assets.AssetsManager) "
                     "return getmetatable(m)['.name'] .. ' ' .. type(m.GetRootCanvas) .. ' ' .. type(m.Prepare)"),
              "Assets.AssetsManager function function");
    EXPECT_EQ(Result("return getmetatable(ManagerBuilder.ManagerGo)['.name']"), "KilnEngine.SceneObject");
}

TEST_F(LuaBinderRegistration, ABoundStateStartsMainStyleScriptsThatUseSeveralModules) {
    // The version must come back from AppConst equal to the one stored, so the comparison covers
    // the round trip of an object between two modules.
    EXPECT_EQ(Run(R"(
        local ok, host = Networking.HttpHelper.TryGetHost("https://cdn.example.com/a", nil, nil)
        assert(ok and host == "cdn.example.com")
        local v = RemoteVersion.New("1.0.0")
        AppConst.RemoteVer = v
        assert(AppConst.RemoteVer == v and AppConst.RemoteHotVer == "0")
        Saving.FileSave.Instance:SetString("lang", "en")
        assert(Saving.FileSave.Instance:GetString("lang") == "en")
    )"),
              "");
}
