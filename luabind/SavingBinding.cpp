// Saving.FileSave and Saving.GamePlayerPrefs: constructor, DeleteAll,
// DeleteKey, GetFloat, GetInt and GetString with one or two arguments,
// HasKey, Save, SetFloat, SetInt, SetString, and on FileSave the field
// ImmediatelySaveMode. The single instance of each is reached through the
// Instance property of its singleton base (GlobalBinding.cpp).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "foundation/Singleton.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"

#include <optional>
#include <string>

namespace LuaFramework::Bindings {

namespace {

template <class T, LuaName FullName>
void BindStoreMembers(LuaInterface::LuaState& state) {
    using OptionalText = std::optional<std::string>;
    Constructor<T>(state);
    Method<"DeleteAll", &T::DeleteAll>(state);
    Method<"DeleteKey", &T::DeleteKey>(state);
    Overloaded<"GetFloat", kJoinedName<FullName, "GetFloat">,
               MethodForm<static_cast<float (T::*)(const std::string&)>(&T::GetFloat)>,
               MethodForm<static_cast<float (T::*)(const std::string&, float)>(&T::GetFloat)>>(state);
    Overloaded<"GetInt", kJoinedName<FullName, "GetInt">,
               MethodForm<static_cast<int (T::*)(const std::string&)>(&T::GetInt)>,
               MethodForm<static_cast<int (T::*)(const std::string&, int)>(&T::GetInt)>>(state);
    Overloaded<"GetString", kJoinedName<FullName, "GetString">,
               MethodForm<static_cast<OptionalText (T::*)(const std::string&)>(&T::GetString)>,
               MethodForm<static_cast<OptionalText (T::*)(const std::string&, const OptionalText&)>(&T::GetString)>>(
        state);
    Method<"HasKey", &T::HasKey>(state);
    Method<"Save", &T::Save>(state);
    Method<"SetFloat", &T::SetFloat>(state);
    Method<"SetInt", &T::SetInt>(state);
    Method<"SetString", &T::SetString>(state);
}

} // namespace

void BindSaving(LuaInterface::LuaState& state) {
    state.BeginModule("Saving");
    state.BeginClass<Saving::FileSave, Singleton<Saving::FileSave>>("FileSave");
    BindStoreMembers<Saving::FileSave, "Saving.FileSave">(state);
    Field<"ImmediatelySaveMode", &Saving::FileSave::ImmediatelySaveMode>(state);
    state.EndClass();
    state.BeginClass<Saving::GamePlayerPrefs, Singleton<Saving::GamePlayerPrefs>>("GamePlayerPrefs");
    BindStoreMembers<Saving::GamePlayerPrefs, "Saving.GamePlayerPrefs">(state);
    state.EndClass();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
