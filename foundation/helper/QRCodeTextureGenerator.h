#pragma once
// Turns a text into a square texture showing it as a QR code (model 2, byte
// mode, error-correction level L, versions 1..10). Static; keeps no state
// besides its two tables.

#include "foundation/helper/qr/QrMatrix.h"

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Texture2D.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Helper {

class QRCodeTextureGenerator {
public:
    static constexpr int MinVersion = 1;
    static constexpr int MaxVersion = 10;
    // Level-L rows of the standard, indexed by version; index 0 is never read.
    static constexpr std::array<int, MaxVersion + 1> EccCodewordsPerBlock{-1, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18};
    static constexpr std::array<int, MaxVersion + 1> NumErrorCorrectionBlocks{-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4};

    // A textureSize x textureSize RGBA texture of the symbol with
    // quietZoneModules light modules around it, uploaded and no longer
    // readable. Null (never an exception) for empty content, textureSize <= 0,
    // a negative quiet zone, content of more bytes than version 10 holds, or
    // a size the engine cannot make. The bytes of content are its UTF-8 text.
    // Main thread only.
    static KilnEngine::Ref<KilnEngine::Texture2D> Generate(const std::string& content, int textureSize,
                                                           int quietZoneModules);

    // The masked symbol of content's bytes, in the smallest version that holds
    // them; nullopt for empty content or more bytes than version 10 holds.
    static std::optional<Qr::QrMatrix> Encode(std::string_view content);

    // The texture's pixels: RGBA, bottom row first, textureSize * textureSize
    // * 4 bytes. Modules are max(1, textureSize / (Size + 2 * quiet zone))
    // pixels; the leftover margin goes half to the left and bottom, the rest
    // right and top, and crops the code area around its centre when it is
    // negative. Throws System::ArgumentOutOfRangeException for textureSize
    // <= 0 or a negative quiet zone, System::ArgumentException for a matrix
    // whose Modules are not Size x Size.
    static std::vector<uint8_t> BuildPixels(const Qr::QrMatrix& matrix, int textureSize, int quietZoneModules);
};

} // namespace Helper
