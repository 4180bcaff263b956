#pragma once
// Lua tables to protocol-buffer messages and back, through reflection.
//
// Values: numbers for the 32-bit and floating kinds; 64-bit integers as Lua
// numbers while |v| <= 2^53 (exact) and as decimal strings beyond; on encode a
// 64-bit field also takes a decimal string (optionally "#"-prefixed or with an
// "LL"/"ULL" suffix) or any value whose __tostring gives one (LuaJIT's int64
// cdata, our int64 userdata). bool as boolean; string and bytes as Lua strings;
// enums as value names (numbers are accepted on encode; unknown numbers of open
// enums decode as numbers); nested messages as tables; repeated fields as arrays;
// maps as tables keyed by the map key.
// Decode fills every singular scalar field outside a oneof with its value or
// default, gives repeated fields and maps an (empty) table, and leaves unset
// messages and unset oneof members nil. Encode ignores keys that are not fields.

#include "luart/modules/PbRegistry.h"

#include <google/protobuf/message.h>
#include <lua.hpp>

namespace LuaInterface::Modules {

// Deeper nesting is refused; it matches libprotobuf's own parse limit.
constexpr int kPbMaxDepth = 100;

// Fills message from the table at index; throws ModuleError naming the field.
void PbEncodeTable(lua_State* L, int index, google::protobuf::Message& message, int depth = 0);
// Pushes a new table for message.
void PbPushMessage(lua_State* L, const google::protobuf::Message& message, int depth = 0);
// Pushes the default of a singular field the way decode shows it (nil for messages).
void PbPushFieldDefault(lua_State* L, const google::protobuf::FieldDescriptor* field);

} // namespace LuaInterface::Modules
