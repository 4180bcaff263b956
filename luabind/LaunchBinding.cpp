// Launch.UpdateHelper as scripts see it: every operation but the one that
// hands out the panel (ShowAlert returns the AlertPanel): scripts call the
// Lua entry ShowAlertLua, under its own name and as ShowAlert;
// ClearGameCache, ClearCacheAssetInApp, ClearLanguageCode,
// SetHealthAdvicePlayFinish, IsLocalAppVerGreaterThan, and the read-write
// OnHealthAdvicePlayFinish and isHealthAdvicePlayFinish; the missing-file
// check CheckMissingFiles with its options Launch.CheckMissingFileOpt
// (constructor and its six fields, read and write).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "startup/launch/CheckMissingFileOpt.h"
#include "startup/launch/UpdateHelper.h"

namespace LuaFramework::Bindings {

void BindLaunch(LuaInterface::LuaState& state) {
    using Launch::CheckMissingFileOpt;
    using Launch::UpdateHelper;
    state.BeginModule("Launch");

    state.BeginClass<CheckMissingFileOpt>("CheckMissingFileOpt", LuaInterface::LuaState::kRootClassName);
    Constructor<CheckMissingFileOpt>(state);
    Field<"patchRoot", &CheckMissingFileOpt::patchRoot>(state);
    Field<"callback", &CheckMissingFileOpt::callback>(state);
    Field<"localVer", &CheckMissingFileOpt::localVer>(state);
    Field<"checkMd5", &CheckMissingFileOpt::checkMd5>(state);
    Field<"checkSize", &CheckMissingFileOpt::checkSize>(state);
    Field<"_delegator", &CheckMissingFileOpt::_delegator>(state);
    state.EndClass();

    state.BeginStaticLibs("UpdateHelper");
    Function<"ShowAlert", &UpdateHelper::ShowAlertLua>(state);
    Function<"ShowAlertLua", &UpdateHelper::ShowAlertLua>(state);
    Function<"ClearGameCache", &UpdateHelper::ClearGameCache>(state);
    Function<"ClearCacheAssetInApp", &UpdateHelper::ClearCacheAssetInApp>(state);
    Function<"ClearLanguageCode", &UpdateHelper::ClearLanguageCode>(state);
    Function<"SetHealthAdvicePlayFinish", &UpdateHelper::SetHealthAdvicePlayFinish>(state);
    Function<"IsLocalAppVerGreaterThan", &UpdateHelper::IsLocalAppVerGreaterThan>(state);
    Function<"CheckMissingFiles", &UpdateHelper::CheckMissingFiles>(state);
    StaticProperty<"OnHealthAdvicePlayFinish", &UpdateHelper::OnHealthAdvicePlayFinish,
                   &UpdateHelper::set_OnHealthAdvicePlayFinish>(state);
    StaticProperty<"isHealthAdvicePlayFinish", &UpdateHelper::isHealthAdvicePlayFinish,
                   &UpdateHelper::set_isHealthAdvicePlayFinish>(state);
    state.EndStaticLibs();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
