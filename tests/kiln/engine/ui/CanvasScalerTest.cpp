/*
 * Checks how a canvas scaler turns the screen's size or dpi into the canvas's scale factor, and
 * when it does so. The tests set the static Screen state, put a canvas and a scaler on one object,
 * and step a frame before reading the new scale. One test runs a table of sizes and match modes;
 * the other follows a single canvas through several changes.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/ui/CanvasScaler.h"

#include <vector>

using namespace KilnEngine;
using namespace KilnTests;
using UI::CanvasScaler;

namespace {

using CanvasScalerTest = UITest;

// Against the 750 x 1334 reference, 1536 x 2048 gives ratios of 2.048 by width and 1.535 by
// height. Match 0 takes the width ratio and 1 the height ratio; 0.5 gives their geometric mean,
// 1.773, not the average, 1.792. Expand takes the smaller ratio and Shrink the larger.
TEST_F(CanvasScalerTest, ScaleWithScreenSizeTable) {
    struct Case {
        int width, height;
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    };
    using M = CanvasScaler::ScreenMatchMode;
    const std::vector<Case> cases = {
        {1080, 1920, M::MatchWidthOrHeight, 0.0f, 1.44f},
        {1080, 1920, M::MatchWidthOrHeight, 1.0f, 1920.0f / 1334.0f},
        {1080, 1920, M::MatchWidthOrHeight, 0.5f, 1.4396399f},
        {1080, 1920, M::Expand, 0.0f, 1920.0f / 1334.0f},
        {1080, 1920, M::Shrink, 0.0f, 1.44f},
        {1536, 2048, M::MatchWidthOrHeight, 0.0f, 2.048f},
        {1536, 2048, M::MatchWidthOrHeight, 1.0f, 2048.0f / 1334.0f},
        {1536, 2048, M::MatchWidthOrHeight, 0.5f, 1.7731769f},
        {1536, 2048, M::Expand, 0.5f, 2048.0f / 1334.0f},
        {1536, 2048, M::Shrink, 0.5f, 2.048f},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        Ref<SceneObject> root = Make("Root");
        Ref<Canvas> canvas = root->AddComponent<Canvas>();
        Ref<CanvasScaler> scaler = root->AddComponent<CanvasScaler>();
        scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->set_referenceResolution({750, 1334});
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.match);
        frames.Step();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.width << "x" << c.height << " match " << c.match;
        // The canvas is measured in scaled units: 1080 / 1.44 = 750, the reference width.
        EXPECT_NEAR(canvas->rectTransform()->rect().width, static_cast<float>(c.width) / c.scale, 1e-2f);
        Object::DestroyImmediate(root);
    }
}

TEST_F(CanvasScalerTest, WorksTheScaleOutOnlyWhenSomethingChanged) {
    Screen::SetSize(1080, 1920);
    Ref<SceneObject> root = Make("Root");
    Ref<Canvas> canvas = root->AddComponent<Canvas>();
    Ref<CanvasScaler> scaler = root->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution({750, 1334});
    frames.Step();
    EXPECT_NEAR(canvas->scaleFactor(), 1.44f, 1e-5f);
    // Set by hand as a probe: a scaler that wrote its result every frame would bring back 1.44.
    canvas->set_scaleFactor(3.0f);
    frames.Step(2);
    EXPECT_EQ(canvas->scaleFactor(), 3.0f) << "an unchanged screen leaves the canvas alone";
    // The match settings are at their defaults, which go by width: 1536 / 750 = 2.048.
    Screen::SetSize(1536, 2048);
    frames.Step();
    EXPECT_NEAR(canvas->scaleFactor(), 2.048f, 1e-5f);

    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    Screen::SetDpi(144.0f);
    frames.Step();
    EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-5f) << "144 dpi over 72 points an inch";
    EXPECT_NEAR(canvas->referencePixelsPerUnit(), 100.0f * 72.0f / 96.0f, 1e-4f);
    // Disabling puts the scale back to 1 at once, without a frame step.
    scaler->set_enabled(false);
    EXPECT_EQ(canvas->scaleFactor(), 1.0f);
}

} // namespace
