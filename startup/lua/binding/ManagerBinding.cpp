// Manager.LuaManager as the Lua game sees it: Instance, LuaState,
// UnloadLuaSrcImmediate, GetLuaFunction, CallFunction, LuaGC, LoadFile,
// ClearProtoAssets, ClearLuaBundles and Destroy.

#include "startup/lua/binding/ModuleBindings.h"

#include "startup/lua/LuaManager.h"

#include "luart/LuaFunction.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <memory>
#include <string>

namespace LuaFramework::Bindings {

namespace {

using Manager::LuaManager;

// Argument 1 is the host in a colon call. An empty reference throws here, so no handler goes on to
// use a host that is gone.
LuaManager& Self(lua_State* L) {
    KilnEngine::Ref<LuaManager> self = LuaInterface::LuaCheck<KilnEngine::Ref<LuaManager>>(L, 1);
    if (!self) throw System::NullReferenceException("Manager.LuaManager: the host is gone");
    return *self.operator->();
}

// Pushes exactly one value on both paths, which is why callers can return 1. A null pointer
// becomes nil, so a script can test the result of a lookup. The qualified call selects the base's
// Push, which puts the function itself on the stack.
void PushFunction(lua_State* L, const std::shared_ptr<LuaInterface::LuaFunction>& function) {
    if (function) function->LuaBaseRef::Push(L);
    else lua_pushnil(L);
}

// Reads no argument, since the instance is static; Self would demand a host that the script is
// only now asking for.
int GetInstance(lua_State* L) {
    LuaInterface::LuaPush(L, LuaManager::Instance());
    return 1;
}

int GetLuaState(lua_State* L) {
    LuaInterface::LuaState* state = Self(L).LuaState();
    // The host has no state before Init and after Destroy; that reads as nil instead of raising an
    // error.
    if (!state) {
        lua_pushnil(L);
        return 1;
    }
    // The state owns itself; scripts only see it while it lives.
    LuaInterface::LuaPush(L, std::shared_ptr<LuaInterface::LuaState>(state, [](LuaInterface::LuaState*) {}));
    return 1;
}

int GetUnloadLuaSrcImmediate(lua_State* L) {
    LuaInterface::LuaPush(L, LuaManager::UnloadLuaSrcImmediate);
    return 1;
}

// The assigned value sits at index 2. Index 1 is left unchecked because the flag is static and
// needs no host.
int SetUnloadLuaSrcImmediate(lua_State* L) {
    LuaManager::UnloadLuaSrcImmediate = LuaInterface::LuaCheck<bool>(L, 2);
    return 0;
}

int GetLuaFunction(lua_State* L) {
    // The count includes the host: host:GetLuaFunction("Main") arrives as 2 arguments, while a
    // call with a dot and only the name arrives as 1.
    LuaInterface::LuaCheckArgCount(L, 2);
    LuaManager& host = Self(L);
    PushFunction(L, host.GetLuaFunction(LuaInterface::LuaCheck<std::string>(L, 2)));
    return 1;
}

// Despite the name, nothing is run: the function found is handed back, or nil, and the script
// calls it itself.
int CallFunction(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    LuaManager& host = Self(L);
    PushFunction(L, host.CallFunction(LuaInterface::LuaCheck<std::string>(L, 2)));
    return 1;
}

int LuaGC(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    Self(L).LuaGC();
    return 0;
}

int LoadFile(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    LuaManager& host = Self(L);
    // A failed read leaves as an exception before anything is pushed.
    LuaInterface::LuaPush(L, host.LoadFile(LuaInterface::LuaCheck<std::string>(L, 2)));
    return 1;
}

int ClearProtoAssets(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    Self(L).ClearProtoAssets();
    return 0;
}

int ClearLuaBundles(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    Self(L).ClearLuaBundles();
    return 0;
}

// Only sets the host's request flag, so statements after this call in the script still run with a
// live state.
int Destroy(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    // Closing the state under the running Lua call would free its stack.
    Self(L).RequestDestroy();
    return 0;
}

} // namespace

void BindManager(LuaInterface::LuaState& state) {
    using LuaInterface::LuaMember;
    using LuaInterface::LuaVarGuard;
    state.BeginModule("Manager");
    state.BeginClass<LuaManager, LuaInterface::LuaClient>("LuaManager");
    // The null setter leaves Instance and LuaState without a write handler; UnloadLuaSrcImmediate
    // is the one variable here given both.
    state.RegVar("Instance", LuaVarGuard<"Instance", GetInstance>, nullptr);
    state.RegVar("LuaState", LuaVarGuard<"LuaState", GetLuaState>, nullptr);
    state.RegVar("UnloadLuaSrcImmediate", LuaVarGuard<"UnloadLuaSrcImmediate", GetUnloadLuaSrcImmediate>,
                 LuaVarGuard<"UnloadLuaSrcImmediate", SetUnloadLuaSrcImmediate>);
    state.RegFunction("GetLuaFunction", LuaMember<GetLuaFunction>);
    state.RegFunction("CallFunction", LuaMember<CallFunction>);
    state.RegFunction("LuaGC", LuaMember<LuaGC>);
    state.RegFunction("LoadFile", LuaMember<LoadFile>);
    state.RegFunction("ClearProtoAssets", LuaMember<ClearProtoAssets>);
    state.RegFunction("ClearLuaBundles", LuaMember<ClearLuaBundles>);
    // Binds the deferring handler above, not LuaManager::Destroy, which would dispose the state at
    // once.
    state.RegFunction("Destroy", LuaMember<Destroy>);
    state.EndClass();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
