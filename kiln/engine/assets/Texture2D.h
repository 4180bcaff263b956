#pragma once
// Texture2D: an RGBA32 image. Pixel (0, 0) is the bottom-left corner and rows
// run bottom to top, as the engine numbers them.
//
// Readability: a texture loaded as "not readable" (isReadable false) still
// shows on screen, but code may not read or change its pixels: GetPixel(s),
// SetPixel(s), EncodeToPNG and the raw data throw
// System::InvalidOperationException naming the texture.

#include "kiln/engine/Object.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine {

enum class TextureFormat { RGBA32 = 4 };
// Sampling settings; the stand-in keeps them for the renderer's sake and for
// callers that check them, pixel reads are unaffected.
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture2D : public Object {
public:
    static constexpr const char* AssetTypeName = "Texture2D";
    // Larger sides are refused (System::ArgumentOutOfRangeException).
    static constexpr int MaxDimension = 16384;

    // Transparent black pixels. Sides 1..MaxDimension, and at most
    // PngCodec::MaxPixelBytes of pixels.
    Texture2D(int width, int height);
    // mipChain false: the texture has exactly one level.
    Texture2D(int width, int height, TextureFormat format, bool mipChain);

    int width() const noexcept { return m_Width; }
    int height() const noexcept { return m_Height; }
    TextureFormat format() const noexcept { return TextureFormat::RGBA32; }
    bool isReadable() const noexcept { return m_Readable; }
    int mipmapCount() const noexcept;
    FilterMode filterMode() const noexcept { return m_FilterMode; }
    void set_filterMode(FilterMode mode) noexcept { m_FilterMode = mode; }
    TextureWrapMode wrapMode() const noexcept { return m_WrapMode; }
    void set_wrapMode(TextureWrapMode mode) noexcept { m_WrapMode = mode; }

    // Replaces size and pixels with the decoded PNG. False (texture unchanged)
    // when the bytes are not a valid PNG within the limits. markNonReadable
    // leaves the texture not readable afterwards.
    bool LoadImage(std::span<const uint8_t> png, bool markNonReadable = false);
    std::vector<uint8_t> EncodeToPNG() const;
    // JPEG at quality 1..100 (alpha dropped); needs a readable texture.
    std::vector<uint8_t> EncodeToJPG(int quality = 75) const;
    // Copies `source` (pixels, origin bottom-left) of RenderTexture.active,
    // or of the screen's last frame when none is active, to (destX, destY).
    // Parts outside the source or this texture are left out, with a
    // warning; the rest is copied.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    // Out-of-range coordinates clamp to the edge, as the engine's default
    // (clamp) wrap mode reads them.
    Color GetPixel(int x, int y) const;
    // At texture coordinates (0..1 over the texture), blending the four
    // nearest pixels; outside 0..1 by wrapMode.
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, const Color& color);
    std::vector<Color32> GetPixels32() const;
    // Exactly width * height colours, else System::ArgumentException.
    void SetPixels32(std::span<const Color32> colors);
    std::span<const uint8_t> GetRawTextureData() const;

    // Uploads to the GPU in the engine; here only the readability switch.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // Engine internals: loaders hand over decoded pixels.
    void AdoptPixels(int width, int height, std::vector<uint8_t> rgba, bool readable);
    // The pixels whatever the readability (drawing reads them).
    std::span<const uint8_t> pixelData() const noexcept { return m_Pixels; }
    std::span<uint8_t> mutablePixelData() noexcept { return m_Pixels; }

    // A shared 4x4 texture: opaque white, and transparent black.
    static Ref<Texture2D> whiteTexture();
    static Ref<Texture2D> blackTexture();

private:
    void RequireReadable(const char* operation) const;
    size_t Offset(int x, int y) const;

    int m_Width;
    int m_Height;
    std::vector<uint8_t> m_Pixels;
    bool m_Readable = true;
    bool m_MipChain = true;
    FilterMode m_FilterMode = FilterMode::Bilinear;
    TextureWrapMode m_WrapMode = TextureWrapMode::Repeat;
};

} // namespace KilnEngine
