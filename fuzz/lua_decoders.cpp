// The Lua C modules' decoders on bytes from outside, called from Lua as a
// game calls them: pb.decode of the game's messages (every field kind, proto3
// and proto2), pb.load of a descriptor set, struct.unpack and
// string.bunpack with a format and a start from the input too. A message
// that decodes must encode and decode again to the same table; an unpack
// never reports a position past the end of its data. Any other failure
// must be a Lua error, never a crash.
//
// Input: a mode byte, then
//   mode 0, 1  the bytes of a fuzz.All (proto3) / fuzz2.Legacy (proto2) message
//   mode 2     a descriptor set for pb.load
//   mode 3, 4  a format length byte n, a start byte (0: none), n bytes of
//              format, the data: struct.unpack / string.bunpack

#include "FuzzSupport.h"

#include "luart/modules/LuaModules.h"

#include <google/protobuf/stubs/logging.h>
#include <lua.hpp>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr const char* kSchema3 = R"(
syntax = "proto3";
package fuzz;
enum Kind { KIND_ZERO = 0; KIND_ONE = 1; KIND_BIG = 1000; KIND_NEGATIVE = -7; }
message Inner {
  int32 a = 1;
  string s = 2;
  repeated Inner children = 3;
}
message All {
  int32 i32 = 1; int64 i64 = 2; uint32 u32 = 3; uint64 u64 = 4; sint32 s32 = 5; sint64 s64 = 6;
  fixed32 f32 = 7; fixed64 f64 = 8; sfixed32 sf32 = 9; sfixed64 sf64 = 10; float fl = 11; double db = 12;
  bool b = 13; string str = 14; bytes raw = 15; Kind kind = 16; Inner inner = 17;
  repeated int32 packed = 18; repeated string names = 19; repeated Inner items = 20;
  map<string, int64> counts = 21; map<int32, Inner> by_id = 22; map<uint64, Kind> kinds_by = 23;
  oneof choice { string text = 24; Inner node = 25; int64 number = 26; }
  repeated Kind kinds = 27; repeated uint64 wide = 28; repeated double reals = 29 [packed = false];
  map<bool, bytes> flags = 30;
}
)";

constexpr const char* kSchema2 = R"(
syntax = "proto2";
package fuzz2;
message Legacy {
  enum E { A = 1; B = 2; }
  required int32 id = 1;
  optional string name = 2 [default = "x"];
  optional int64 big = 3 [default = -5];
  repeated int32 unpacked = 4;
  optional Legacy next = 5;
  optional group G = 6 { optional int32 v = 7; }
  optional E e = 8 [default = B];
  repeated E es = 9 [packed = true];
  optional uint64 huge = 10 [default = 18446744073709551615];
  optional double ratio = 11 [default = nan];
}
)";

// Raises "fuzz check: ..." when a promise breaks; any other error is a
// refusal of the input.
constexpr const char* kDriver = R"(
local function same(a, b, seen)
  if a ~= a and b ~= b then return true end -- NaN
  if type(a) ~= type(b) then return false end
  if type(a) ~= "table" then return a == b end
  for k, v in pairs(a) do
    if not same(v, b[k]) then return false end
  end
  for k in pairs(b) do
    if a[k] == nil then return false end
  end
  return true
end

local function check(holds, what)
  if not holds then error("fuzz check: " .. what, 0) end
end

function decode_again(type_name, bytes)
  local ok, message = pcall(pb.decode, type_name, bytes)
  if not ok then return end
  local encoded_ok, encoded = pcall(pb.encode, type_name, message)
  if not encoded_ok then
    -- proto2 decodes without its required fields, but never encodes without them.
    check(tostring(encoded):find("misses required fields", 1, true) ~= nil,
          "a decoded message encodes: " .. tostring(encoded))
    return
  end
  check(same(message, pb.decode(type_name, encoded)), "a decoded message encodes to itself")
end

local function check_position(position, data)
  check(type(position) == "number" and position >= 1 and position <= #data + 1,
        "an unpack ends within its data")
end

function unpack_struct(format, data, start)
  local results = {pcall(struct.unpack, format, data, start)}
  if results[1] then check_position(results[#results], data) end
end

function unpack_lpack(format, data, start)
  local ok, position = pcall(string.bunpack, data, format, start)
  if ok then check_position(position, data) end
end
)";

// pb.load in a fresh state: every loaded message type is looked at,
// decoded from nothing and encoded from an empty table.
constexpr const char* kLoadDriver = R"(
function load_descriptors(bytes)
  if not pcall(pb.load, bytes) then return end
  for name, _, kind in pb.types() do
    if kind ~= "enum" then
      for _ in pb.fields(name) do end
      pcall(pb.decode, name, "")
      pcall(pb.encode, name, {})
    end
  end
end
)";

// Loads a schema, then decodes every message type from nothing and encodes
// it from an empty table.
constexpr const char* kWarmUp = R"(
function warm_up(schema)
  pb.loadproto(schema)
  for name, _, kind in pb.types() do
    if kind ~= "enum" then
      pb.decode(name, "")
      pcall(pb.encode, name, {})
    end
  end
end
)";

std::string_view ErrorText(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    return text ? std::string_view(text, length) : std::string_view("(an error without a message)");
}

lua_State* NewState() {
    lua_State* L = luaL_newstate();
    Fuzz::Check(L != nullptr, "a Lua state can be made");
    luaL_openlibs(L);
    for (lua_CFunction opener : {luaopen_struct, luaopen_pack, luaopen_pb}) {
        lua_pushcfunction(L, opener);
        Fuzz::Check(lua_pcall(L, 0, 0, 0) == 0, "the C modules open");
    }
    return L;
}

void Run(lua_State* L, std::string_view code) {
    if (luaL_loadbuffer(L, code.data(), code.size(), "=fuzz") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        Fuzz::Fail(ErrorText(L));
}

// The game's state: the driver and the schema loaded, every type decoded
// and encoded once, closed at exit. The leak checker can't see into
// LuaJIT's memory, so what the state keeps (the loaded types, their
// message prototypes) is made with the checker off; whatever a decode
// loses later is still found.
class GameState {
public:
    GameState() {
        __lsan::ScopedDisabler unchecked;
        m_L = NewState();
        Run(m_L, kDriver);
        Run(m_L, kWarmUp);
        for (const char* schema : {kSchema3, kSchema2}) {
            lua_getglobal(m_L, "warm_up");
            lua_pushstring(m_L, schema);
            if (lua_pcall(m_L, 1, 0, 0) != 0) Fuzz::Fail(ErrorText(m_L));
        }
        lua_settop(m_L, 0);
    }
    ~GameState() { lua_close(m_L); }
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
    lua_State* L() const noexcept { return m_L; }

private:
    lua_State* m_L = nullptr;
};

lua_State* Game() {
    static const GameState game;
    return game.L();
}

// Calls the driver's function with string arguments (a start of 0 is nil).
void Call(lua_State* L, const char* function, std::string_view first, std::string_view second, int start = 0) {
    lua_getglobal(L, function);
    lua_pushlstring(L, first.data(), first.size());
    lua_pushlstring(L, second.data(), second.size());
    if (start > 0)
        lua_pushnumber(L, start);
    else
        lua_pushnil(L);
    // The driver catches the decoders' own errors: one that escapes is a fault.
    if (lua_pcall(L, 3, 0, 0) != 0) Fuzz::Fail(ErrorText(L));
    lua_settop(L, 0);
}

// pb.load changes the loaded types, so it runs in a state of its own.
void LoadDescriptors(std::string_view bytes) {
    lua_State* L = NewState();
    Run(L, kLoadDriver);
    Call(L, "load_descriptors", bytes, {});
    lua_close(L);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged strings are the input's; libprotobuf's log of each only slows the run.
    google::protobuf::SetLogHandler(nullptr);
    Game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view rest = Fuzz::AsText(data + 1, size - 1);
    lua_State* L = Game();
    switch (data[0] % 5) {
    case 0: Call(L, "decode_again", "fuzz.All", rest); break;
    case 1: Call(L, "decode_again", "fuzz2.Legacy", rest); break;
    case 2: LoadDescriptors(rest); break;
    default: {
        if (rest.size() < 2) return 0;
        const size_t formatLength = std::min<size_t>(static_cast<uint8_t>(rest[0]), rest.size() - 2);
        const int start = static_cast<uint8_t>(rest[1]);
        const std::string_view format = rest.substr(2, formatLength);
        const std::string_view bytes = rest.substr(2 + formatLength);
        Call(L, data[0] % 5 == 3 ? "unpack_struct" : "unpack_lpack", format, bytes, start);
        break;
    }
    }
    return 0;
}
