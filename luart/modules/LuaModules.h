#pragma once

// Openers of the C modules we write ourselves (Debian ships no Lua 5.1 builds of them).
// Each follows the usual luaopen_ contract: it registers the module and returns it on the stack.
//
//   struct  global table "struct": pack(fmt, ...), unpack(fmt, s [, i]), size(fmt)
//   pack    adds pack/unpack and bpack/bunpack to the string table (lpack letters)
//   pb      global table "pb": protocol-buffer encode/decode of Lua tables
//
// See StructModule.cpp, PackModule.cpp and PbModule.cpp for the supported letters and value rules.

struct lua_State;

extern "C" {
int luaopen_struct(lua_State* L);
int luaopen_pack(lua_State* L);
int luaopen_pb(lua_State* L);
}
