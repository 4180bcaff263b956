/*
 * Opens a font held in memory with FreeType and turns its characters into metrics and 8-bit
 * coverage bitmaps. Open checks the library, the bytes and the face in turn, then gives handle and
 * bytes to the new object together, because FreeType reads glyphs from those bytes without copying
 * them. Metrics and Render share the face's current pixel size, which UseSize switches and
 * remembers. Render also overwrites the face's single glyph slot, so it copies the result into the
 * caller's glyph before returning.
 */
#include "kiln/engine/ui/text/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <fstream>
#include <iterator>

namespace KilnEngine::TextDetail {

namespace {
constexpr float kFixed = 64.0f; // 26.6 fixed point

FT_Library Library() {
    // One library for the process, never freed (faces may outlive statics).
    static FT_Library s_Library = [] {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        return library;
    }();
    return s_Library;
}
} // namespace

struct FreeTypeFace::Handle {
    FT_Face face = nullptr;
    // Also runs when Open gives up on a face that opened but is not scalable.
    ~Handle() {
        if (face) FT_Done_Face(face);
    }
};

FreeTypeFace::FreeTypeFace(std::unique_ptr<Handle> handle, std::shared_ptr<const std::vector<uint8_t>> bytes,
                           std::string description)
    : m_Handle(std::move(handle)), m_Bytes(std::move(bytes)), m_Description(std::move(description)) {}

FreeTypeFace::~FreeTypeFace() = default;

std::unique_ptr<FreeTypeFace> FreeTypeFace::Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                 std::string description, std::string& error) {
    FT_Library library = Library();
    if (!library) {
        error = "FreeType did not start";
        return nullptr;
    }
    if (!bytes || bytes->empty()) {
        error = "no font data";
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    const FT_Error code = FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0,
                                             &handle->face);
    if (code != 0) {
        // Cleared so that the destructor does not close a face that never opened.
        handle->face = nullptr;
        error = "FreeType error " + std::to_string(code);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(handle->face)) {
        error = "not a scalable font";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<FreeTypeFace>(new FreeTypeFace(std::move(handle), std::move(bytes), std::move(description)));
}

std::unique_ptr<FreeTypeFace> FreeTypeFace::OpenFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::string error;
    return Open(std::move(bytes), path, error);
}

bool FreeTypeFace::HasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(m_Handle->face, static_cast<FT_ULong>(codepoint)) != 0;
}

std::string FreeTypeFace::familyName() const {
    return m_Handle->face->family_name ? std::string(m_Handle->face->family_name) : std::string();
}

// The size is remembered only after FreeType accepts it, so a refused size is tried again on the
// next call.
bool FreeTypeFace::UseSize(int pixelSize) {
    if (pixelSize == m_Size) return true;
    if (FT_Set_Pixel_Sizes(m_Handle->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    m_Size = pixelSize;
    return true;
}

FaceMetrics FreeTypeFace::Metrics(int pixelSize) {
    if (!UseSize(pixelSize)) return {};
    const FT_Size_Metrics& m = m_Handle->face->size->metrics;
    // FreeType's descender is negative below the baseline and is negated to give a positive
    // descent. An ascender of 960 in 26.6 units becomes 15 pixels.
    return {static_cast<float>(m.ascender) / kFixed, static_cast<float>(-m.descender) / kFixed,
            static_cast<float>(m.height) / kFixed};
}

bool FreeTypeFace::Render(char32_t codepoint, int pixelSize, FontStyle style, RenderedGlyph& out) {
    if (!UseSize(pixelSize)) return false;
    FT_Face face = m_Handle->face;
    // Index 0 is not rejected: a character the face lacks renders as the font's missing-glyph
    // shape, and HasGlyph is the way to tell beforehand.
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(codepoint));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    const bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    // Both styles reshape the outline in the slot, so they must come before it is rendered to a
    // bitmap.
    if (bold) FT_GlyphSlot_Embolden(slot);
    if (italic) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = static_cast<float>(slot->advance.x) / kFixed;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    // The bitmap is placed by its top-left corner with y up, so the bottom is the top minus the
    // rows: a top of 12 with 15 rows gives y0 = -3.
    out.x0 = static_cast<float>(slot->bitmap_left);
    out.y1 = static_cast<float>(slot->bitmap_top);
    out.x1 = out.x0 + static_cast<float>(out.width);
    out.y0 = out.y1 - static_cast<float>(out.height);
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        // Rows lie pitch bytes apart, which can be more than the width; the copy is packed without
        // gaps.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) out.alpha[static_cast<size_t>(y * out.width + x)] = row[x];
    }
    return true;
}

} // namespace KilnEngine::TextDetail
