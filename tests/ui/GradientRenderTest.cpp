/*
 * Renders an image with a horizontal gradient to the screen and reads pixels back, so the colours
 * are checked after drawing and not just in the mesh.
 */
#include "UIComponentTestSupport.h"

#include "ui/gradient/HorizontalGradient.h"

#include "kiln/engine/render/ScreenView.h"
#include "kiln/engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace KilnEngine;
using namespace UITests;

namespace {

class GradientRenderTest : public UIComponentTest {};

TEST_F(GradientRenderTest, AHorizontalGradientDrawsItsEdgesAndTheirBlend) {
    Screen::SetSize(200, 100);
    Ref<Canvas> canvas = MakeCanvas();
    Ref<SceneObject> bar = MakeRect("Bar", Ref<SceneObject>(canvas->Owner()), {100, 20});
    bar->AddComponent<UI::Image>();
    Ref<UC::Gradient::HorizontalGradient> gradient = bar->AddComponent<UC::Gradient::HorizontalGradient>();
    gradient->SetLeftColor(1, 0, 0, 1);
    gradient->SetRightColor(0, 0, 1, 1);
    frames.Step();
    Rendering::ScreenView::Render();
    // The bar spans x 50..150 and y 40..60 of the 200 x 100 screen.
    const auto near = [](std::array<uint8_t, 4> pixel, int r, int g, int b) {
        return std::abs(pixel[0] - r) <= 4 && std::abs(pixel[1] - g) <= 4 && std::abs(pixel[2] - b) <= 4;
    };
    EXPECT_TRUE(near(ScreenPixel(50, 50), 255, 0, 0)) << "left edge";
    EXPECT_TRUE(near(ScreenPixel(149, 50), 0, 0, 255)) << "right edge";
    EXPECT_TRUE(near(ScreenPixel(100, 50), 127, 0, 128)) << "the middle blends";
    EXPECT_TRUE(near(ScreenPixel(40, 50), 0, 0, 0)) << "nothing outside";
}

} // namespace
