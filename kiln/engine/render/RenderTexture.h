#pragma once
// RenderTexture: an RGBA image cameras draw into (Camera.targetTexture) and
// Texture2D.ReadPixels reads back. Pixel (0, 0) is the bottom-left corner,
// rows bottom to top, as in Texture2D. The pixels exist once it is created
// (Create, or the first draw); Release frees them, a later draw makes them
// again (cleared).
//
// Temporaries: GetTemporary hands out a texture of the asked size from a
// pool (a free one of that size and format, else a new one);
// ReleaseTemporary puts it back. A pooled texture keeps its pixels.
// `active` is the texture ReadPixels reads (null: the screen).

#include "kiln/engine/Object.h"

#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine {

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, RGB565 = 4, ARGB4444 = 5 };

class RenderTexture : public Object {
public:
    // Sides 1..MaxSide, else System::ArgumentOutOfRangeException.
    static constexpr int MaxSide = 16384;

    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);
    std::string GetTypeName() const override { return "KilnEngine.RenderTexture"; }

    int width() const noexcept { return m_Width; }
    int height() const noexcept { return m_Height; }
    int depth() const noexcept { return m_Depth; }
    RenderTextureFormat format() const noexcept { return m_Format; }

    bool Create();
    void Release();
    bool IsCreated() const noexcept { return !m_Pixels.empty(); }

    // RGBA bytes, bottom row first; creates the pixels when needed.
    std::span<uint8_t> pixels();
    std::span<const uint8_t> pixels() const { return m_Pixels; }

    static Ref<RenderTexture> GetTemporary(int width, int height, int depthBuffer = 0,
                                           RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static void ReleaseTemporary(const Ref<RenderTexture>& texture);
    static Ref<RenderTexture> active();
    static void set_active(const Ref<RenderTexture>& texture);

    static void ResetForTests();

private:
    int m_Width;
    int m_Height;
    int m_Depth;
    RenderTextureFormat m_Format;
    std::vector<uint8_t> m_Pixels;
    bool m_Temporary = false;
    bool m_InPool = false;
};

} // namespace KilnEngine
