// Screen capture at the end of the frame: four coloured quads seen by two
// cameras (each camera its own layer), read back through djpeg from the
// bytes and from the file, the right way up; destroyed cameras and sizes
// out of range.

#include "kiln/engine/ui/UITestSupport.h"

#include "client/capture/ScreenCaptureManager.h"

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/SpriteRenderer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace KilnEngine;
using Manager::ScreenCaptureManager;

namespace KilnTests {
namespace {

// Renders a known picture, captures it as JPEG and compares the decoded pixels with the scene. Two
// cameras each see one layer and fill one half of a 64 x 32 view, so a missing camera, a wrong
// draw order or an upside-down image changes the colour at a sampled point. Captures are requested
// first and carried out when the frame is stepped, so each test steps before it looks at results.
// Decoding needs the djpeg tool, and the pixel checks are skipped without it.
constexpr int kWidth = 64;
constexpr int kHeight = 32;
// Differs from layer 0 of the bottom quads, so the masks 1 << 0 and 1 << 8 share no bit and
// neither camera sees the other's quads.
constexpr int kUpperLayer = 8;

// One sample point and the colour expected there. The points are the centres of the 32 x 16 pixel
// quadrants, far from the edges where JPEG blurs colours together.
struct Quadrant {
    const char* where;
    int x, rowFromTop;
    int r, g, b;
};
// Bottom: red left, green right (first camera); top: blue left, white right (second).
constexpr Quadrant kQuadrants[] = {{"bottom left", 16, 24, 255, 0, 0},
                                   {"bottom right", 48, 24, 0, 255, 0},
                                   {"top left", 16, 8, 0, 0, 255},
                                   {"top right", 48, 8, 255, 255, 255}};

struct Decoded {
    int width = 0, height = 0;
    std::string pixels;
    // Pixels are stored row by row from the top, three bytes each: At(48, 8, 1) in a 64 wide image
    // reads byte (8 * 64 + 48) * 3 + 1 = 1681. The cast is needed because char may be signed and
    // 255 would read as -1. The position isn't checked, so the caller compares the size first.
    int At(int x, int rowFromTop, int channel) const {
        return static_cast<unsigned char>(pixels[static_cast<size_t>((rowFromTop * width + x) * 3 + channel)]);
    }
};

class ScreenCaptureManagerTest : public UITest {
protected:
    ScreenCaptureManagerTest() {
        Screen::SetSize(kWidth, kHeight);
        lower = MakeCamera("Lower", 1 << 0, CameraClearFlags::SolidColor, 0.0f);
        // Drawn after the lower camera because of its greater depth, and it clears depth alone;
        // clearing to a colour would wipe out the bottom quads.
        upper = MakeCamera("Upper", 1 << kUpperLayer, CameraClearFlags::Depth, 1.0f);
        Quad("RedQuad", {-4, -2}, Color::red(), 0);
        Quad("GreenQuad", {4, -2}, Color::green(), 0);
        Quad("BlueQuad", {-4, 2}, Color::blue(), kUpperLayer);
        Quad("WhiteQuad", {4, 2}, Color::white(), kUpperLayer);
        capturer = Make("Captures")->AddComponent<ScreenCaptureManager>();
    }
    Ref<Camera> MakeCamera(const std::string& name, int mask, CameraClearFlags clear, float depth) {
        Ref<SceneObject> eye = Make(name);
        eye->transform()->set_position({0, 0, -10});
        Ref<Camera> camera = eye->AddComponent<Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(4.0f); // 8 units high, 16 wide at 2:1
        camera->set_cullingMask(mask);
        camera->set_clearFlags(clear);
        // Black gives 0 in every channel, which is what the checks expect in a quadrant that no
        // camera drew.
        camera->set_backgroundColor(Color::black());
        camera->set_depth(depth);
        return camera;
    }
    // 8 x 4 units: one quadrant of the view.
    void Quad(const std::string& name, Vector2 at, Color color, int layer) {
        Ref<SceneObject> object = Make(name);
        object->set_layer(layer);
        object->transform()->set_position({at.x, at.y, 0});
        object->transform()->set_localScale({4, 2, 1});
        Ref<Texture2D> white = Object::Create<Texture2D>(2, 2);
        white->SetPixels32(std::vector<Color32>(4, Color32(255, 255, 255, 255)));
        Ref<SpriteRenderer> sprite = object->AddComponent<SpriteRenderer>();
        // A 2 x 2 pixel sprite at one pixel per unit is 2 units square, and the scale of (4, 2)
        // makes it 8 x 4. The texture is white, so the renderer's colour comes through unchanged.
        sprite->set_sprite(Sprite::Create(white, Rect(0, 0, 2, 2), {0.5f, 0.5f}, 1.0f));
        sprite->set_color(color);
    }
    // Empty output means that djpeg is absent or could not read the file. The callers decide
    // which: the first decode of a test skips, a later one fails.
    std::optional<Decoded> Decode(const std::string& path) {
        const std::string ppm = RunCommand("djpeg -pnm '" + path + "'");
        if (ppm.empty()) return std::nullopt;
        std::istringstream header(ppm);
        std::string magic;
        Decoded decoded;
        int depth = 0;
        header >> magic >> decoded.width >> decoded.height >> depth;
        // One whitespace byte separates the header from the pixels. It is stepped over by
        // position, because skipping whitespace would also swallow pixels whose value happens to
        // be a space or newline.
        decoded.pixels = ppm.substr(static_cast<size_t>(header.tellg()) + 1);
        return decoded;
    }
    void ExpectQuadrants(const Decoded& image, bool upperSeen) {
        // A failed ASSERT leaves this helper before a pixel is read, so a wrong size can't lead to
        // reads outside the data.
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        for (const Quadrant& q : kQuadrants) {
            // Row 24 lies below the middle, 16, and is expected in every case; row 8 belongs to
            // the upper camera and must be black when that camera is gone. The margin of 4 allows
            // for JPEG loss.
            const bool seen = upperSeen || q.rowFromTop > kHeight / 2;
            EXPECT_NEAR(image.At(q.x, q.rowFromTop, 0), seen ? q.r : 0, 4) << q.where;
            EXPECT_NEAR(image.At(q.x, q.rowFromTop, 1), seen ? q.g : 0, 4) << q.where;
            EXPECT_NEAR(image.At(q.x, q.rowFromTop, 2), seen ? q.b : 0, 4) << q.where;
        }
    }
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    ScratchFolder scratch{"screen-capture"};
    Ref<Camera> lower, upper;
    Ref<ScreenCaptureManager> capturer;
};

TEST_F(ScreenCaptureManagerTest, TwoCamerasToBytesAndToAFileAtTheEndOfTheFrame) {
    ScreenCaptureManager::Bytes bytes;
    int calls = 0;
    capturer->CaptureToBytes(kWidth, kHeight, [&](ScreenCaptureManager::Bytes got) {
        bytes = std::move(got);
        ++calls;
    }, {lower, upper});
    const std::string file = scratch.File("shots/new/capture.jpg");
    capturer->CaptureToFile(kWidth, kHeight, file, {lower, upper});
    EXPECT_TRUE(std::filesystem::is_directory(scratch.File("shots/new"))) << "the folder is made at once";
    // The callback must not run inside the request; it comes with the frame stepped next. It
    // writes to locals by reference, so that step has to happen within this test.
    EXPECT_EQ(calls, 0);
    frames.Step();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(lower->targetTexture()) << "each camera's own target is restored";
    EXPECT_FALSE(upper->targetTexture());
    WriteBytes(scratch.File("bytes.jpg"), *bytes);
    std::optional<Decoded> fromBytes = Decode(scratch.File("bytes.jpg"));
    // The skip comes after the checks that don't need djpeg, so those still count where the tool
    // is absent.
    if (!fromBytes) GTEST_SKIP() << "djpeg is not installed";
    ExpectQuadrants(*fromBytes, true);
    std::optional<Decoded> fromFile = Decode(file);
    // djpeg has just decoded the other image, so a failure here is about the file itself and isn't
    // skipped.
    ASSERT_TRUE(fromFile) << "the file was written";
    ExpectQuadrants(*fromFile, true);
}

TEST_F(ScreenCaptureManagerTest, DestroyedCamerasAreSkipped) {
    // The dead camera stands first in the list below, so the test also shows that the living one
    // after it is still drawn.
    Object::DestroyImmediate(upper->gameObject());
    ScreenCaptureManager::Bytes bytes;
    capturer->CaptureToBytes(kWidth, kHeight, [&](ScreenCaptureManager::Bytes got) { bytes = std::move(got); },
                             {upper, lower});
    frames.Step();
    ASSERT_TRUE(bytes);
    WriteBytes(scratch.File("lower.jpg"), *bytes);
    std::optional<Decoded> image = Decode(scratch.File("lower.jpg"));
    if (!image) GTEST_SKIP() << "djpeg is not installed";
    ExpectQuadrants(*image, false);
}

TEST_F(ScreenCaptureManagerTest, SizesOutOfRangeCallBackWithNothingAndLog) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{0, 32}, Size{64, 0}, Size{-1, 5}, Size{16385, 2}}) {
        bool called = false;
        // Starts as a non-null value, so finding it null afterwards proves that the callback
        // handed over nothing.
        ScreenCaptureManager::Bytes bytes = std::make_shared<std::vector<uint8_t>>();
        capturer->CaptureToBytes(size.width, size.height, [&](ScreenCaptureManager::Bytes got) {
            called = true;
            bytes = std::move(got);
        }, {lower});
        const std::string file = scratch.File("none.jpg");
        capturer->CaptureToFile(size.width, size.height, file, {lower});
        // The file is looked for after a frame has passed, so a write put off to the end of the
        // frame would be noticed too.
        frames.Step();
        EXPECT_TRUE(called) << size.width << "x" << size.height;
        EXPECT_FALSE(bytes) << size.width << "x" << size.height;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // Four sizes, each refused once as bytes and once as a file.
    EXPECT_EQ(capture.Count(LogType::Error, "ScreenCaptureManager: capture size"), 8u);
}

} // namespace
} // namespace KilnTests
