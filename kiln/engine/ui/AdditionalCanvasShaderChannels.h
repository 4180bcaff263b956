#pragma once
// The vertex channels beyond position, colour and uv0 that a canvas passes
// to its materials; graphics under it lose the others when their mesh is
// filled (bits as the engine numbers them).

#include <cstdint>

namespace KilnEngine {

enum class AdditionalCanvasShaderChannels : uint32_t {
    None = 0,
    TexCoord1 = 1,
    TexCoord2 = 2,
    TexCoord3 = 4,
    Normal = 8,
    Tangent = 16,
    All = TexCoord1 | TexCoord2 | TexCoord3 | Normal | Tangent,
};

constexpr AdditionalCanvasShaderChannels operator|(AdditionalCanvasShaderChannels a, AdditionalCanvasShaderChannels b) {
    return static_cast<AdditionalCanvasShaderChannels>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr AdditionalCanvasShaderChannels operator&(AdditionalCanvasShaderChannels a, AdditionalCanvasShaderChannels b) {
    return static_cast<AdditionalCanvasShaderChannels>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasChannel(AdditionalCanvasShaderChannels set, AdditionalCanvasShaderChannels channel) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(channel)) != 0;
}

} // namespace KilnEngine
