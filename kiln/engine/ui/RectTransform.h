#pragma once
// RectTransform: the Transform of UI objects. Besides the pose it describes a
// rectangle placed relative to the parent's rectangle:
//
// - anchorMin/anchorMax: corners of the anchor rectangle, as fractions of the
//   parent's rect (0,0 bottom-left, 1,1 top-right);
// - sizeDelta: how much bigger the rect is than the anchor rectangle
//   (equal anchors: the size itself);
// - pivot: the point of the rect the object sits on, as a fraction of its size;
// - anchoredPosition: where the pivot sits relative to the anchor reference
//   point (the pivot's spot within the anchor rectangle).
//
// rect (in local space) = (-pivot * size, size), size = parent size *
// (anchorMax - anchorMin) + sizeDelta. A parent that is not a RectTransform
// counts as a zero-size rect at its origin.
//
// The local position stays the one truth about where the object is (so the
// plain Transform API keeps working); anchoredPosition is derived from it.
// Scripted changes keep anchoredPosition and sizeDelta, as the engine does:
// changing the anchors or the pivot moves the rect, and a parent whose rect
// changes carries its RectTransform children along (their anchored positions
// stay, their local positions follow).
//
// Added through SceneObject::AddComponent<RectTransform>(), it replaces the
// object's plain Transform and keeps its pose.

#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <array>

namespace KilnEngine {

class RectTransform : public Transform {
public:
    static constexpr const char* TypeName = "KilnEngine.RectTransform";
    // What a new RectTransform measures, as the engine makes them.
    static constexpr Vector2 DefaultSize{100.0f, 100.0f};

    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    // The object's RectTransform, replacing its plain Transform first (UI
    // components need one); null for a null or dying object.
    static Ref<RectTransform> Ensure(SceneObject* object);

    Vector2 anchorMin() const noexcept { return m_AnchorMin; }
    void set_anchorMin(const Vector2& value);
    Vector2 anchorMax() const noexcept { return m_AnchorMax; }
    void set_anchorMax(const Vector2& value);
    Vector2 pivot() const noexcept { return m_Pivot; }
    void set_pivot(const Vector2& value);
    Vector2 sizeDelta() const noexcept { return m_SizeDelta; }
    void set_sizeDelta(const Vector2& value);

    Vector2 anchoredPosition() const;
    void set_anchoredPosition(const Vector2& value);
    // anchoredPosition with the local z.
    Vector3 anchoredPosition3D() const;
    void set_anchoredPosition3D(const Vector3& value);

    // Lower-left and upper-right corners relative to the anchors' corners.
    Vector2 offsetMin() const;
    void set_offsetMin(const Vector2& value);
    Vector2 offsetMax() const;
    void set_offsetMax(const Vector2& value);

    // In local space, around the pivot.
    Rect rect() const;

    // Sets sizeDelta so the rect has `size` along `axis` under the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rect to one edge of the parent, `inset` from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners of rect: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    void GetLocalCorners(std::array<Vector3, 4>& corners) const { corners = GetLocalCorners(); }
    void GetWorldCorners(std::array<Vector3, 4>& corners) const { corners = GetWorldCorners(); }

    // Layout runs on demand here; kept for code written against the engine.
    void ForceUpdateRectTransforms() {}

protected:
    // Runs after this rect's size or placement changed (the layout and
    // drawing layers hook in here).
    virtual void OnRectTransformDimensionsChange() {}

private:
    // The parent's rect, or a zero rect when the parent is not a RectTransform.
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    // Applies `change` to this rect's values while every anchored position
    // (this one and the RectTransform descendants') stays put.
    template <class Change>
    void ChangeLayout(Change&& change);
    // The parent's rect changed from `before` to `after`.
    void FollowParent(const Rect& before, const Rect& after);
    static void ChildrenFollow(SceneObject* owner, const Rect& before, const Rect& after);

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta = DefaultSize;
};

} // namespace KilnEngine
