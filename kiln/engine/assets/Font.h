#pragma once
// Font: a font file (TrueType/OpenType bytes) as an asset, and the glyph
// atlas texts draw from.
//
// - Glyphs come from the font's own face, then its fallbacks, then the
//   default chain (DejaVu Sans, WenQuanYi Micro Hei, as installed), then a
//   built-in box face (each glyph a box, advance 0.5 em, 1 em for CJK), so
//   every character draws. A font without bytes (or whose bytes FreeType
//   can't read: one error log) uses the chain from the default fonts.
// - RequestCharactersInTexture renders glyphs (at a pixel size and style)
//   into the font's atlas: one Texture2D, white with the coverage in alpha,
//   packed in shelves, 256 pixels square at first and doubled (up to 4096)
//   when full. Growing repacks every glyph, so their uvs change: the font
//   then raises textureRebuilt once, and texts drawn with it rebuild. When
//   even 4096 is full, further glyphs draw empty, with one warning.
// - Metrics: lineHeight and ascent at a pixel size (the first face's), and
//   fontSize, the size the font was made for (its default).
//
// Main thread only (FreeType and the atlas are not shared across threads).

#include "kiln/base/Event.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/FontStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class Material;
class Texture2D;

namespace TextDetail {
class FontRuntime;
}

// Where a glyph sits in the atlas and how it lines up (pixels; y up from
// the baseline), as GetCharacterInfo reports it.
struct CharacterInfo {
    char32_t index = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    int advance = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    Vector2 uvBottomLeft;
    Vector2 uvBottomRight;
    Vector2 uvTopRight;
    Vector2 uvTopLeft;
    int glyphWidth() const noexcept { return maxX - minX; }
    int glyphHeight() const noexcept { return maxY - minY; }
    int bearing() const noexcept { return minX; }
};

class Font : public Object {
public:
    static constexpr const char* AssetTypeName = "Font";
    // Font files from bundles beyond this are refused (the decoder fails).
    static constexpr size_t MaxFileBytes = size_t{32} * 1024 * 1024;
    static constexpr int DefaultFontSize = 16;

    // Listeners of textureRebuilt's per-font form take no arguments.
    struct FontTextureRebuildCallback : System::Delegate<void()> {
        using System::Delegate<void()>::Delegate;
    };

    Font();
    Font(std::string name, std::vector<uint8_t> fileBytes);
    ~Font() override;

    const std::vector<uint8_t>& fileBytes() const noexcept { return m_Bytes; }
    std::string GetTypeName() const override { return "KilnEngine.Font"; }

    bool dynamic() const noexcept { return true; }
    int fontSize() const noexcept { return m_FontSize; }
    void set_fontSize(int value) noexcept { m_FontSize = value > 0 ? value : DefaultFontSize; }
    // Line distance and baseline depth at a pixel size (0: fontSize).
    int lineHeight(int pixelSize = 0) const;
    int ascent(int pixelSize = 0) const;

    const std::vector<Ref<Font>>& fallbacks() const noexcept { return m_Fallbacks; }
    void set_fallbacks(std::vector<Ref<Font>> value);

    // The material texts draw with: "UI/Default Font" with the atlas.
    Ref<Material> material() const;
    Ref<Texture2D> atlas() const;
    // Rebuilds of the atlas so far.
    int atlasRebuildCount() const;

    // Every character of the UTF-8 text, at `size` pixels (0: fontSize).
    void RequestCharactersInTexture(std::string_view characters, int size = 0, FontStyle style = FontStyle::Normal);
    // False when the character is not in the atlas at that size and style.
    bool GetCharacterInfo(char32_t character, CharacterInfo& info, int size = 0,
                          FontStyle style = FontStyle::Normal) const;
    // True when a face of the font itself or its fallbacks has the
    // character (the default chain and the box face not counted).
    bool HasCharacter(char32_t character) const;

    // Raised with the font after its atlas was rebuilt.
    static System::Event<Ref<Font>>& textureRebuilt();
    System::BasicEvent<FontTextureRebuildCallback>& textureRebuildCallback() noexcept { return m_RebuildCallback; }

    // The font texts without one use: DejaVu Sans falling back to WenQuanYi
    // Micro Hei (as installed), then the box face.
    static Ref<Font> GetDefault();
    // A font drawing only with the box face (exact metrics for tests).
    static Ref<Font> CreateBoxFont();
    // A font from installed files found by family name ("DejaVu Sans"),
    // the first name found winning; none found gives the default chain.
    static Ref<Font> CreateDynamicFontFromOSFont(const std::vector<std::string>& names, int size);
    static std::vector<std::string> GetOSInstalledFontNames();

    // Engine internals: the glyph machinery (text/FontRuntime.h).
    TextDetail::FontRuntime& runtime() const;

private:
    friend class TextDetail::FontRuntime;

    std::vector<uint8_t> m_Bytes;
    std::vector<Ref<Font>> m_Fallbacks;
    int m_FontSize = DefaultFontSize;
    bool m_BoxOnly = false;
    std::string m_SystemPath;
    System::BasicEvent<FontTextureRebuildCallback> m_RebuildCallback;
    mutable std::unique_ptr<TextDetail::FontRuntime> m_Runtime;
};

} // namespace KilnEngine
