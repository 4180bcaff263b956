// The script-facing file writes where it matters most: a texture saved as
// JPEG reads back (through djpeg) the right way up with its four quadrant
// colours, and a child killed at random while it rewrites a large file
// leaves either the old or the new bytes, never a mix or a cut.

#include "kiln/engine/EngineTestSupport.h"

#include "startup/lua/framework/CSToLua.h"

#include "kiln/engine/assets/Texture2D.h"

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace KilnEngine;
using LuaFramework::CSToLua;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CSToLuaFilesTest : public KilnTests::EngineTest {
protected:
    KilnTests::ScratchFolder scratch{"cstolua-files"};
};

TEST_F(CSToLuaFilesTest, ASavedTextureReadsBackUprightWithItsQuadrantColours) {
    constexpr int kSize = 32;
    Ref<Texture2D> texture = Object::Create<Texture2D>(kSize, kSize);
    std::vector<Color32> pixels(kSize * kSize);
    // Rows run bottom to top: red bottom-left, green bottom-right, blue
    // top-left, white top-right.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool right = x >= kSize / 2, top = y >= kSize / 2;
            pixels[static_cast<size_t>(y * kSize + x)] = top ? (right ? Color32(255, 255, 255, 255) : Color32(0, 0, 255, 255))
                                                             : (right ? Color32(0, 255, 0, 255) : Color32(255, 0, 0, 255));
        }
    texture->SetPixels32(pixels);
    const std::string path = scratch.File("shots/new/quadrants.jpg");
    ASSERT_TRUE(CSToLua::TrySaveTexture(texture, path)) << "the folders are made";
    const std::string ppm = KilnTests::RunCommand("djpeg -pnm " + path);
    if (ppm.empty()) GTEST_SKIP() << "djpeg is not installed";
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    header >> magic >> width >> height >> depth;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    // PPM rows run top to bottom; sample each quadrant's centre.
    auto at = [&](int x, int rowFromTop, int c) {
        return static_cast<unsigned char>(ppm[start + static_cast<size_t>((rowFromTop * kSize + x) * 3 + c)]);
    };
    struct Quadrant {
        int x, row;
        int r, g, b;
    };
    for (const Quadrant& q : {Quadrant{8, 24, 255, 0, 0}, Quadrant{24, 24, 0, 255, 0}, Quadrant{8, 8, 0, 0, 255},
                              Quadrant{24, 8, 255, 255, 255}}) {
        EXPECT_NEAR(at(q.x, q.row, 0), q.r, 4) << q.x << "," << q.row;
        EXPECT_NEAR(at(q.x, q.row, 1), q.g, 4) << q.x << "," << q.row;
        EXPECT_NEAR(at(q.x, q.row, 2), q.b, 4) << q.x << "," << q.row;
    }
    EXPECT_FALSE(CSToLua::TrySaveTexture(nullptr, path));
}

TEST_F(CSToLuaFilesTest, AKilledWriterLeavesTheOldOrTheNewBytes) {
    const std::string path = scratch.File("big.bin");
    const std::vector<uint8_t> oldBytes(8 << 20, 'A');
    const std::vector<uint8_t> newBytes((8 << 20) + 4096, 'B');
    CSToLua::FileStreamWrite(path, oldBytes);
    std::mt19937 random(12345);
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                CSToLua::FileStreamWrite(path, newBytes);
                CSToLua::FileStreamWrite(path, oldBytes);
            }
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(1000, 60000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string bytes = ReadAll(path);
        const bool isOld = bytes == std::string(oldBytes.begin(), oldBytes.end());
        const bool isNew = bytes == std::string(newBytes.begin(), newBytes.end());
        EXPECT_TRUE(isOld || isNew) << "round " << round << ": " << bytes.size() << " bytes";
    }
}

} // namespace
