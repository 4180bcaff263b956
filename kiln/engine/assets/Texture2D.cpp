#include "kiln/engine/assets/Texture2D.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/assets/PngCodec.h"

#include <algorithm>
#include <string>

namespace KilnEngine {

namespace {
constexpr size_t kBytesPerPixel = 4;

void CheckSides(int width, int height) {
    if (width < 1 || height < 1 || width > Texture2D::MaxDimension || height > Texture2D::MaxDimension)
        throw System::ArgumentOutOfRangeException("Texture2D size " + std::to_string(width) + "x" +
                                                  std::to_string(height) + " is outside 1.." +
                                                  std::to_string(Texture2D::MaxDimension));
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel > detail::PngCodec::MaxPixelBytes)
        throw System::ArgumentOutOfRangeException("Texture2D size " + std::to_string(width) + "x" +
                                                  std::to_string(height) + " exceeds the pixel limit");
}
} // namespace

Texture2D::Texture2D(int width, int height) : m_Width(width), m_Height(height) {
    CheckSides(width, height);
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel, 0);
}

Texture2D::Texture2D(int width, int height, TextureFormat, bool mipChain) : Texture2D(width, height) {
    m_MipChain = mipChain;
}

int Texture2D::mipmapCount() const noexcept {
    if (!m_MipChain) return 1;
    int levels = 1;
    for (int side = std::max(m_Width, m_Height); side > 1; side /= 2) ++levels;
    return levels;
}

bool Texture2D::LoadImage(std::span<const uint8_t> png, bool markNonReadable) {
    try {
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

void Texture2D::SetPixel(int x, int y, const Color& color) {
    RequireReadable("SetPixel");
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
    return m_Pixels;
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    if (makeNoLongerReadable) m_Readable = false;
}

void Texture2D::AdoptPixels(int width, int height, std::vector<uint8_t> rgba, bool readable) {
    CheckSides(width, height);
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel)
        throw System::ArgumentException("Texture2D pixels do not match " + std::to_string(width) + "x" +
                                        std::to_string(height));
    m_Width = width;
    m_Height = height;
    m_Pixels = std::move(rgba);
    m_Readable = readable;
}

void Texture2D::RequireReadable(const char* operation) const {
    if (!m_Readable)
        throw System::InvalidOperationException("Texture2D." + std::string(operation) + ": texture '" + name() +
                                                "' is not readable");
}

} // namespace KilnEngine
