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
//
// Whenever its rect changes (its own values, its parent's rect, a move to
// another parent) the running behaviours of its object hear
// OnRectTransformDimensionsChange, and its children follow.

#include "kiln/base/Event.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/DrivenRectTransformTracker.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <array>
#include <cstdint>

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
    // The object's RectTransform; null for a null object or a plain Transform.
    static RectTransform* RawOf(const SceneObject* object) noexcept;
    static Ref<RectTransform> Of(const SceneObject* object) { return Ref<RectTransform>(RawOf(object)); }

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

    // What a layout component drives of this rect (DrivenRectTransformTracker).
    DrivenTransformProperties drivenProperties() const noexcept { return m_DrivenProperties; }
    Ref<Object> drivenByObject() const { return m_DrivenBy; }
    void SetDriven(const Ref<Object>& driver, DrivenTransformProperties properties);

    // Asks the drivers of a rect to set their values again (layout after an
    // animation); raised by reapplyDrivenProperties' callers.
    struct ReapplyDrivenProperties : System::Delegate<void(Ref<RectTransform>)> {
        using System::Delegate<void(Ref<RectTransform>)>::Delegate;
    };
    static System::BasicEvent<ReapplyDrivenProperties, Ref<RectTransform>>& reapplyDrivenProperties();

protected:
    void OnBeforeParentChanged() override;
    void OnParentChanged() override;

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
    // After this rect went from `before` to `after`: children follow, behaviours hear it.
    void RectChanged(const Rect& before, const Rect& after);
    static void ChildrenFollow(SceneObject* owner, const Rect& before, const Rect& after);

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta = DefaultSize;
    Rect m_RectBeforeMove;
    Ref<Object> m_DrivenBy;
    DrivenTransformProperties m_DrivenProperties = DrivenTransformProperties::None;

    // rect() remembered until any rect anywhere may have changed: every
    // layout change, move to another parent and new RectTransform moves a
    // shared epoch on (main thread, like the rest of the engine).
    struct RectMemo {
        Rect rect;
        uint64_t epoch = 0;
        RectMemo() { Touch(); }
        RectMemo(const RectMemo&) : RectMemo() {}
        RectMemo& operator=(const RectMemo&) {
            epoch = 0;
            return *this;
        }
    };
    static void Touch() noexcept;

public:
    // Goes up whenever any rect may have changed (the memo's epoch).
    static uint64_t rectEpoch() noexcept;

    // Engine internals for the layout rebuilder: whether the object has no
    // layout controller among its components (enabled or not), remembered
    // until its components change (SceneObject::componentsVersion). A copy
    // starts unknown: its object counts its own changes.
    struct LayoutControllerMemo {
        uint32_t version = 0;
        bool known = false;
        bool none = false;
        LayoutControllerMemo() = default;
        LayoutControllerMemo(const LayoutControllerMemo&) noexcept {}
        LayoutControllerMemo& operator=(const LayoutControllerMemo&) noexcept {
            known = false;
            return *this;
        }
    };
    LayoutControllerMemo& layoutControllerMemo() const noexcept { return m_ControllerMemo; }

private:
    mutable RectMemo m_RectMemo;
    mutable LayoutControllerMemo m_ControllerMemo;
};

} // namespace KilnEngine
