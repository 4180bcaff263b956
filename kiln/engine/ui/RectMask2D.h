#pragma once
// RectMask2D: clips the maskable graphics under it to its rect (less
// `padding`: left, bottom, right, top), with `softness` pixels of fade at
// the edges; nested rect masks intersect. A graphic wholly outside the clip
// rect is culled (not drawn, not rebuilt until it is in again). Clipping runs
// in the canvas update step between layout and drawing. As a raycast filter
// it lets rays hit only inside its padded rect.

#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2Int.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/ICanvasRaycastFilter.h"
#include "kiln/engine/ui/IClipper.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

namespace KilnEngine {
class Canvas;
class RectTransform;
} // namespace KilnEngine

namespace KilnEngine::UI {

class IClippable;

class RectMask2D : public EventSystems::UIBehaviour, public IClipper, public ICanvasRaycastFilter {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.RectMask2D";

    RectMask2D() = default;
    RectMask2D(const RectMask2D& other);
    ~RectMask2D() override;

    Vector4 padding() const noexcept { return m_Padding; }
    void set_padding(const Vector4& value);
    Vector2Int softness() const noexcept { return m_Softness; }
    // Negative values count as 0.
    void set_softness(const Vector2Int& value);
    // The rect in the space of its root canvas (padding not applied).
    Rect canvasRect() const;
    Ref<RectTransform> rectTransform() const;

    void AddClippable(IClippable* clippable);
    void RemoveClippable(IClippable* clippable);
    size_t clippableCount() const noexcept { return m_Targets.size(); }

    void PerformClipping() override;
    bool IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

private:
    void Recalculate();

    Vector4 m_Padding;
    Vector2Int m_Softness;
    std::vector<IClippable*> m_Targets;
    std::vector<RectMask2D*> m_Clippers;
    Rect m_LastClipRect;
    bool m_LastValid = false;
    bool m_ShouldRecalculateClipRects = true;
    bool m_ForceClip = true;
};

} // namespace KilnEngine::UI
