#pragma once
// Transform: position, rotation and scale of a scene object, and its place in
// the hierarchy (parent, ordered children). Every scene object has exactly
// one; it can't be added twice or destroyed alone.
//
// Local values are stored; world values (position, rotation, the world
// matrix and its inverse) are computed on demand and cached. A change marks
// the transform and its subtree dirty, so a deep hierarchy pays for a world
// value once per change, not per read.
//
// Hierarchy changes (SetParent, DetachChildren) re-evaluate
// activeInHierarchy of the moved objects (OnEnable/OnDisable as needed) and
// then raise OnTransformParentChanged on the running behaviours of each moved
// object and its descendants. Objects being destroyed can't be moved (error
// log, nothing changes).
//
// Subclasses (the UI's RectTransform) replace the plain Transform through
// SceneObject::AddComponent<Sub>(); see OnParentChanged for their hook.

#include "kiln/engine/Component.h"
#include "kiln/engine/Math.h"

#include <iterator>
#include <string_view>

namespace KilnEngine {

enum class Space { World = 0, Self = 1 };

class Transform : public Component {
public:
    Transform() noexcept : Component(ComponentKind::Transform) {}
    // Copies the local pose only (Instantiate); the copy is unattached.
    Transform(const Transform& other);

    // ---- hierarchy ----
    Ref<Transform> parent() const;
    void set_parent(const Ref<Transform>& parent) { SetParent(parent, true); }
    // A null (or destroyed) parent makes the object a root of its scene.
    // Making an object a child of itself or of its own descendant throws
    // System::ArgumentException. With worldPositionStays the world pose is
    // kept (local values change), else the local values are kept.
    void SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);
    Ref<Transform> root() const;
    int childCount() const noexcept;
    // System::ArgumentOutOfRangeException outside 0..childCount()-1.
    Ref<Transform> GetChild(int index) const;
    int GetSiblingIndex() const noexcept;
    // Clamped to the valid range, as engines do.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by relative path "a/b/c" (inactive children included); null if absent.
    Ref<Transform> Find(std::string_view path) const;
    // True when this is `parent` or one of its descendants.
    bool IsChildOf(const Ref<Transform>& parent) const noexcept;
    // Makes every child a root, keeping world poses.
    void DetachChildren();

    // Range over the children: for (Ref<Transform> child : *transform) ...
    class ChildIterator {
    public:
        using value_type = Ref<Transform>;
        using difference_type = std::ptrdiff_t;
        ChildIterator() = default;
        ChildIterator(const SceneObject* owner, size_t index) : m_Owner(owner), m_Index(index) {}
        Ref<Transform> operator*() const;
        ChildIterator& operator++() {
            ++m_Index;
            return *this;
        }
        ChildIterator operator++(int) {
            ChildIterator previous = *this;
            ++m_Index;
            return previous;
        }
        // Ends when the index passes the current child count, so a list that
        // shrinks during the walk can't be read past its end.
        bool operator==(std::default_sentinel_t) const noexcept;

    private:
        const SceneObject* m_Owner = nullptr;
        size_t m_Index = 0;
    };
    ChildIterator begin() const noexcept { return ChildIterator(Owner(), 0); }
    std::default_sentinel_t end() const noexcept { return {}; }

    // ---- pose ----
    Vector3 localPosition() const noexcept { return m_LocalPosition; }
    void set_localPosition(const Vector3& value);
    Quaternion localRotation() const noexcept { return m_LocalRotation; }
    void set_localRotation(const Quaternion& value);
    Vector3 localEulerAngles() const { return m_LocalRotation.eulerAngles(); }
    void set_localEulerAngles(const Vector3& value) { set_localRotation(Quaternion::Euler(value)); }
    Vector3 localScale() const noexcept { return m_LocalScale; }
    void set_localScale(const Vector3& value);

    Vector3 position() const;
    void set_position(const Vector3& value);
    Quaternion rotation() const;
    void set_rotation(const Quaternion& value);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(const Vector3& value) { set_rotation(Quaternion::Euler(value)); }
    // World scale with the world rotation taken out; exact without skew.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // Point transforms as matrices (renderers and the UI read these).
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void set_right(const Vector3& value);
    void set_up(const Vector3& value);
    void set_forward(const Vector3& value);

    // Local point -> world point (scale, rotation and position).
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    // Goes up whenever any transform's pose changes (or hasChanged is
    // cleared), so a cache of world positions can tell it may be stale.
    static uint64_t changeClock() noexcept;
    // Local direction -> world direction (rotation only).
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    // Local vector -> world vector (scale and rotation).
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    // Set by every change of this transform or one above it (pose, parent)
    // until code clears it; true for a new transform. Reading walks the
    // ancestors, changing stays O(1).
    bool hasChanged() const noexcept;
    void set_hasChanged(bool value) noexcept;

    // Self: along the object's own axes; World: along the world axes.
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerAngles, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());

protected:
    // Called on this transform right before its parent changes, then after
    // (before behaviours hear OnTransformParentChanged); for subclasses that
    // lay out from the parent.
    virtual void OnBeforeParentChanged() {}
    virtual void OnParentChanged() {}
    // Sets hasChanged for a change subclasses make (a RectTransform's size).
    void MarkChanged() noexcept;

private:
    friend class detail::Lifecycle;
    friend class SceneObject;

    // Row-major 3x4 affine matrix: world = m * (x, y, z, 1).
    struct Affine {
        float m[3][4];
        static Affine TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
        Affine operator*(const Affine& other) const;
        Vector3 Point(const Vector3& p) const;
        Vector3 Vector(const Vector3& v) const;
        Affine InverseWithZeroAxes() const;
        Affine Inverse() const;
        Matrix4x4 ToMatrix() const;
    };

    const Transform* ParentTransform() const noexcept;
    void MarkDirty();
    void MarkSubtreeDirty();
    void ForceDirtySubtree();
    void Refresh() const;
    const Affine& WorldToLocal() const;
    void CopyPoseFrom(const Transform& other);

    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale = Vector3::one();

    mutable Affine m_LocalToWorld{};
    mutable Affine m_WorldToLocal{};
    mutable Quaternion m_WorldRotation;
    // Change stamps for hasChanged: the last change here, the last clear.
    uint64_t m_ChangedStamp = 1;
    uint64_t m_ClearedStamp = 0;
    mutable bool m_Dirty = true;
    mutable bool m_InverseDirty = true;
};

} // namespace KilnEngine
