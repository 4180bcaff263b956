/*
 * Renders the glyphs of one font on demand, caches them by character, size and style, and packs
 * them into one atlas texture. Request tries the faces in fallback order, then Pack finds room;
 * when there is none, the atlas doubles and Repack places the earlier glyphs again, which changes
 * uvs already handed out. Handlers learn of this from EndBatch, once the outermost batch ends, so
 * code that keeps uvs must fetch them again after a rebuild.
 */
#include "kiln/engine/ui/text/FontRuntime.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Shader.h"
#include "kiln/engine/ui/text/BoxFace.h"
#include "kiln/engine/ui/text/DefaultFonts.h"
#include "kiln/engine/ui/text/FreeTypeFace.h"

#include <cstdio>
#include <string>

namespace KilnEngine::TextDetail {

namespace {

// The code point takes the upper 32 bits, the size starts at bit 2 and the style fills the lowest
// two: 'A' at size 16 with style 1 gives 0x4100000041. Sizes must stay below 2^30, or they run
// into the code point.
uint64_t KeyOf(char32_t codepoint, int pixelSize, FontStyle style) {
    return (static_cast<uint64_t>(codepoint) << 32) | (static_cast<uint64_t>(static_cast<uint32_t>(pixelSize)) << 2) |
           static_cast<uint64_t>(static_cast<int>(style) & 3);
}

bool IsWhitespace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

} // namespace

FontRuntime::FontRuntime(Font& owner) : m_Owner(owner), m_Atlas(owner.name()) {}

FontRuntime::~FontRuntime() = default;

FontFace* FontRuntime::OwnFace() {
    if (m_Owner.m_BoxOnly) return nullptr;
    if (!m_FaceTried) {
        // Set before the attempt, so a font that can't be read is tried and logged only once.
        m_FaceTried = true;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        if (!m_Owner.m_Bytes.empty()) {
            bytes = std::make_shared<const std::vector<uint8_t>>(m_Owner.m_Bytes);
        } else if (!m_Owner.m_SystemPath.empty()) {
            m_Face = FreeTypeFace::OpenFile(m_Owner.m_SystemPath);
            return m_Face.get();
        }
        if (bytes) {
            std::string error;
            m_Face = FreeTypeFace::Open(bytes, m_Owner.name(), error);
            if (!m_Face)
                Debug::LogError("Font> '" + m_Owner.name() + "' could not be read (" + error +
                                "); it draws with the default font");
        }
    }
    return m_Face.get();
}

void FontRuntime::CollectFaces(std::vector<FontFace*>& faces) {
    faces.clear();
    if (!m_Owner.m_BoxOnly) {
        if (FontFace* own = OwnFace()) faces.push_back(own);
        for (const Ref<Font>& fallback : m_Owner.m_Fallbacks) {
            Font* font = fallback.TryGet();
            if (!font || font == &m_Owner) continue;
            // Only the fallback's own face is taken, never its fallbacks, so two fonts that name
            // each other don't recurse.
            if (FontFace* face = font->runtime().OwnFace()) faces.push_back(face);
        }
        for (FreeTypeFace* face : DefaultFonts::Faces()) faces.push_back(face);
    }
    // Last in every list, so m_Faces is never empty and Metrics can take front().
    faces.push_back(&BoxFace::Shared());
}

FaceMetrics FontRuntime::Metrics(int pixelSize) {
    CollectFaces(m_Faces);
    return m_Faces.front()->Metrics(pixelSize);
}

bool FontRuntime::HasOwnCharacter(char32_t codepoint) {
    if (FontFace* own = OwnFace(); own && own->HasGlyph(codepoint)) return true;
    // The default faces and the box face don't count here; the box face has every character, so
    // with it the answer would always be true.
    for (const Ref<Font>& fallback : m_Owner.m_Fallbacks) {
        Font* font = fallback.TryGet();
        if (!font || font == &m_Owner) continue;
        if (FontFace* face = font->runtime().OwnFace(); face && face->HasGlyph(codepoint)) return true;
    }
    return false;
}

const Glyph* FontRuntime::Find(char32_t codepoint, int pixelSize, FontStyle style) const {
    auto it = m_Glyphs.find(KeyOf(codepoint, pixelSize, style));
    return it == m_Glyphs.end() ? nullptr : &it->second;
}

const Glyph& FontRuntime::Request(char32_t codepoint, int pixelSize, FontStyle style) {
    const uint64_t key = KeyOf(codepoint, pixelSize, style);
    if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;
    Glyph glyph;
    CollectFaces(m_Faces);
    RenderedGlyph rendered;
    bool done = false;
    for (FontFace* face : m_Faces) {
        if (!face->HasGlyph(codepoint)) continue;
        if (face->Render(codepoint, pixelSize, style, rendered)) {
            done = true;
            break;
        }
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codepoint));
        Debug::LogWarning("Font> " + face->description() + " failed to draw " + code + "; the next face draws it");
    }
    if (!done) BoxFace::Shared().Render(codepoint, pixelSize, style, rendered);
    glyph.advance = rendered.advance;
    glyph.x0 = rendered.x0;
    glyph.y0 = rendered.y0;
    glyph.x1 = rendered.x1;
    glyph.y1 = rendered.y1;
    // Whitespace keeps its advance but no bitmap, as the box face would otherwise draw an outlined
    // box for a space.
    if (!IsWhitespace(codepoint)) {
        glyph.width = rendered.width;
        glyph.height = rendered.height;
        glyph.alpha = std::move(rendered.alpha);
    }
    auto [it, inserted] = m_Glyphs.emplace(key, std::move(glyph));
    m_Order.push_back(key);
    // With no outer batch, EndBatch runs the handlers once the new glyph has been packed; inside
    // one they wait for its end.
    BeginBatch();
    Pack(it->second);
    EndBatch();
    return it->second;
}

void FontRuntime::Pack(Glyph& glyph) {
    m_Atlas.texture();
    if (glyph.width <= 0 || glyph.height <= 0) {
        glyph.inAtlas = true;
        glyph.uv = Vector4();
        return;
    }
    // Each round doubles the side, so from 256 to 4096 there are at most four repacks before
    // giving up.
    while (!m_Atlas.Place(glyph.width, glyph.height, glyph.slot)) {
        if (m_Atlas.side() >= FontAtlas::MaxSide) {
            glyph.inAtlas = false;
            glyph.uv = Vector4();
            if (!m_WarnedFull) {
                m_WarnedFull = true;
                Debug::LogWarning("Font> the glyph atlas of '" + m_Owner.name() + "' is full (" +
                                  std::to_string(FontAtlas::MaxSide) + " pixels square); glyphs that don't fit draw empty");
            }
            return;
        }
        Repack(m_Atlas.side() * 2);
    }
    m_Atlas.Write(glyph.slot, glyph.alpha.data());
    const float side = static_cast<float>(m_Atlas.side());
    const FontAtlas::Slot& s = glyph.slot;
    // Slots count down from the top and v counts up from the bottom: at side 256, a slot at y 1
    // with height 10 spans v 245/256 to 255/256.
    glyph.uv = Vector4(static_cast<float>(s.x) / side, (side - static_cast<float>(s.y + s.height)) / side,
                       static_cast<float>(s.x + s.width) / side, (side - static_cast<float>(s.y)) / side);
    glyph.inAtlas = true;
}

void FontRuntime::Repack(int side) {
    m_Atlas.Reset(side);
    ++m_Rebuilds;
    m_RebuiltInBatch = true;
    // Every glyph placed so far gets its place again, in the order made;
    // the one being packed (last, not placed yet) follows after this.
    for (uint64_t key : m_Order) {
        Glyph& glyph = m_Glyphs.at(key);
        // This also passes over the glyph that Pack is placing, which would otherwise take two
        // slots.
        if (!glyph.inAtlas || glyph.width <= 0 || glyph.height <= 0) continue;
        if (!m_Atlas.Place(glyph.width, glyph.height, glyph.slot)) {
            glyph.inAtlas = false;
            glyph.uv = Vector4();
            continue;
        }
        m_Atlas.Write(glyph.slot, glyph.alpha.data());
        const float s = static_cast<float>(side);
        glyph.uv = Vector4(static_cast<float>(glyph.slot.x) / s, (s - static_cast<float>(glyph.slot.y + glyph.slot.height)) / s,
                           static_cast<float>(glyph.slot.x + glyph.slot.width) / s, (s - static_cast<float>(glyph.slot.y)) / s);
    }
}

void FontRuntime::EndBatch() {
    if (m_BatchDepth > 0) --m_BatchDepth;
    if (m_BatchDepth > 0 || !m_RebuiltInBatch) return;
    // Cleared before the handlers run, because a handler that requests glyphs ends a batch of its
    // own and would notify again without end.
    m_RebuiltInBatch = false;
    Ref<Font> self(&m_Owner);
    // A throwing handler is logged here and doesn't fail the glyph request that caused the
    // rebuild.
    try {
        m_Owner.m_RebuildCallback.Invoke();
        Font::textureRebuilt().Invoke(self);
    } catch (...) {
        Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()), "Font.textureRebuilt handler");
    }
}

void FontRuntime::RequestCharacters(std::u32string_view characters, int pixelSize, FontStyle style) {
    // One batch around the loop, so a string that makes the atlas grow twice notifies once.
    BeginBatch();
    for (char32_t c : characters) Request(c, pixelSize, style);
    EndBatch();
}

Ref<Material> FontRuntime::material() {
    if (!m_Material) {
        m_Material = Object::Create<Material>(Shader::Find(Shader::UIDefaultFont));
        m_Material->set_name("Font Material (" + m_Owner.name() + ")");
    }
    // Set on every call, because texture() can return a new object after the old one is gone.
    m_Material->set_mainTexture(texture());
    return m_Material;
}

} // namespace KilnEngine::TextDetail
