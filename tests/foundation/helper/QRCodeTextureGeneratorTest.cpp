#include "foundation/helper/QRCodeTextureGenerator.h"

#include "foundation/helper/qr/QrMatrix.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/assets/Texture2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using Helper::QRCodeTextureGenerator;
using Helper::Qr::QrMatrix;
using KilnEngine::Ref;
using KilnEngine::Texture2D;

namespace {

class QRCodeTextureGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { KilnEngine::Kiln::ResetForTests(); }
    void TearDown() override { KilnEngine::Kiln::ResetForTests(); }
};

// Pixel (x, y) with y counted from the bottom row, as the texture stores them.
struct Pixels {
    const std::vector<uint8_t>& rgba;
    int side;
    bool Dark(int x, int y) const { return rgba[Offset(x, y)] == 0; }
    size_t Offset(int x, int y) const { return (static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4; }
};

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// One dark module at symbol column mx, row my (from the top).
QrMatrix SingleModule(int size, int mx, int my) {
    QrMatrix m(size);
    m.Set(mx, my, true);
    return m;
}

TEST_F(QRCodeTextureGeneratorTest, InputsWithoutACodeGiveNoTexture) {
    struct Case {
        std::string content;
        int textureSize;
        int quietZone;
        const char* why;
    };
    const Case cases[] = {
        {"", 256, 4, "empty content"},
        {"hello", 0, 4, "zero size"},
        {"hello", -5, 4, "negative size"},
        {"hello", 256, -1, "negative quiet zone"},
        {std::string(272, 'x'), 256, 4, "272 bytes do not fit version 10"},
        {Repeat("\xC3\xA4", 136), 256, 4, "136 two-byte UTF-8 characters are 272 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(QRCodeTextureGenerator::Generate(c.content, c.textureSize, c.quietZone)) << c.why;

    KilnEngine::LogCapture logs;
    EXPECT_FALSE(QRCodeTextureGenerator::Generate("hello", Texture2D::MaxDimension + 1, 4))
        << "beyond the engine's texture size";
    EXPECT_EQ(logs.Count(KilnEngine::LogType::Warning, "QRCodeTextureGenerator.Generate>"), 1u);
}

TEST_F(QRCodeTextureGeneratorTest, TextureIsSquareRgbaAndNoLongerReadable) {
    const Ref<Texture2D> texture = QRCodeTextureGenerator::Generate(std::string(271, 'q'), 300, 2);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 300);
    EXPECT_EQ(texture->height(), 300);
    EXPECT_EQ(texture->format(), KilnEngine::TextureFormat::RGBA32);
    EXPECT_FALSE(texture->isReadable());
    EXPECT_THROW(texture->GetPixels32(), System::InvalidOperationException);
    // Modules stay crisp: no mipmaps, nearest-neighbour sampling, no tiling at the edges.
    EXPECT_EQ(texture->mipmapCount(), 1);
    EXPECT_EQ(texture->filterMode(), KilnEngine::FilterMode::Point);
    EXPECT_EQ(texture->wrapMode(), KilnEngine::TextureWrapMode::Clamp);
    // A huge quiet zone still gives a texture: the symbol's centre at one pixel per module.
    EXPECT_TRUE(QRCodeTextureGenerator::Generate("hello", 16, INT_MAX));
}

// 256 pixels, version 1 with a quiet zone of 4: 29 modules of 8 pixels = 232,
// a 12-pixel margin on every side.
TEST_F(QRCodeTextureGeneratorTest, ModulesScaleAndSitUprightWithTheMarginSplit) {
    const std::vector<uint8_t> rgba = QRCodeTextureGenerator::BuildPixels(SingleModule(21, 0, 0), 256, 4);
    ASSERT_EQ(rgba.size(), 256u * 256u * 4u);
    const Pixels p{rgba, 256};
    // Module (0, 0) is the symbol's top-left: columns 12 + 4 * 8 = 44..51,
    // pixel rows (from the bottom) 12 + (29 - 1 - 4) * 8 = 204..211.
    for (int x = 43; x <= 52; ++x)
        for (int y = 203; y <= 212; ++y)
            EXPECT_EQ(p.Dark(x, y), x >= 44 && x <= 51 && y >= 204 && y <= 211) << x << "," << y;

    const std::vector<uint8_t> corner = QRCodeTextureGenerator::BuildPixels(SingleModule(21, 20, 20), 256, 4);
    const Pixels q{corner, 256};
    // Bottom-right module: columns 12 + 24 * 8 = 204..211, rows 12 + 4 * 8 = 44..51.
    EXPECT_TRUE(q.Dark(204, 44));
    EXPECT_TRUE(q.Dark(211, 51));
    EXPECT_FALSE(q.Dark(212, 51));
    EXPECT_FALSE(q.Dark(204, 43));

    // Dark pixels are opaque black, all others opaque white.
    const size_t dark = p.Offset(44, 204);
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + dark, rgba.begin() + dark + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
    const size_t light = p.Offset(0, 0);
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + light, rgba.begin() + light + 4)),
              (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST_F(QRCodeTextureGeneratorTest, OddMarginPutsTheExtraPixelRightAndTop) {
    // 21 modules, no quiet zone, 43 pixels: 2-pixel modules, margin 1 goes right and top.
    const std::vector<uint8_t> rgba = QRCodeTextureGenerator::BuildPixels(SingleModule(21, 0, 20), 43, 0);
    const Pixels p{rgba, 43};
    EXPECT_TRUE(p.Dark(0, 0));
    EXPECT_TRUE(p.Dark(1, 1));
    EXPECT_FALSE(p.Dark(2, 0));

    const std::vector<uint8_t> top = QRCodeTextureGenerator::BuildPixels(SingleModule(21, 20, 0), 43, 0);
    const Pixels t{top, 43};
    EXPECT_TRUE(t.Dark(41, 41));
    EXPECT_TRUE(t.Dark(40, 40));
    EXPECT_FALSE(t.Dark(42, 41)) << "the right margin column";
    EXPECT_FALSE(t.Dark(41, 42)) << "the top margin row";
}

TEST_F(QRCodeTextureGeneratorTest, TextureSmallerThanTheCodeIsCroppedAroundTheCentre) {
    const auto matrix = QRCodeTextureGenerator::Encode("hello");
    ASSERT_TRUE(matrix);
    // 29 modules into 20 pixels: one pixel each, offset (20 - 29) / 2 = -4,
    // so pixel column x shows module x and pixel row y (from the bottom)
    // shows module row 20 - y; the symbol's top row falls off.
    const std::vector<uint8_t> rgba = QRCodeTextureGenerator::BuildPixels(*matrix, 20, 4);
    const Pixels p{rgba, 20};
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(p.Dark(x, y), matrix->IsDark(x, 20 - y)) << x << "," << y;
}

TEST_F(QRCodeTextureGeneratorTest, BuildPixelsRefusesBadSizes) {
    const QrMatrix m(21);
    EXPECT_THROW(QRCodeTextureGenerator::BuildPixels(m, 0, 0), System::ArgumentOutOfRangeException);
    EXPECT_THROW(QRCodeTextureGenerator::BuildPixels(m, 10, -1), System::ArgumentOutOfRangeException);
    QrMatrix ragged(21);
    ragged.Modules[20].pop_back();
    EXPECT_THROW(QRCodeTextureGenerator::BuildPixels(ragged, 10, 0), System::ArgumentException);
    const std::vector<uint8_t> blank = QRCodeTextureGenerator::BuildPixels(QrMatrix(), 4, 0);
    EXPECT_EQ(blank, std::vector<uint8_t>(4 * 4 * 4, 255)) << "an empty matrix is all white";
}

} // namespace
