/*
 * Turns Lua source into LuaJIT bytecode. Compile opens a fresh Lua state for each call, loads the
 * source as a chunk without running it, and dumps the loaded function through AppendBytes into a
 * byte vector. ChunkNameOf supplies the name stored in that chunk, and IsBytecode lets input that
 * is already compiled skip these steps.
 */
#include "app/pack/LuaBytecode.h"

#include "app/pack/PackError.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>

namespace App::Pack {

namespace {

constexpr std::string_view kLuaFolderPrefix = "Lua/";
constexpr std::string_view kLuaExtension = ".lua";
constexpr uint8_t kBytecodeMark[] = {0x1B, 'L', 'J'};

struct StateCloser {
    void operator()(lua_State* L) const noexcept { lua_close(L); }
};

// lua_dump calls this for each piece it writes; a nonzero return would end the dump as a failure.
int AppendBytes(lua_State*, const void* bytes, size_t size, void* out) {
    auto* buffer = static_cast<std::vector<uint8_t>*>(out);
    const auto* first = static_cast<const uint8_t*>(bytes);
    buffer->insert(buffer->end(), first, first + size);
    return 0;
}

} // namespace

std::string LuaBytecode::ChunkNameOf(std::string_view path) {
    if (path.starts_with(kLuaFolderPrefix)) path.remove_prefix(kLuaFolderPrefix.size());
    std::string name = "@";
    name.append(path);
    // A path without the extension gains it: "Lua/main/Main" also gives "@main/Main.lua".
    if (!name.ends_with(kLuaExtension)) name.append(kLuaExtension);
    return name;
}

bool LuaBytecode::IsBytecode(std::span<const uint8_t> chunk) noexcept {
    // The size test comes first because the comparison reads three bytes of the chunk.
    return chunk.size() >= sizeof(kBytecodeMark) && std::equal(std::begin(kBytecodeMark), std::end(kBytecodeMark), chunk.begin());
}

std::vector<uint8_t> LuaBytecode::Compile(std::span<const uint8_t> source, std::string_view path) {
    // Already compiled content passes through; loading it as source would fail anyway.
    if (IsBytecode(source)) return {source.begin(), source.end()};
    const std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    if (!state) throw PackError("cannot compile '" + std::string(path) + "': out of memory for a Lua state");
    lua_State* L = state.get();
    const std::string chunkName = ChunkNameOf(path);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(source.data()), source.size(), chunkName.c_str()) != 0) {
        // The message belongs to the Lua state, so its text is copied into the PackError before
        // the state closes.
        const char* message = lua_tostring(L, -1);
        throw PackError("Lua file '" + std::string(path) + "' does not compile: " + (message ? message : "unknown error"));
    }
    std::vector<uint8_t> bytecode;
    if (lua_dump(L, &AppendBytes, &bytecode) != 0 || bytecode.empty())
        throw PackError("cannot write the bytecode of '" + std::string(path) + "'");
    return bytecode;
}

} // namespace App::Pack
