#pragma once
// DelegateFactory: the table from delegate type to its creator, so a Lua
// function (optionally with a self table) becomes the typed delegate a
// script stores in a delegate-typed property or passes as a callback.
// Invoking the delegate calls the Lua function protected with its arguments
// in order; a Lua error comes back as a LuaException from the invocation.
//
// Init clears and refills the table from the delegate types registered so
// far (DelegateTypes.cpp) and fills each type's creation, check and push
// slots in the run time. Every type also gets a Lua-callable constructor in
// the module tree, e.g. System.Action(fn [, self]) (LuaBinder).
//
// RemoveDelegate takes one Lua-backed entry out of an event's delegate, by
// its Lua function or by an equal delegate; the removed entry's references
// are released at the state's next collection step. Main thread only.

#include "luart/LuaApi.h"
#include "luart/LuaDelegateRemove.h"
#include "luart/LuaDelegateSlots.h"
#include "luart/LuaFunction.h"
#include "luart/LuaState.h"
#include "luart/LuaTable.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/Exceptions.h"

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace LuaFramework {

class DelegateFactory {
public:
    struct Entry {
        // The type's full Lua name ("System.Action").
        std::string LuaName;
        // Pushes a new delegate over the function at fnIdx (and the table at
        // selfIdx when selfIdx is not 0); nil for a nil function.
        void (*Create)(lua_State* L, int fnIdx, int selfIdx) = nullptr;
    };

    static void Init();
    // Whether Init has put the type in the table.
    static bool IsRegistered(std::type_index type);
    static const Entry* Find(std::type_index type);
    static size_t Count();
    // The registered types' Lua names, sorted.
    static std::vector<std::string> RegisteredNames();

    // D over a Lua function; D's shared do-nothing default for a nil or
    // released function. Throws System::InvalidOperationException naming the
    // type when Init has not registered it.
    template <class D>
    static D CreateDelegate(LuaInterface::LuaState& state, const std::shared_ptr<LuaInterface::LuaFunction>& fn,
                            const std::shared_ptr<LuaInterface::LuaTable>& self = nullptr) {
        RequireRegistered(typeid(D));
        const auto& create = LuaInterface::LuaDelegateSlots<D>::Create();
        return create(state, fn, self);
    }
    // By type, onto the Lua stack (the constructors' way in).
    static void CreateDelegate(std::type_index type, lua_State* L, int fnIdx, int selfIdx);

    template <class Sig>
    static System::Delegate<Sig> RemoveDelegate(const System::Delegate<Sig>& obj,
                                                const std::shared_ptr<LuaInterface::LuaFunction>& func) {
        return LuaInterface::LuaRemoveDelegate(obj, func);
    }
    template <class Sig>
    static System::Delegate<Sig> RemoveDelegate(const System::Delegate<Sig>& obj, const System::Delegate<Sig>& dg) {
        return LuaInterface::LuaRemoveDelegate(obj, dg);
    }

    // Adds D to the table and fills its slots (Init's step per type).
    template <class D>
    static void Register(std::string luaName) {
        LuaInterface::LuaRegisterDelegateType<D>();
        Table()[std::type_index(typeid(D))] = Entry{std::move(luaName), &CreateOnStack<D>};
    }

    // An empty table and empty run-time slots.
    static void ResetForTests();

private:
    template <class D>
    static void CreateOnStack(lua_State* L, int fnIdx, int selfIdx) {
        LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
        if (!state) throw System::InvalidOperationException("DelegateFactory.CreateDelegate> no LuaState for this lua_State");
        std::shared_ptr<LuaInterface::LuaFunction> fn = state->ToLuaFunction(fnIdx);
        if (!fn) {
            lua_pushnil(L);
            return;
        }
        std::shared_ptr<LuaInterface::LuaTable> self = selfIdx != 0 ? state->ToLuaTable(selfIdx) : nullptr;
        const D made = LuaInterface::LuaDelegateSlots<D>::Create()(*state, fn, self);
        LuaInterface::LuaPush(L, made);
    }
    static void RequireRegistered(std::type_index type);
    static std::unordered_map<std::type_index, Entry>& Table();
};

// The delegate types registered so far (DelegateTypes.cpp): Init's list.
void RegisterDelegateTypes();

} // namespace LuaFramework
