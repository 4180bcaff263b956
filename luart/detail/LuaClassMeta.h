#pragma once
// The Lua side of registered classes. A class table is also the metatable
// of its instances:
//   ".name"  full Lua name        ".base"  base class table or nil
//   ".get"   getters by name      ".set"   setters by name
//   ".box"   true (instances are ObjectBox userdata)
//   methods and constants by name, plus __index/__newindex/__gc/__tostring,
//   and __eq on engine classes only (the engine's equality: destroyed
//   objects equal each other)
// A static library's table has only the name and the accessor tables: it
// never has instances, so no instance metamethods, no __eq, no __tostring.
// Lookups search the class, then its base chain. Class tables share one
// metatable, so static variables work on the class table too.

#include "luart/LuaApi.h"
#include "luart/LuaObjectBox.h"

#include <string>

namespace LuaInterface::detail {

enum class ClassTableKind { Class, EngineClass, StaticLib };

void InstallClassMeta(lua_State* L);
// New class table on the stack; baseIdx 0 for none.
void PushNewClassTable(lua_State* L, const std::string& fullName, int baseIdx,
                       ClassTableKind kind = ClassTableKind::Class);
// Marks the class at idx as having members that need the instance
// (variables, events).
void MarkInstanceAccessors(lua_State* L, int idx);
// Called when a class is complete: without instance accessors anywhere in
// its chain, instances index the class table directly (method lookups stay
// inside the VM); otherwise through the closure and the C lookup.
void FinishClassTable(lua_State* L, int idx);
// The class table used for objects of no registered class.
void PushFallbackClass(lua_State* L);
// The ObjectBox behind idx, or nullptr when it is not one.
ObjectBox* ToBox(lua_State* L, int idx);
// New ObjectBox userdata with the class table at classIdx.
ObjectBox* NewBox(lua_State* L, int classIdx);
// Pushes the getter/setter pair that implements an event property; the
// class is named by its full Lua name in the setter's error text.
void PushEventAccessors(lua_State* L, const std::string& classFullName, const std::string& eventName,
                        lua_CFunction add, lua_CFunction remove);
// t[name] = f without metamethods (class tables refuse unknown names).
void RawSetFunction(lua_State* L, int tableIdx, const char* name, lua_CFunction f);
// A getter returning the constant on top of the stack (pops it).
void PushConstantGetter(lua_State* L);

} // namespace LuaInterface::detail
