#pragma once
// FreeTypeFace: glyphs of a TrueType/OpenType file through FreeType.
// Glyphs are hinted and anti-aliased; bold is FreeType's emboldening,
// italic its oblique slant. The face keeps the file bytes it reads from.
// Main thread only (one FreeType library for the process).

#include "kiln/engine/ui/text/FontFace.h"

#include <memory>
#include <string>
#include <vector>

namespace KilnEngine::TextDetail {

class FreeTypeFace : public FontFace {
public:
    // Null with `error` set when FreeType can't open the bytes.
    static std::unique_ptr<FreeTypeFace> Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                              std::string description, std::string& error);
    // A file on disk (the installed default fonts); null when unreadable.
    static std::unique_ptr<FreeTypeFace> OpenFile(const std::string& path);
    ~FreeTypeFace() override;

    bool HasGlyph(char32_t codepoint) const override;
    FaceMetrics Metrics(int pixelSize) override;
    bool Render(char32_t codepoint, int pixelSize, FontStyle style, RenderedGlyph& out) override;
    const std::string& description() const override { return m_Description; }
    // The family name FreeType reports.
    std::string familyName() const;

private:
    struct Handle;
    FreeTypeFace(std::unique_ptr<Handle> handle, std::shared_ptr<const std::vector<uint8_t>> bytes,
                 std::string description);
    bool UseSize(int pixelSize);

    std::unique_ptr<Handle> m_Handle;
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
    std::string m_Description;
    int m_Size = 0;
};

} // namespace KilnEngine::TextDetail
