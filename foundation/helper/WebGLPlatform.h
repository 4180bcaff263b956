#pragma once
// The host of a web build: a plain browser or a mini-game host app.

#include <cstdint>
#include <string>

enum class WebGLPlatform : int32_t {
    Origin = 0,
    Wechat = 1,
    Douyin = 2,
};

// The enumerator's name; a value outside the enumeration (an integer cast
// from Lua) as its decimal number, the way enum names print in the old client.
inline std::string WebGLPlatformName(WebGLPlatform platform) {
    switch (platform) {
    case WebGLPlatform::Origin: return "Origin";
    case WebGLPlatform::Wechat: return "Wechat";
    case WebGLPlatform::Douyin: return "Douyin";
    }
    return std::to_string(static_cast<int32_t>(platform));
}
