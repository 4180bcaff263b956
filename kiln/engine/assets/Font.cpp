/*
 * Answers size, glyph and atlas questions about a font by handing them to one FontRuntime, which
 * is made on the first call that needs it and kept for the font's life. Callers first request
 * characters, which puts glyphs in the atlas, then read their placement with GetCharacterInfo. The
 * factories at the end build a default Font and then set its name, box flag or system path before
 * anything has asked for the runtime.
 */
#include "kiln/engine/assets/Font.h"

#include "kiln/base/Utf.h"

#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/text/DefaultFonts.h"
#include "kiln/engine/ui/text/FontRuntime.h"

namespace KilnEngine {

namespace {
constexpr const char* kDefaultFontName = "DejaVu Sans";
constexpr const char* kBoxFontName = "Box Face";
} // namespace

Font::Font() : Object(kDefaultFontName) {}

Font::Font(std::string name, std::vector<uint8_t> fileBytes) : Object(std::move(name)), m_Bytes(std::move(fileBytes)) {}

// Defaulted here and not in the header, since unique_ptr needs the complete FontRuntime to delete
// it.
Font::~Font() = default;

TextDetail::FontRuntime& Font::runtime() const {
    // m_Runtime is mutable, so const getters can build it too; the cast is needed because the
    // runtime takes a non-const Font.
    if (!m_Runtime) m_Runtime = std::make_unique<TextDetail::FontRuntime>(const_cast<Font&>(*this));
    return *m_Runtime;
}

int Font::lineHeight(int pixelSize) const {
    // Adding 0.5 before the cast rounds a positive height to the nearest pixel: 18.6 gives 19,
    // where the cast alone gives 18.
    return static_cast<int>(runtime().Metrics(pixelSize > 0 ? pixelSize : m_FontSize).lineHeight + 0.5f);
}

int Font::ascent(int pixelSize) const {
    return static_cast<int>(runtime().Metrics(pixelSize > 0 ? pixelSize : m_FontSize).ascent + 0.5f);
}

void Font::set_fallbacks(std::vector<Ref<Font>> value) { m_Fallbacks = std::move(value); }

Ref<Material> Font::material() const { return runtime().material(); }

Ref<Texture2D> Font::atlas() const { return runtime().texture(); }

int Font::atlasRebuildCount() const { return runtime().rebuildCount(); }

void Font::RequestCharactersInTexture(std::string_view characters, int size, FontStyle style) {
    std::u32string codepoints;
    System::Text::ForEachCodePoint(characters, [&](char32_t c) { codepoints.push_back(c); });
    // GetCharacterInfo applies the same size rule, so a request and a query that both pass 0 meet
    // at the same pixel size as long as fontSize is unchanged between them.
    runtime().RequestCharacters(codepoints, size > 0 ? size : m_FontSize, style);
}

bool Font::GetCharacterInfo(char32_t character, CharacterInfo& info, int size, FontStyle style) const {
    const int pixels = size > 0 ? size : m_FontSize;
    const TextDetail::Glyph* glyph = runtime().Find(character, pixels, style);
    // A glyph can be known and still have no place in the atlas. Both failures leave info
    // untouched.
    if (!glyph || !glyph->inAtlas) return false;
    info.index = character;
    info.size = pixels;
    info.style = style;
    info.advance = static_cast<int>(glyph->advance + 0.5f);
    info.minX = static_cast<int>(glyph->x0);
    info.maxX = static_cast<int>(glyph->x1);
    info.minY = static_cast<int>(glyph->y0);
    info.maxY = static_cast<int>(glyph->y1);
    // uv packs two opposite corners: x, y is the bottom left and z, w the top right.
    info.uvBottomLeft = Vector2(glyph->uv.x, glyph->uv.y);
    info.uvBottomRight = Vector2(glyph->uv.z, glyph->uv.y);
    info.uvTopRight = Vector2(glyph->uv.z, glyph->uv.w);
    info.uvTopLeft = Vector2(glyph->uv.x, glyph->uv.w);
    return true;
}

bool Font::HasCharacter(char32_t character) const { return runtime().HasOwnCharacter(character); }

System::Event<Ref<Font>>& Font::textureRebuilt() {
    // Allocated once and never deleted, so listeners can still reach it while other statics are
    // being destroyed.
    static auto* s_Event = new System::Event<Ref<Font>>();
    return *s_Event;
}

Ref<Font> Font::GetDefault() {
    static auto* s_Default = new Ref<Font>();
    // Makes the font on first use, and again if the earlier one was destroyed.
    if (!*s_Default) *s_Default = Object::Create<Font>();
    return *s_Default;
}

Ref<Font> Font::CreateBoxFont() {
    Ref<Font> font = Object::Create<Font>();
    font->set_name(kBoxFontName);
    font->m_BoxOnly = true;
    return font;
}

Ref<Font> Font::CreateDynamicFontFromOSFont(const std::vector<std::string>& names, int size) {
    Ref<Font> font = Object::Create<Font>();
    font->set_fontSize(size);
    for (const std::string& name : names) {
        const std::string path = TextDetail::DefaultFonts::FindInstalled(name);
        // With {"Missing", "DejaVu Sans"} the first name is skipped and the second sets name and
        // path. If no name matches, both keep their defaults.
        if (path.empty()) continue;
        font->set_name(name);
        font->m_SystemPath = path;
        break;
    }
    return font;
}

std::vector<std::string> Font::GetOSInstalledFontNames() { return TextDetail::DefaultFonts::InstalledFamilies(); }

} // namespace KilnEngine
