#pragma once
// FontAtlas: the glyph texture of one font, packed in shelves (rows as tall
// as their tallest glyph, glyphs one pixel apart, the corner pixel left
// empty for glyphs that draw nothing). It starts at InitialSide pixels
// square; when a glyph doesn't fit it doubles (to MaxSide) and everything
// is packed again by its owner.

#include "kiln/engine/Ref.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {
class Texture2D;
}

namespace KilnEngine::TextDetail {

class FontAtlas {
public:
    static constexpr int InitialSide = 256;
    static constexpr int MaxSide = 4096;
    static constexpr int Gap = 1;

    struct Slot {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    explicit FontAtlas(std::string name);

    // The texture, made (cleared) on first use and again after an engine reset.
    Ref<Texture2D> texture();
    int side() const noexcept { return m_Side; }
    // False when the bitmap doesn't fit at the current size.
    bool Place(int width, int height, Slot& slot);
    // Coverage rows top first; the texture stores rows bottom first.
    void Write(const Slot& slot, const uint8_t* alpha);
    // Empties the atlas at a new side (pixels re-made, shelves dropped).
    void Reset(int side);

private:
    struct Shelf {
        int y;
        int height;
        int x;
    };

    std::string m_Name;
    int m_Side = InitialSide;
    std::vector<Shelf> m_Shelves;
    int m_NextShelfY = Gap;
    Ref<Texture2D> m_Texture;
};

} // namespace KilnEngine::TextDetail
