#pragma once
// A compile-time name usable as a template argument, so a member's full Lua
// name ("Module.Class.Method") rides in the function's type instead of being
// looked up at call time.

#include <algorithm>
#include <cstddef>

namespace LuaInterface {

template <size_t N>
struct LuaName {
    char Text[N] = {};
    constexpr LuaName(const char (&text)[N]) { std::copy_n(text, N, Text); }
    constexpr const char* c_str() const { return Text; }
};

} // namespace LuaInterface
