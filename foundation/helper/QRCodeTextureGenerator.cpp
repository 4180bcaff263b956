/*
 * Turns text into a QR code texture. Encode picks the smallest version that holds the bytes and
 * builds the module matrix, BuildPixels scales that matrix into an RGBA buffer centred on white,
 * and Generate runs both and uploads the result. Unencodable content and bad sizes give null from
 * Generate, whereas BuildPixels called directly throws for bad sizes or a malformed matrix.
 */
#include "foundation/helper/QRCodeTextureGenerator.h"

#include "foundation/helper/qr/QrCodewords.h"
#include "foundation/helper/qr/QrSymbolBuilder.h"
#include "foundation/helper/qr/QrVersion.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Object.h"

#include <algorithm>
#include <span>
#include <string>

namespace Helper {

namespace {
using KilnEngine::Ref;
using KilnEngine::Texture2D;

constexpr size_t kBytesPerPixel = 4;
constexpr uint8_t kDark = 0;
constexpr uint8_t kLight = 255; // in every channel, alpha included: one fill makes opaque white
} // namespace

std::optional<Qr::QrMatrix> QRCodeTextureGenerator::Encode(std::string_view content) {
    if (content.empty()) return std::nullopt;
    // Compared as size_t first, so the cast to int on the next line cannot truncate a huge length.
    if (content.size() > static_cast<size_t>(Qr::QrVersion::MaxBytes(MaxVersion))) return std::nullopt;
    const int version = Qr::QrVersion::SmallestVersionFor(static_cast<int>(content.size()));
    if (version == 0) return std::nullopt;

    // The string's bytes are encoded as they are, with no character set conversion.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    const std::vector<uint8_t> data = Qr::QrCodewords::DataStream(bytes, version);
    const std::vector<uint8_t> codewords =
        Qr::QrCodewords::Interleave(Qr::QrCodewords::Blocks(data, version), version);

    Qr::QrSymbolBuilder builder(version);
    builder.DrawCodewords(codewords);
    builder.Finish();
    return builder.Matrix();
}

std::vector<uint8_t> QRCodeTextureGenerator::BuildPixels(const Qr::QrMatrix& matrix, int textureSize,
                                                         int quietZoneModules) {
    if (textureSize <= 0 || quietZoneModules < 0)
        throw System::ArgumentOutOfRangeException("QRCodeTextureGenerator.BuildPixels: texture size " +
                                                  std::to_string(textureSize) + " must be positive and quiet zone " +
                                                  std::to_string(quietZoneModules) + " not negative");
    // IsDark is later called for coordinates from 0 to Size - 1, so each column must really hold
    // Size modules. Testing for a negative Size first keeps the cast to size_t meaningful.
    bool wellFormed = matrix.Size >= 0 && matrix.Modules.size() == static_cast<size_t>(matrix.Size);
    for (const auto& column : matrix.Modules) wellFormed = wellFormed && column.size() == matrix.Modules.size();
    if (!wellFormed)
        throw System::ArgumentException("QRCodeTextureGenerator.BuildPixels: the matrix does not hold Size x Size (" +
                                        std::to_string(matrix.Size) + ") modules");
    const size_t side = static_cast<size_t>(textureSize);
    std::vector<uint8_t> pixels(side * side * kBytesPerPixel, kLight);
    // 64-bit: a large quiet zone must not overflow the code area's side.
    const int64_t codeModules = int64_t{matrix.Size} + 2 * int64_t{quietZoneModules};
    // An empty matrix without a quiet zone would divide by zero below; the result is a plain white
    // texture.
    if (codeModules == 0) return pixels;
    // Whole pixels per module keep the modules equal in size. A 21-module matrix with a quiet zone
    // of 4 spans 29 modules; in 256 pixels each gets 256 / 29 = 8, the code takes 232 and offset
    // is 12. In 20 pixels the size is held at 1, the code needs 29 and offset is -9 / 2 = -4, so
    // column 0 shows code pixel 4.
    const int64_t moduleSize = std::max<int64_t>(1, textureSize / codeModules);
    const int64_t codePixels = codeModules * moduleSize;
    const int64_t offset = (textureSize - codePixels) / 2; // toward zero: a negative margin crops around the centre

    for (size_t row = 0; row < side; ++row) {
        // Pixel rows run bottom to top; module rows top to bottom.
        const int64_t codeY = static_cast<int64_t>(row) - offset;
        if (codeY < 0 || codeY >= codePixels) continue;
        // Flips the row and removes the quiet zone. In the 256-pixel example, row 44 gives codeY
        // 32, and 28 - 32 / 8 - 4 = 20, the bottom module row.
        const int64_t moduleY = codeModules - 1 - codeY / moduleSize - quietZoneModules;
        if (moduleY < 0 || moduleY >= matrix.Size) continue;
        for (size_t column = 0; column < side; ++column) {
            const int64_t codeX = static_cast<int64_t>(column) - offset;
            if (codeX < 0 || codeX >= codePixels) continue;
            const int64_t moduleX = codeX / moduleSize - quietZoneModules;
            if (moduleX < 0 || moduleX >= matrix.Size) continue;
            if (!matrix.IsDark(static_cast<int>(moduleX), static_cast<int>(moduleY))) continue;
            uint8_t* p = pixels.data() + (row * side + column) * kBytesPerPixel;
            // Alpha is left at the 255 from the fill, so dark modules are opaque black.
            p[0] = p[1] = p[2] = kDark;
        }
    }
    return pixels;
}

Ref<Texture2D> QRCodeTextureGenerator::Generate(const std::string& content, int textureSize, int quietZoneModules) {
    KILN_ASSERT_MAIN_THREAD();
    // These tests mirror the range check in BuildPixels, so a bad size gives null here instead of
    // an exception.
    if (content.empty() || textureSize <= 0 || quietZoneModules < 0) return nullptr;
    std::optional<Qr::QrMatrix> matrix = Encode(content);
    if (!matrix) return nullptr;

    Ref<Texture2D> texture;
    try {
        texture = KilnEngine::Object::Create<Texture2D>(textureSize, textureSize, KilnEngine::TextureFormat::RGBA32,
                                                        false);
    } catch (const System::ArgumentException& error) {
        KilnEngine::Debug::LogWarning("QRCodeTextureGenerator.Generate> " + std::string(error.what()));
        return nullptr;
    }
    // Point sampling keeps module edges sharp when the texture is scaled; smoothing would blend
    // dark and light modules.
    texture->set_filterMode(KilnEngine::FilterMode::Point);
    texture->set_wrapMode(KilnEngine::TextureWrapMode::Clamp);
    texture->AdoptPixels(textureSize, textureSize, BuildPixels(*matrix, textureSize, quietZoneModules), true);
    // Uploaded once; the pixel copy is not kept readable.
    texture->Apply(false, true);
    return texture;
}

} // namespace Helper
