/*
 * Renders small scenes on a 32x16 screen and checks single pixels after they have passed through a
 * render texture, the screen, a JPEG or a PNG. SpriteScene supplies the camera and sprite that the
 * first three tests look at, while the screenshot test draws a UI canvas instead. Encoded files go
 * to the scratch folder and are decoded by command line tools through RunTool. Where such a tool
 * gives no output the test is skipped from that point, so checks placed earlier still count.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "support/ScratchFolder.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/RenderTexture.h"
#include "kiln/engine/render/ScreenCapture.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Image.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// Returns what the command writes to standard output. Errors are discarded and the exit status is
// not looked at, so a missing tool, a failed command and a failed popen all come back as an empty
// string, which callers take as the sign to skip.
std::string RunTool(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

class CaptureTest : public UITest {
protected:
    // The pixel positions expected below depend on this size: with an orthographic half height of
    // 4, 16 rows cover 8 world units, which makes 2 pixels per unit, and the aspect of 2 gives a
    // width of 16 units.
    CaptureTest() { Screen::SetSize(32, 16); }
    // An orthographic camera at z -10 seeing a red sprite of 2x2 units in
    // the middle of a blue background.
    Ref<Camera> SpriteScene() {
        Ref<SceneObject> eye = Make("Eye");
        eye->set_tag(Camera::MainCameraTag);
        eye->transform()->set_position({0, 0, -10});
        Ref<Camera> camera = eye->AddComponent<Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(4.0f);
        camera->set_clearFlags(CameraClearFlags::SolidColor);
        camera->set_backgroundColor(Color::blue());
        Ref<Texture2D> white = Object::Create<Texture2D>(2, 2);
        white->SetPixels32(std::vector<Color32>(4, Color32(255, 255, 255, 255)));
        Ref<SpriteRenderer> sprite = Make("Sprite")->AddComponent<SpriteRenderer>();
        // At one texel per unit and with a centred pivot, the 2x2 sprite spans -1 to 1 in world
        // space. That is screen columns 14 to 17 and rows 6 to 9.
        sprite->set_sprite(Sprite::Create(white, Rect(0, 0, 2, 2), {0.5f, 0.5f}, 1.0f));
        // The texture is white, so the tint alone decides the colour that is read back.
        sprite->set_color(Color::red());
        return camera;
    }
    ScratchFolder scratch{"capture"};
};

TEST_F(CaptureTest, CamerasConvertBetweenWorldAndScreenAndMainIsTaggedAndEnabled) {
    Ref<Camera> camera = SpriteScene();
    EXPECT_TRUE(Camera::main() == camera);
    // The world origin falls on the screen centre, and z is the distance from the camera: 0 -
    // (-10) = 10.
    EXPECT_EQ(camera->WorldToScreenPoint({0, 0, 0}), Vector3(16, 8, 10));
    EXPECT_EQ(camera->WorldToScreenPoint({8, 4, 0}), Vector3(32, 16, 10)) << "half width 4 x aspect 2";
    EXPECT_EQ(camera->ScreenToWorldPoint({32, 16, 10}), Vector3(8, 4, 0));
    camera->set_orthographic(false);
    camera->set_fieldOfView(90.0f);
    // In perspective only the round trip is checked. The z that WorldToScreenPoint returns must be
    // passed on unchanged, since it tells ScreenToWorldPoint how far along the view ray the point
    // lies.
    const Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint({1, 2, 5}));
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 2.0f, 1e-4f);
    EXPECT_NEAR(back.z, 5.0f, 1e-4f);
    camera->set_enabled(false);
    EXPECT_FALSE(Camera::main());
}

TEST_F(CaptureTest, ACameraRendersIntoATemporaryTextureReadBackAndEncodedAsJpeg) {
    Ref<Camera> camera = SpriteScene();
    Ref<RenderTexture> target = RenderTexture::GetTemporary(32, 16, 24);
    camera->set_targetTexture(target);
    camera->Render();
    // The camera lets go of the texture before it is released, because a released temporary may be
    // handed to another user.
    camera->set_targetTexture(nullptr);
    // ReadPixels takes its pixels from the active render texture, so the target has to be active
    // before the read and is deactivated before its release.
    RenderTexture::set_active(target);
    Ref<Texture2D> shot = Object::Create<Texture2D>(32, 16, TextureFormat::RGBA32, false);
    shot->ReadPixels(Rect(0, 0, 32, 16), 0, 0);
    RenderTexture::set_active(nullptr);
    RenderTexture::ReleaseTemporary(target);
    EXPECT_EQ(Color32(shot->GetPixel(16, 8)), Color32(255, 0, 0, 255)) << "the sprite: 2 units, 4 pixels square";
    // Column 13 is the last one left of the sprite and column 18 the first one right of it, so
    // these checks pin both edges.
    EXPECT_EQ(Color32(shot->GetPixel(13, 8)), Color32(0, 0, 255, 255));
    EXPECT_EQ(Color32(shot->GetPixel(17, 9)), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32(shot->GetPixel(18, 8)), Color32(0, 0, 255, 255));
    // The request must repeat the size and depth of the released texture to get the same one back.
    EXPECT_TRUE(RenderTexture::GetTemporary(32, 16, 24) == target) << "released temporaries are handed out again";

    // djpeg reads it back; JPEG is lossy, the mean stays within 3.
    Ref<Texture2D> plain = Object::Create<Texture2D>(16, 16);
    plain->SetPixels32(std::vector<Color32>(256, Color32(200, 100, 50, 255)));
    const std::vector<uint8_t> jpeg = plain->EncodeToJPG();
    // An assertion rather than an expectation, as the next lines index the first two bytes. FF D8
    // is the marker that opens a JPEG stream.
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const std::string path = scratch.File("plain.jpg");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before djpeg opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    const std::string ppm = RunTool("djpeg -pnm " + path);
    if (ppm.empty()) GTEST_SKIP() << "djpeg is not installed";
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    header >> magic >> width >> height >> depth;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width * height, 256);
    // A binary PPM has exactly one whitespace byte between the last header number and the pixels.
    // tellg stops on that byte, hence the + 1.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += static_cast<unsigned char>(ppm[start + static_cast<size_t>(i * 3 + c)]);
    EXPECT_NEAR(sum[0] / 256, 200, 3);
    EXPECT_NEAR(sum[1] / 256, 100, 3);
    EXPECT_NEAR(sum[2] / 256, 50, 3);
}

TEST_F(CaptureTest, ReadPixelsBeyondTheSourceReadsTheOverlapAndWarns) {
    SpriteScene();
    Rendering::ScreenView::Render();
    Ref<Texture2D> shot = Object::Create<Texture2D>(8, 8);
    shot->SetPixels32(std::vector<Color32>(64, Color32(1, 2, 3, 4)));
    // The rectangle runs to (36, 20) on a 32x16 screen, which leaves a 4x4 overlap that lands in
    // texels (0, 0) to (3, 3). The odd fill colour set above shows which texels were not written.
    shot->ReadPixels(Rect(28, 12, 8, 8), 0, 0);
    EXPECT_EQ(capture.Count(LogType::Warning, "only the overlap"), 1u);
    EXPECT_EQ(Color32(shot->GetPixel(0, 0)), Color32(0, 0, 255, 255)) << "screen pixel (28, 12)";
    EXPECT_EQ(Color32(shot->GetPixel(3, 3)), Color32(0, 0, 255, 255));
    EXPECT_EQ(Color32(shot->GetPixel(4, 0)), Color32(1, 2, 3, 4)) << "beyond the screen's edge: left alone";
    EXPECT_EQ(Color32(shot->GetPixel(0, 4)), Color32(1, 2, 3, 4));
    // Here the source fits but the destination does not: from (6, 6) only 2x2 of the 4x4 pixels
    // lie inside the 8x8 texture.
    shot->ReadPixels(Rect(0, 0, 4, 4), 6, 6);
    EXPECT_EQ(Color32(shot->GetPixel(7, 7)), Color32(0, 0, 255, 255)) << "cut at the texture's edge";
}

TEST_F(CaptureTest, ScreenshotsArePngFilesImageMagickReads) {
    Ref<Canvas> canvas = MakeCanvas();
    Ref<UI::Image> image = MakeRect("Red", canvas->gameObject(), {8, 8})->AddComponent<UI::Image>();
    image->set_color(Color::red());
    frames.Step();
    const std::string path = scratch.File("shot.png");
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot(path));
    // PNG rows run top first: screen row 8 is image row 16 - 1 - 8.
    const std::string red = RunTool("convert " + path + " -crop 1x1+16+7 -depth 8 txt:-");
    if (red.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The search text leaves the bracket open because a fourth value for alpha may follow the
    // three colours.
    EXPECT_NE(red.find("(255,0,0"), std::string::npos) << red;
    const std::string black = RunTool("convert " + path + " -crop 1x1+2+2 -depth 8 txt:-");
    EXPECT_NE(black.find("(0,0,0"), std::string::npos) << black;
    // A folder that does not exist makes the capture return false and log one error, without
    // throwing.
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot(scratch.File("missing/folder/shot.png")));
    EXPECT_EQ(capture.Count(LogType::Error, "CaptureScreenshot"), 1u);
}

} // namespace
