// The generated symbols read back by an independent decoder: Debian's
// zbarimg scans a PNG of the texture pixels.

#include "foundation/helper/QRCodeTextureGenerator.h"
#include "foundation/helper/qr/QrCodewords.h"
#include "foundation/helper/qr/QrSymbolBuilder.h"
#include "foundation/helper/qr/QrVersion.h"

#include "kiln/engine/assets/PngCodec.h"

#include "foundation/helper/qr/ZbarImage.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using Helper::QRCodeTextureGenerator;
using Helper::Qr::QrMatrix;
using Helper::Qr::QrVersion;
using KilnTests::ZbarImage;

namespace {

// Light border in modules on each side; the QR standard asks for four.
constexpr int kQuietZone = 4;
constexpr int kModulePixels = 5;

// Appends whole copies only, so multi-byte characters are never cut: an 8-byte part with a limit
// of 78 gives 9 copies, 72 bytes. part must not be empty, or the loop would not end.
std::string Repeat(const std::string& part, size_t bytes) {
    std::string out;
    while (out.size() + part.size() <= bytes) out += part;
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte such as 0xE4 in a signed char would be negative and index
    // before the digits. Here it gives "e4".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class QRCodeDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program is
        // reported once and not as a string of failed scans.
        ASSERT_TRUE(ZbarImage::Installed()) << ZbarImage::Program
                                            << " is missing: install the zbar-tools package (scripts/setup.sh does)";
    }

    // The texture's own pixels (with a margin that is not a whole module)
    // written as a PNG and scanned.
    std::string Scan(const QrMatrix& matrix) {
        // For version 1, 21 modules wide, this is (21 + 8) * 5 + 3 = 148 pixels. The extra 3 are
        // too few to enlarge the modules and become margin.
        const int side = (matrix.Size + 2 * kQuietZone) * kModulePixels + 3;
        const std::vector<uint8_t> pixels = QRCodeTextureGenerator::BuildPixels(matrix, side, kQuietZone);
        const std::vector<uint8_t> png = KilnEngine::detail::PngCodec::Encode(side, side, pixels);
        // The counter gives each scan within a test its own file, so earlier images are not
        // overwritten.
        const std::string path = m_Folder.File("code-" + std::to_string(m_Count++) + ".png");
        {
            // The stream lives in its own block so that it is flushed and closed before the
            // decoder opens the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        const KilnTests::ZbarResult result = ZbarImage::Decode(path);
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(result.started) << result.error;
        EXPECT_EQ(result.exitCode, 0) << "zbarimg found no code in " << path;
        return result.output;
    }

    KilnTests::ScratchFolder m_Folder{"qr-decode"};
    int m_Count = 0;
};

TEST_F(QRCodeDecodeTest, TextsOfEveryVersionReadBackExactly) {
    const std::string texts[] = {
        "hello",
        "https://example.com/a?b=1",
        Repeat("0123456789abcdefg", 17), // the most version 1 holds
        Repeat("x", 18),
        "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C", // Chinese "hello, world"
        "line one\nline two\t'quoted' \"double\" $(echo no) `no` ; | & > <",
        Repeat("\xC3\xA9t\xC3\xA9 ", 53),
        Repeat("Gr\xC3\xBC\xC3\x9F" "e ", 78),
        Repeat("\xF0\x9F\x98\x80 emoji ", 106),
        Repeat("abcdefghij", 134),
        Repeat("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", 154),
        Repeat("The quick brown fox. ", 192),
        Repeat("\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF", 230),
        Repeat("Z", 271), // the most version 10 holds
        Repeat("%\x01\x7F", 200),
        Repeat(std::string("nul\0byte", 8), 40),
    };
    std::set<int> versions;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The size is counted in bytes, not characters, as the UTF-8 bytes are what the symbol
        // stores.
        versions.insert(QrVersion::SmallestVersionFor(static_cast<int>(text.size())));
        const auto matrix = QRCodeTextureGenerator::Encode(text);
        ASSERT_TRUE(matrix);
        // Compared as hex so that NUL and control bytes stay visible in a failure message.
        EXPECT_EQ(Hex(Scan(*matrix)), Hex(text));
    }
    EXPECT_EQ(versions, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "the table covers every version";
}

// A wrong mask pattern decodes to garbage or not at all, so every one of the
// eight is forced once, whatever the penalty would choose.
TEST_F(QRCodeDecodeTest, EveryMaskDecodes) {
    const std::string text = "mask test \xE2\x9C\x93";
    // Version 7 is the lowest that carries version information blocks, so both symbol layouts are
    // covered.
    for (int version : {1, 7}) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        // The codewords do not depend on the mask, so they are built once for all eight.
        const auto data = Helper::Qr::QrCodewords::DataStream(bytes, version);
        const auto codewords =
            Helper::Qr::QrCodewords::Interleave(Helper::Qr::QrCodewords::Blocks(data, version), version);
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE("version " + std::to_string(version) + " mask " + std::to_string(mask));
            // A fresh builder for each mask, since masking flips modules in place and a second
            // mask would stack on the first. The data must be drawn before it is masked, and the
            // format bits must name the same mask, or the decoder would undo the wrong pattern.
            Helper::Qr::QrSymbolBuilder builder(version);
            builder.DrawCodewords(codewords);
            builder.ApplyMask(mask);
            builder.DrawFormatBits(mask);
            EXPECT_EQ(Hex(Scan(builder.Matrix())), Hex(text));
        }
    }
}

} // namespace
