#pragma once
// UC.Image_.ImageSlope: an image whose first vertex moves sideways by
// m_slope, slanting one edge. m_slopePoint is kept for templates that carry
// it; the shift always goes to vertex 0.

#include "kiln/engine/ui/Image.h"

namespace UC::Image_ {

class ImageSlope : public KilnEngine::UI::Image {
public:
    static constexpr const char* TypeName = "UC.Image_.ImageSlope";

    enum class SlopePoint { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };

    float m_slope = 0.0f;
    SlopePoint m_slopePoint = SlopePoint::BottomLeft;

protected:
    void OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) override;
};

} // namespace UC::Image_
