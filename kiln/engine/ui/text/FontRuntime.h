#pragma once
// FontRuntime: what a Font needs to draw: its chain of faces (own face,
// fallbacks, default faces, box face), its atlas and the glyphs in it.
// Glyphs are made on first request, per (character, pixel size, style),
// and kept with their coverage so a grown atlas can be packed again.
//
// Requests come in batches (Begin/EndBatch, or one RequestCharacters call):
// an atlas that grew during a batch raises Font::textureRebuilt once, at the
// end of it, when every glyph of the batch has its final place.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/FontStyle.h"
#include "kiln/engine/ui/text/FontAtlas.h"
#include "kiln/engine/ui/text/FontFace.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace KilnEngine {
class Font;
class Material;
class Texture2D;
} // namespace KilnEngine

namespace KilnEngine::TextDetail {

class FreeTypeFace;

struct Glyph {
    float advance = 0.0f;
    // Quad relative to the pen on the baseline (y up).
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // (u0, v0, u1, v1): bottom-left and top-right in the atlas.
    Vector4 uv;
    // False when the atlas had no room: the glyph draws empty.
    bool inAtlas = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    FontAtlas::Slot slot;
};

class FontRuntime {
public:
    explicit FontRuntime(Font& owner);
    ~FontRuntime();

    FaceMetrics Metrics(int pixelSize);
    // The glyph, made (and packed) when new. Whitespace is measured, not drawn.
    const Glyph& Request(char32_t codepoint, int pixelSize, FontStyle style);
    const Glyph* Find(char32_t codepoint, int pixelSize, FontStyle style) const;
    void BeginBatch() noexcept { ++m_BatchDepth; }
    void EndBatch();
    void RequestCharacters(std::u32string_view characters, int pixelSize, FontStyle style);

    Ref<Texture2D> texture() { return m_Atlas.texture(); }
    Ref<Material> material();
    int rebuildCount() const noexcept { return m_Rebuilds; }
    // A face of the font itself or of its fallbacks has it.
    bool HasOwnCharacter(char32_t codepoint);

private:
    // The faces to ask, in order (fallback fonts are looked up each time:
    // they may have been destroyed).
    void CollectFaces(std::vector<FontFace*>& faces);
    FontFace* OwnFace();
    void Pack(Glyph& glyph);
    void Repack(int side);

    Font& m_Owner;
    std::unique_ptr<FreeTypeFace> m_Face;
    bool m_FaceTried = false;
    FontAtlas m_Atlas;
    std::unordered_map<uint64_t, Glyph> m_Glyphs;
    std::vector<uint64_t> m_Order;
    std::vector<FontFace*> m_Faces;
    Ref<Material> m_Material;
    int m_BatchDepth = 0;
    bool m_RebuiltInBatch = false;
    bool m_WarnedFull = false;
    int m_Rebuilds = 0;
};

} // namespace KilnEngine::TextDetail
