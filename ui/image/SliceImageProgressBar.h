#pragma once
// UC.Image_.SliceImageProgressBar: a sliced image drawn as a horizontal bar
// of three quads (left cap, stretched middle, right cap) cut at the fill
// amount, using the sprite's middle band only. Below the cull threshold the
// right cap shows one texture column (the bar ends flat), optionally with a
// slanted end: its bottom-right corner moved by slopeXOffset. A bar shorter
// than its two caps gives each cap half of it. Other image types, and an
// image without a sprite, draw as the image does.

#include "kiln/engine/ui/Image.h"

#include <array>

namespace UC::Image_ {

class SliceImageProgressBar : public KilnEngine::UI::Image {
public:
    static constexpr const char* TypeName = "UC.Image_.SliceImageProgressBar";

    float slopeXOffset = 0.0f;
    float fillAmountCullThreshold = 0.9f;
    bool slopeInFillAmountCullOnly = true;

protected:
    void OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) override;

private:
    // The four x positions and u coordinates, shared by every bar.
    static std::array<float, 4>& x_pos();
    static std::array<float, 4>& x_uv();
};

} // namespace UC::Image_
