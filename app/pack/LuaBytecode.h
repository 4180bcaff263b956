#pragma once
// LuaBytecode: a Lua chunk compiled ahead of time by the client's own LuaJIT,
// so the host loads bytecode instead of parsing source at every start.
//
// The chunk is compiled under the name the host's loader gives it at
// require ("@" + the module path under "Lua/", with ".lua"), so error
// messages and tracebacks read as they would from source. Line information is
// kept. Bytecode is tied to the LuaJIT build that wrote it: content is packed
// with the tool built alongside the client.
//
// A syntax error is a PackError naming the file and Lua's message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace App::Pack {

class LuaBytecode {
public:
    // `path` is the content path ("Lua/main/Main.lua").
    static std::vector<uint8_t> Compile(std::span<const uint8_t> source, std::string_view path);
    // "@main/Main.lua" for "Lua/main/Main.lua".
    static std::string ChunkNameOf(std::string_view path);
    // LuaJIT bytecode starts with ESC 'L' 'J'; the loader tells the two apart by it.
    static bool IsBytecode(std::span<const uint8_t> chunk) noexcept;
};

} // namespace App::Pack
