/*
 * Stores an image as tightly packed RGBA bytes and offers pixel access, PNG and JPEG conversion
 * and copying from the active render target or the screen. Decoded images enter through
 * AdoptPixels, which replaces size, bytes and readability together, so the buffer stays width *
 * height * 4 bytes long. Public pixel operations call RequireReadable first, and Offset turns
 * coordinates into byte positions for single-pixel and row access.
 */
#include "kiln/engine/assets/Texture2D.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/JpegCodec.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/render/RenderTexture.h"
#include "kiln/engine/render/ScreenView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnEngine {

namespace {
constexpr size_t kBytesPerPixel = 4;

void CheckSides(int width, int height) {
    if (width < 1 || height < 1 || width > Texture2D::MaxDimension || height > Texture2D::MaxDimension)
        throw System::ArgumentOutOfRangeException("Texture2D size " + std::to_string(width) + "x" +
                                                  std::to_string(height) + " is outside 1.." +
                                                  std::to_string(Texture2D::MaxDimension));
    // Sides are checked first, so the casts see positive values and the product stays at or below
    // 16384 * 16384 * 4, which is 1 GiB.
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel > detail::PngCodec::MaxPixelBytes)
        throw System::ArgumentOutOfRangeException("Texture2D size " + std::to_string(width) + "x" +
                                                  std::to_string(height) + " exceeds the pixel limit");
}
} // namespace

Texture2D::Texture2D(int width, int height) : m_Width(width), m_Height(height) {
    // Must precede the allocation: a negative side cast to size_t would ask for an enormous
    // buffer.
    CheckSides(width, height);
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel, 0);
}

Texture2D::Texture2D(int width, int height, TextureFormat, bool mipChain) : Texture2D(width, height) {
    m_MipChain = mipChain;
}

int Texture2D::mipmapCount() const noexcept {
    if (!m_MipChain) return 1;
    int levels = 1;
    // Halves the longer side, rounding down, until it reaches 1: 256x64 gives 9 levels, and 5x3
    // goes 5, 2, 1 for 3 levels. The current size is used, so loading another image can change the
    // result.
    for (int side = std::max(m_Width, m_Height); side > 1; side /= 2) ++levels;
    return levels;
}

bool Texture2D::LoadImage(std::span<const uint8_t> png, bool markNonReadable) {
    try {
        // Decoding goes into a local image, so a FormatException leaves this texture as it was.
        // Readability is not required beforehand, and AdoptPixels sets the flag anew, so a default
        // load makes an unreadable texture readable again.
        detail::RgbaImage image = detail::PngCodec::Decode(png);
        AdoptPixels(image.width, image.height, std::move(image.pixels), !markNonReadable);
        return true;
    } catch (const System::FormatException&) {
        return false;
    }
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    RequireReadable("EncodeToPNG");
    return detail::PngCodec::Encode(m_Width, m_Height, m_Pixels);
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
    RequireReadable("EncodeToJPG");
    return detail::JpegCodec::Encode(m_Width, m_Height, m_Pixels, quality);
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
    RequireReadable("ReadPixels");
    const Ref<RenderTexture> active = RenderTexture::active();
    std::span<const uint8_t> from;
    int fromWidth = 0, fromHeight = 0;
    if (RenderTexture* texture = active.TryGet()) {
        texture->Create();
        from = texture->pixels();
        fromWidth = texture->width();
        fromHeight = texture->height();
    } else {
        from = Rendering::ScreenView::pixels();
        fromWidth = Rendering::ScreenView::width();
        fromHeight = Rendering::ScreenView::height();
    }
    // Fractions are floored before clipping, so a source x of 2.7 starts at column 2.
    const int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    const int sw = static_cast<int>(std::floor(source.width)), sh = static_cast<int>(std::floor(source.height));
    // The part that lies inside both the source and this texture.
    const int x0 = std::max({sx, 0, sx - destX}), y0 = std::max({sy, 0, sy - destY});
    // Limits are in source coordinates, with the destination edges shifted into them. With sx 0,
    // sw 10 and destX -3, reading starts at column 3, which lands in column 0 here; with destX 5
    // and a texture 8 wide, it ends before column 3.
    const int x1 = std::min({sx + sw, fromWidth, sx + (m_Width - destX)});
    const int y1 = std::min({sy + sh, fromHeight, sy + (m_Height - destY)});
    if (x0 != sx || y0 != sy || x1 != sx + sw || y1 != sy + sh)
        Debug::LogWarning("Texture2D.ReadPixels> (" + std::to_string(sx) + ", " + std::to_string(sy) + ", " +
                          std::to_string(sw) + ", " + std::to_string(sh) + ") reaches outside the " +
                          std::to_string(fromWidth) + "x" + std::to_string(fromHeight) + " source or the " +
                          std::to_string(m_Width) + "x" + std::to_string(m_Height) +
                          " texture; only the overlap is read");
    if (from.empty()) return;
    for (int y = y0; y < y1; ++y) {
        // With no horizontal overlap the width would be zero or negative, and a negative one cast
        // to size_t would become a huge copy length.
        if (x1 <= x0) break;
        const uint8_t* in = from.data() + (static_cast<size_t>(y) * static_cast<size_t>(fromWidth) + static_cast<size_t>(x0)) * kBytesPerPixel;
        // The destination moves by as much as clipping removed from the source's start, so the
        // remaining pixels keep their intended places.
        uint8_t* out = m_Pixels.data() + Offset(destX + (x0 - sx), destY + (y - sy));
        std::copy(in, in + static_cast<size_t>(x1 - x0) * kBytesPerPixel, out);
    }
}

// Clamps to the nearest edge pixel, then returns a byte offset: in a texture 4 wide, (1, 2) gives
// (2 * 4 + 1) * 4 = 36.
size_t Texture2D::Offset(int x, int y) const {
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return (static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * kBytesPerPixel;
}

Color Texture2D::GetPixel(int x, int y) const {
    RequireReadable("GetPixel");
    const uint8_t* p = m_Pixels.data() + Offset(x, y);
    return Color(Color32(p[0], p[1], p[2], p[3]));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    RequireReadable("GetPixelBilinear");
    const auto wrap = [this](int i, int size) {
        if (m_WrapMode == TextureWrapMode::Repeat) {
            // The remainder keeps the sign of a negative index, so one size is added back: -1 in a
            // width of 4 becomes 3.
            i %= size;
            return i < 0 ? i + size : i;
        }
        return std::clamp(i, 0, size - 1);
    };
    // Pixel centres lie at half positions, hence the 0.5 shift. With width 4, u 0.5 gives x 1.5,
    // an even blend of columns 1 and 2; u 0.125 hits the centre of column 0 exactly.
    const float x = u * static_cast<float>(m_Width) - 0.5f, y = v * static_cast<float>(m_Height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    const int x0 = wrap(static_cast<int>(fx), m_Width), x1 = wrap(static_cast<int>(fx) + 1, m_Width);
    const int y0 = wrap(static_cast<int>(fy), m_Height), y1 = wrap(static_cast<int>(fy) + 1, m_Height);
    const auto at = [this](int px, int py) {
        const uint8_t* p = m_Pixels.data() + Offset(px, py);
        return Color(Color32(p[0], p[1], p[2], p[3]));
    };
    const Color bottom = Color::LerpUnclamped(at(x0, y0), at(x1, y0), tx);
    const Color top = Color::LerpUnclamped(at(x0, y1), at(x1, y1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    RequireReadable("SetPixel");
    // This test has to come before Offset, whose clamping would otherwise paint the nearest edge
    // pixel.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return; // the engine ignores writes outside
    const Color32 c = color;
    uint8_t* p = m_Pixels.data() + Offset(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    RequireReadable("GetPixels32");
    std::vector<Color32> out(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = m_Pixels.data() + i * kBytesPerPixel;
        out[i] = Color32(p[0], p[1], p[2], p[3]);
    }
    return out;
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    RequireReadable("SetPixels32");
    const size_t count = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    // Checked before the first write, so a wrong count changes nothing and the loop cannot read
    // past the span.
    if (colors.size() != count)
        throw System::ArgumentException("SetPixels32: " + std::to_string(colors.size()) + " colours for a " +
                                        std::to_string(m_Width) + "x" + std::to_string(m_Height) + " texture");
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = m_Pixels.data() + i * kBytesPerPixel;
        p[0] = colors[i].r;
        p[1] = colors[i].g;
        p[2] = colors[i].b;
        p[3] = colors[i].a;
    }
}

std::span<const uint8_t> Texture2D::GetRawTextureData() const {
    RequireReadable("GetRawTextureData");
    // The result is a view, not a copy: it must not be used after AdoptPixels or LoadImage
    // replaces the buffer.
    return m_Pixels;
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    // Passing false does not restore readability. The bytes stay in memory, so pixelData still
    // serves drawing.
    if (makeNoLongerReadable) m_Readable = false;
}

void Texture2D::AdoptPixels(int width, int height, std::vector<uint8_t> rgba, bool readable) {
    CheckSides(width, height);
    // Both checks run before any member changes, so a refused image leaves the texture intact.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel)
        throw System::ArgumentException("Texture2D pixels do not match " + std::to_string(width) + "x" +
                                        std::to_string(height));
    m_Width = width;
    m_Height = height;
    m_Pixels = std::move(rgba);
    m_Readable = readable;
}

namespace {
Ref<Texture2D> SharedPlain(Ref<Texture2D>& slot, const char* name, uint8_t value, uint8_t alpha) {
    // The slot is also refilled when its texture has been destroyed, since the reference then
    // reads as null.
    if (!slot) {
        constexpr int kSide = 4;
        slot = Object::Create<Texture2D>(kSide, kSide);
        slot->set_name(name);
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide) * kBytesPerPixel, value);
        // Alpha is every fourth byte, starting at index 3; the colour bytes keep the fill value.
        for (size_t i = 3; i < pixels.size(); i += kBytesPerPixel) pixels[i] = alpha;
        slot->AdoptPixels(kSide, kSide, std::move(pixels), true);
    }
    return slot;
}
} // namespace

Ref<Texture2D> Texture2D::whiteTexture() {
    // The reference is allocated once and never deleted, so no destructor runs on it at program
    // exit.
    static auto* s_White = new Ref<Texture2D>();
    return SharedPlain(*s_White, "White", 255, 255);
}

Ref<Texture2D> Texture2D::blackTexture() {
    static auto* s_Black = new Ref<Texture2D>();
    return SharedPlain(*s_Black, "Black", 0, 0);
}

void Texture2D::RequireReadable(const char* operation) const {
    if (!m_Readable)
        throw System::InvalidOperationException("Texture2D." + std::string(operation) + ": texture '" + name() +
                                                "' is not readable");
}

} // namespace KilnEngine
