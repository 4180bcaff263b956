/*
 * Packs glyph bitmaps into rows of a square texture and stores their coverage in its alpha
 * channel. Place only reserves a slot, measured from the top of the image, and Write then copies
 * the pixels in. When Place fails, the owner may Reset to a larger side, after which every glyph
 * must be placed and written again.
 */
#include "kiln/engine/ui/text/FontAtlas.h"

#include "kiln/engine/assets/Texture2D.h"

#include <string>

namespace KilnEngine::TextDetail {

namespace {
constexpr size_t kBytesPerPixel = 4;
// A shelf takes glyphs up to this much shorter than itself; shorter ones
// start a shelf of their own so little room is wasted.
constexpr float kShelfFit = 0.7f;

std::vector<uint8_t> BlankPixels(int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side) * kBytesPerPixel, 255);
    // Colour stays white and only alpha goes to zero, so bilinear filtering at a glyph's edge
    // fades it without darkening it.
    for (size_t i = 3; i < pixels.size(); i += kBytesPerPixel) pixels[i] = 0;
    return pixels;
}
} // namespace

FontAtlas::FontAtlas(std::string name) : m_Name(std::move(name)) {}

Ref<Texture2D> FontAtlas::texture() {
    if (!m_Texture) {
        m_Texture = Object::Create<Texture2D>(m_Side, m_Side);
        m_Texture->set_name("Font Texture (" + m_Name + ")");
        m_Texture->AdoptPixels(m_Side, m_Side, BlankPixels(m_Side), false);
        m_Texture->set_wrapMode(TextureWrapMode::Clamp);
        m_Texture->set_filterMode(FilterMode::Bilinear);
    }
    return m_Texture;
}

void FontAtlas::Reset(int side) {
    m_Side = side;
    m_Shelves.clear();
    m_NextShelfY = Gap;
    if (m_Texture) m_Texture->AdoptPixels(side, side, BlankPixels(side), false);
}

bool FontAtlas::Place(int width, int height, Slot& slot) {
    slot = Slot{0, 0, width, height};
    if (width <= 0 || height <= 0) return true; // nothing to store
    // Needs a gap on both sides, so at side 256 the largest glyph is 254.
    if (width + 2 * Gap > m_Side || height + 2 * Gap > m_Side) return false;
    for (Shelf& shelf : m_Shelves) {
        // A shelf 20 high takes heights 14 to 20; a glyph 13 high goes elsewhere.
        if (height > shelf.height || static_cast<float>(height) < static_cast<float>(shelf.height) * kShelfFit) continue;
        if (shelf.x + width + Gap > m_Side) continue;
        slot.x = shelf.x;
        slot.y = shelf.y;
        shelf.x += width + Gap;
        return true;
    }
    if (m_NextShelfY + height + Gap > m_Side) return false;
    // The first glyph fixes the shelf's height for good. The last value is the next free column:
    // 12 after a glyph 10 wide.
    m_Shelves.push_back(Shelf{m_NextShelfY, height, Gap + width + Gap});
    slot.x = Gap;
    slot.y = m_NextShelfY;
    m_NextShelfY += height + Gap;
    return true;
}

void FontAtlas::Write(const Slot& slot, const uint8_t* alpha) {
    if (slot.width <= 0 || slot.height <= 0) return;
    Texture2D& target = *texture();
    auto pixels = target.mutablePixelData();
    for (int row = 0; row < slot.height; ++row) {
        // Shelves are laid from the top of the image down; the texture's row 0 is its bottom.
        const int y = m_Side - 1 - (slot.y + row);
        // With side 256 and slot.y 1, the glyph's top row goes to texture row 254 and the next one
        // to 253.
        uint8_t* out = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(m_Side) + static_cast<size_t>(slot.x)) * kBytesPerPixel;
        const uint8_t* in = alpha + static_cast<size_t>(row) * static_cast<size_t>(slot.width);
        for (int x = 0; x < slot.width; ++x) out[static_cast<size_t>(x) * kBytesPerPixel + 3] = in[x];
    }
}

} // namespace KilnEngine::TextDetail
