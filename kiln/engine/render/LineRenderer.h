#pragma once
// LineRenderer: a polyline through `positions` (world space, or local with
// useWorldSpace off), its width and colour blended from start to end along
// the points, closed with `loop`. It is drawn flat in its plane facing the
// camera's z.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/render/Renderer.h"

#include <span>
#include <vector>

namespace KilnEngine {

class LineRenderer : public Renderer {
public:
    static constexpr const char* TypeName = "KilnEngine.LineRenderer";

    LineRenderer() = default;
    LineRenderer(const LineRenderer& other) = default;

    int positionCount() const noexcept { return static_cast<int>(m_Positions.size()); }
    // Negative counts as 0; new points start at the origin.
    void set_positionCount(int value);
    // Out of range: System::ArgumentOutOfRangeException.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> positions) { m_Positions.assign(positions.begin(), positions.end()); }
    const std::vector<Vector3>& positions() const noexcept { return m_Positions; }

    float startWidth() const noexcept { return m_StartWidth; }
    void set_startWidth(float value) noexcept { m_StartWidth = value; }
    float endWidth() const noexcept { return m_EndWidth; }
    void set_endWidth(float value) noexcept { m_EndWidth = value; }
    float widthMultiplier() const noexcept { return m_WidthMultiplier; }
    void set_widthMultiplier(float value) noexcept { m_WidthMultiplier = value; }
    Color startColor() const noexcept { return m_StartColor; }
    void set_startColor(const Color& value) noexcept { m_StartColor = value; }
    Color endColor() const noexcept { return m_EndColor; }
    void set_endColor(const Color& value) noexcept { m_EndColor = value; }
    bool useWorldSpace() const noexcept { return m_UseWorldSpace; }
    void set_useWorldSpace(bool value) noexcept { m_UseWorldSpace = value; }
    bool loop() const noexcept { return m_Loop; }
    void set_loop(bool value) noexcept { m_Loop = value; }

    Bounds localBounds() const override;

private:
    std::vector<Vector3> m_Positions;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 1.0f;
    float m_WidthMultiplier = 1.0f;
    Color m_StartColor = Color::white();
    Color m_EndColor = Color::white();
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
};

} // namespace KilnEngine
