/*
 * Keeps the pose of a scene object and moves it through the hierarchy. Setters store local values,
 * stamp the change and mark the subtree dirty; world readers go through Refresh, which rebuilds a
 * dirty matrix from the parent downwards, and the inverse is built only when something maps from
 * world to local. World setters convert through the parent's inverse and end in the local setters,
 * so both kinds of write share one path. A single change clock orders edits and clears for
 * hasChanged. SetParent captures the world pose, moves the owning pointer, restores the pose, and
 * only then runs callbacks that may destroy the objects involved.
 */
#include "kiln/engine/Transform.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/detail/SceneData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace KilnEngine {

using detail::Lifecycle;

namespace {

// Below this determinant the world matrix has no usable inverse (a zero scale).
constexpr float kSingularDeterminant = 1e-12f;

// Orders changes and clears for hasChanged; starts above every initial stamp.
uint64_t s_ChangeClock = 1;
// Increments before returning, so the first stamp handed out is 2, above the initial
// m_ChangedStamp of 1 and m_ClearedStamp of 0.
uint64_t NextChangeStamp() noexcept { return ++s_ChangeClock; }

} // namespace

// A cache can store this value and compare it later; one clock serves all transforms, so a
// difference doesn't tell which one changed.
uint64_t Transform::changeClock() noexcept { return s_ChangeClock; }

namespace {

// SetParent uses this to turn a world scale into a local one: 6 under a parent scale of 2 gives 3,
// while a parent scale of 0 gives the fallback.
float DivideOr(float value, float by, float fallback) { return by != 0.0f ? value / by : fallback; }

} // namespace

// ---- affine math ----

Transform::Affine Transform::Affine::TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    // The usual quaternion-to-matrix expansion, which is a pure rotation only for a unit
    // quaternion; set_localRotation normalizes for this reason.
    const float x2 = r.x * 2.0f, y2 = r.y * 2.0f, z2 = r.z * 2.0f;
    const float xx = r.x * x2, yy = r.y * y2, zz = r.z * z2;
    const float xy = r.x * y2, xz = r.x * z2, yz = r.y * z2;
    const float wx = r.w * x2, wy = r.w * y2, wz = r.w * z2;
    Affine a;
    // Each column is a rotated axis times its own scale factor, so scale applies before rotation,
    // and translation last. InverseWithZeroAxes and lossyScale rely on the columns being the
    // scaled axes.
    a.m[0][0] = (1.0f - (yy + zz)) * s.x;
    a.m[0][1] = (xy - wz) * s.y;
    a.m[0][2] = (xz + wy) * s.z;
    a.m[0][3] = t.x;
    a.m[1][0] = (xy + wz) * s.x;
    a.m[1][1] = (1.0f - (xx + zz)) * s.y;
    a.m[1][2] = (yz - wx) * s.z;
    a.m[1][3] = t.y;
    a.m[2][0] = (xz - wy) * s.x;
    a.m[2][1] = (yz + wx) * s.y;
    a.m[2][2] = (1.0f - (xx + yy)) * s.z;
    a.m[2][3] = t.z;
    return a;
}

// Composes so that b is applied first and this second, hence parent * local in Refresh.
Transform::Affine Transform::Affine::operator*(const Affine& b) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
            // The bottom row is implicitly (0, 0, 0, 1), so only the translation column picks up
            // this matrix's own translation.
            if (j == 3) sum += m[i][3];
            r.m[i][j] = sum;
        }
    }
    return r;
}

Vector3 Transform::Affine::Point(const Vector3& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the translation column, so an offset between two points maps correctly wherever the
// object stands.
Vector3 Transform::Affine::Vector(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Transform::Affine Transform::Affine::Inverse() const {
    // Cofactors in double: world matrices of deep, scaled hierarchies lose
    // too much in float.
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], k = m[2][2];
    // A, B and C are the signed cofactors of the first row: they give the determinant here and,
    // divided by it, the first column of the inverse.
    const double A = e * k - f * h, B = -(d * k - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    Affine r{};
    // Must come before the division below. A flattened object still gets a partial inverse instead
    // of infinities.
    if (std::fabs(det) < kSingularDeterminant) return InverseWithZeroAxes();
    const double inv = 1.0 / det;
    const double i00 = A * inv, i01 = -(b * k - c * h) * inv, i02 = (b * f - c * e) * inv;
    const double i10 = B * inv, i11 = (a * k - c * g) * inv, i12 = -(a * f - c * d) * inv;
    const double i20 = C * inv, i21 = -(a * h - b * g) * inv, i22 = (a * e - b * d) * inv;
    const double tx = m[0][3], ty = m[1][3], tz = m[2][3];
    const double rows[3][3] = {{i00, i01, i02}, {i10, i11, i12}, {i20, i21, i22}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = static_cast<float>(rows[i][j]);
        // The inverse translation is the inverted 3x3 part applied to the negated translation.
        // With scale 2 at x = 10 it is -0.5 * 10 = -5, so world x 14 maps to 0.5 * 14 - 5 = 2.
        r.m[i][3] = static_cast<float>(-(rows[i][0] * tx + rows[i][1] * ty + rows[i][2] * tz));
    }
    return r;
}

// An axis scaled to nothing (scale 0 on x, y or z somewhere above) has no
// inverse; points are mapped to 0 along it and inverted along the others,
// so the other coordinates still come back. Without a zero axis (a
// degenerate shear), the zero matrix.
Transform::Affine Transform::Affine::InverseWithZeroAxes() const {
    Vector3 axes[3];
    bool zero[3];
    int zeros = 0;
    for (int j = 0; j < 3; ++j) {
        axes[j] = Vector3(m[0][j], m[1][j], m[2][j]);
        // The threshold is compared with a squared length here, so an axis shorter than about 1e-6
        // counts as zero.
        zero[j] = axes[j].sqrMagnitude() < kSingularDeterminant;
        zeros += zero[j] ? 1 : 0;
    }
    if (zeros == 0) return Affine{};
    // Stand-in unit axes, perpendicular to the axes kept.
    const auto perpendicular = [](const Vector3& v) {
        // Crosses with the x axis unless v already points mostly along it, then with the y axis; a
        // cross product of near-parallel vectors would be close to zero and have no usable
        // direction.
        const Vector3 n = Vector3::Cross(v, std::fabs(v.x) < 0.9f * v.magnitude() ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
        return n.normalized();
    };
    if (zeros == 3) {
        axes[0] = Vector3(1, 0, 0), axes[1] = Vector3(0, 1, 0), axes[2] = Vector3(0, 0, 1);
    } else if (zeros == 2) {
        // Exactly one axis is left, so two made-up ones complete it. Taking the next two indices
        // cyclically keeps the three right-handed.
        const int kept = !zero[0] ? 0 : !zero[1] ? 1 : 2;
        const Vector3 u = perpendicular(axes[kept]);
        axes[(kept + 1) % 3] = u;
        axes[(kept + 2) % 3] = Vector3::Cross(axes[kept].normalized(), u);
    } else {
        const int j = zero[0] ? 0 : zero[1] ? 1 : 2;
        // The missing axis is the normal of the plane spanned by the other two. For scale (2, 0,
        // 4) without rotation, (0, 0, 4) x (2, 0, 0) = (0, 8, 0), normalized to (0, 1, 0).
        const Vector3 n = Vector3::Cross(axes[(j + 1) % 3], axes[(j + 2) % 3]);
        // The two remaining axes are parallel or nearly so, which leaves no plane to take a normal
        // from.
        if (n.sqrMagnitude() < kSingularDeterminant) return Affine{};
        axes[j] = n.normalized();
    }
    Affine filled = *this;
    for (int j = 0; j < 3; ++j)
        filled.m[0][j] = axes[j].x, filled.m[1][j] = axes[j].y, filled.m[2][j] = axes[j].z;
    // Row j of the inverse produces local coordinate j, so clearing that row, its translation
    // included, pins the coordinate to 0. With scale (2, 0, 4) at position (1, 5, 0), world (5, 5,
    // 8) comes back as (2, 0, 2).
    Affine r = filled.Inverse();
    for (int j = 0; j < 3; ++j)
        if (zero[j])
            for (int k = 0; k < 4; ++k) r.m[j][k] = 0.0f;
    return r;
}

Matrix4x4 Transform::Affine::ToMatrix() const {
    // Starting from identity supplies the bottom row (0, 0, 0, 1) that Affine doesn't store.
    Matrix4x4 r = Matrix4x4::identity();
    float* rows[3][4] = {{&r.m00, &r.m01, &r.m02, &r.m03}, {&r.m10, &r.m11, &r.m12, &r.m13},
                         {&r.m20, &r.m21, &r.m22, &r.m23}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) *rows[i][j] = m[i][j];
    return r;
}

// ---- cache ----

Transform::Transform(const Transform& other)
    : Component(other),
      m_LocalPosition(other.m_LocalPosition),
      m_LocalRotation(other.m_LocalRotation),
      m_LocalScale(other.m_LocalScale) {}

// Marks only this transform and takes no change stamp; descendants and hasChanged are left as they
// were.
void Transform::CopyPoseFrom(const Transform& other) {
    m_LocalPosition = other.m_LocalPosition;
    m_LocalRotation = other.m_LocalRotation;
    m_LocalScale = other.m_LocalScale;
    m_Dirty = true;
    m_InverseDirty = true;
}

// Null both for a root and for a transform without an owner, so callers treat local values as
// world values in either case. The pointer is borrowed, not owned.
const Transform* Transform::ParentTransform() const noexcept {
    const SceneObject* owner = Owner();
    return owner && owner->RawParent() ? owner->RawParent()->RawTransform() : nullptr;
}

// A dirty transform's descendants are always dirty too, so the walk stops
// at the first one that already is.
void Transform::MarkDirty() {
    // Stamped before the subtree walk, which may return at once: a second edit without a read in
    // between must still show in hasChanged. Descendants get no stamp, since hasChanged looks up
    // through the ancestors.
    m_ChangedStamp = NextChangeStamp();
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
    // Stopping here is valid because Refresh cleans the parent before the child, so a clean
    // transform can't sit below a dirty one that was marked this way.
    if (m_Dirty) return;
    m_Dirty = true;
    m_InverseDirty = true;
    const SceneObject* owner = Owner();
    if (!owner) return;
    for (size_t i = 0; i < owner->RawChildCount(); ++i) owner->RawChild(i)->RawTransform()->MarkSubtreeDirty();
}

void Transform::MarkChanged() noexcept { m_ChangedStamp = NextChangeStamp(); }

// Takes the newest stamp on the path to the root and compares it with this transform's own clear.
// Cleared at 5, it reads false until it or an ancestor is stamped, say with 6.
bool Transform::hasChanged() const noexcept {
    uint64_t latest = m_ChangedStamp;
    for (const SceneObject* node = Owner() ? Owner()->RawParent() : nullptr; node; node = node->RawParent())
        latest = std::max(latest, node->RawTransform()->m_ChangedStamp);
    return latest > m_ClearedStamp;
}

void Transform::set_hasChanged(bool value) noexcept {
    if (value)
        m_ChangedStamp = NextChangeStamp();
    else
        m_ClearedStamp = NextChangeStamp();
}

// Unlike MarkSubtreeDirty, this doesn't stop at a transform that is already dirty, so it reaches
// clean descendants below one. It takes no change stamp.
void Transform::ForceDirtySubtree() {
    m_Dirty = true;
    m_InverseDirty = true;
    const SceneObject* owner = Owner();
    if (!owner) return;
    for (size_t i = 0; i < owner->RawChildCount(); ++i) owner->RawChild(i)->RawTransform()->ForceDirtySubtree();
}

// Writes the mutable caches from a const method, so even plain reads of world values must not
// overlap on several threads.
void Transform::Refresh() const {
    if (!m_Dirty) return;
    const Affine local = Affine::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    if (const Transform* parent = ParentTransform()) {
        // The parent's matrix must be current before it is multiplied in; the recursion climbs
        // until it meets a clean ancestor or the root.
        parent->Refresh();
        m_LocalToWorld = parent->m_LocalToWorld * local;
        // Rotation is tracked apart from the matrix, because scale and skew in the matrix would
        // make it hard to extract. Normalizing at each level keeps rounding from building up down
        // a deep hierarchy.
        m_WorldRotation = (parent->m_WorldRotation * m_LocalRotation).normalized();
    } else {
        m_LocalToWorld = local;
        m_WorldRotation = m_LocalRotation.normalized();
    }
    m_Dirty = false;
    // The inverse now belongs to the old matrix. It is only flagged, so objects never asked for a
    // world-to-local mapping don't pay for one.
    m_InverseDirty = true;
}

const Transform::Affine& Transform::WorldToLocal() const {
    // Has to run before the flag is tested, since Refresh is what sets it after rebuilding the
    // matrix. The returned reference points at the cache and changes with the next rebuild.
    Refresh();
    if (m_InverseDirty) {
        m_WorldToLocal = m_LocalToWorld.Inverse();
        m_InverseDirty = false;
    }
    return m_WorldToLocal;
}

// ---- pose ----

void Transform::set_localPosition(const Vector3& value) {
    m_LocalPosition = value;
    MarkDirty();
}

void Transform::set_localRotation(const Quaternion& value) {
    m_LocalRotation = value.normalized();
    MarkDirty();
}

void Transform::set_localScale(const Vector3& value) {
    m_LocalScale = value;
    MarkDirty();
}

Vector3 Transform::position() const {
    Refresh();
    return {m_LocalToWorld.m[0][3], m_LocalToWorld.m[1][3], m_LocalToWorld.m[2][3]};
}

void Transform::set_position(const Vector3& value) {
    const Transform* parent = ParentTransform();
    // Under a parent at x = 10 with scale 2, world x 14 is stored as local 2. Along an axis the
    // parent scales to zero, the stored coordinate becomes 0.
    set_localPosition(parent ? parent->InverseTransformPoint(value) : value);
}

Quaternion Transform::rotation() const {
    Refresh();
    return m_WorldRotation;
}

void Transform::set_rotation(const Quaternion& value) {
    const Transform* parent = ParentTransform();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    set_localRotation(parent ? Quaternion::Inverse(parent->rotation()) * value : value);
}

Vector3 Transform::lossyScale() const {
    Refresh();
    // Turning each matrix column back by the world rotation leaves the scale on the diagonal, with
    // its sign. Turned 90 degrees about z with scale (2, 3, 1), column 0 is (0, 2, 0) and comes
    // back as (2, 0, 0), so x is 2.
    const Quaternion back = Quaternion::Inverse(m_WorldRotation);
    const auto& m = m_LocalToWorld.m;
    return {(back * Vector3(m[0][0], m[1][0], m[2][0])).x, (back * Vector3(m[0][1], m[1][1], m[2][1])).y,
            (back * Vector3(m[0][2], m[1][2], m[2][2])).z};
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    // Each setter converts through the parent alone and reads nothing the other writes.
    set_rotation(rotation);
    set_position(position);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Refresh();
    return m_LocalToWorld.ToMatrix();
}

Matrix4x4 Transform::worldToLocalMatrix() const { return WorldToLocal().ToMatrix(); }

// These three replace the whole world rotation and don't start from the current one, so any
// existing roll about the chosen axis is lost.
void Transform::set_right(const Vector3& value) { set_rotation(Quaternion::FromToRotation(Vector3::right(), value)); }
void Transform::set_up(const Vector3& value) { set_rotation(Quaternion::FromToRotation(Vector3::up(), value)); }
void Transform::set_forward(const Vector3& value) { set_rotation(Quaternion::LookRotation(value)); }

Vector3 Transform::TransformPoint(const Vector3& point) const {
    Refresh();
    return m_LocalToWorld.Point(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const { return WorldToLocal().Point(point); }

// Uses the rotation alone, so the length is kept whatever the scale; TransformVector is the
// variant that scales.
Vector3 Transform::TransformDirection(const Vector3& direction) const { return rotation() * direction; }

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    Refresh();
    return m_LocalToWorld.Vector(vector);
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const { return WorldToLocal().Vector(vector); }

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    // The Self case goes through TransformDirection, so the distance is in world units: (1, 0, 0)
    // moves an object of scale 5 by 1, not by 5.
    set_position(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerAngles, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulerAngles);
    // Multiplying on the right turns about the object's own axes and needs no parent; multiplying
    // the world rotation on the left turns about the world axes.
    if (relativeTo == Space::Self)
        set_localRotation(m_LocalRotation * turn);
    else
        set_rotation(turn * rotation());
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self)
        set_localRotation(m_LocalRotation * turn);
    else
        set_rotation(turn * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    // A target at the object's own position gives no direction to look in, so the rotation stays
    // as it is.
    if (direction.sqrMagnitude() < Vector3::kEpsilon * Vector3::kEpsilon) return;
    set_rotation(Quaternion::LookRotation(direction, worldUp));
}

// ---- hierarchy ----

Ref<Transform> Transform::parent() const {
    const Transform* parent = ParentTransform();
    return parent ? Ref<Transform>::FromHandle(parent->HandleBlock(), const_cast<Transform*>(parent)) : Ref<Transform>{};
}

Ref<Transform> Transform::root() const {
    const SceneObject* node = Owner();
    if (!node) return {};
    while (node->RawParent()) node = node->RawParent();
    return node->transform();
}

void Transform::SetParent(const Ref<Transform>& parent, bool worldPositionStays) {
    SceneObject* self = Owner();
    if (!self) return;
    // A destroyed parent yields null here just like an empty one, and the object then becomes a
    // root.
    const Transform* parentTransform = parent.TryGet();
    SceneObject* newParent = parentTransform ? parentTransform->Owner() : nullptr;
    // Staying under the same parent is a complete no-op: the sibling order is kept and no callback
    // runs.
    if (newParent == self->m_Parent) return;
    // Starts at the new parent itself, so this catches self-parenting as well as a descendant;
    // either would close a loop that the upward walks never leave.
    for (const SceneObject* node = newParent; node; node = node->RawParent()) {
        if (node == self)
            throw System::ArgumentException("Can't make scene object '" + self->name() + "' a child of '" +
                                            newParent->name() + "': that is the object itself or its descendant");
    }
    if (self->m_Destroying || (newParent && newParent->m_Destroying)) {
        Debug::LogError("SetParent of scene object '" + self->name() + "' refused: an object involved is being destroyed");
        return;
    }

    // Read while the old parent is still attached, since afterwards these values would be computed
    // from the new one.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    // Held as Refs rather than raw pointers, because the callbacks at the end may destroy either
    // parent.
    const Ref<SceneObject> previousParent = self->m_Parent ? Ref<SceneObject>(self->m_Parent) : Ref<SceneObject>();
    const Ref<SceneObject> newParentRef = newParent ? Ref<SceneObject>(newParent) : Ref<SceneObject>();

    // Room first, so nothing can fail between taking the object out and putting it back.
    if (newParent)
        newParent->m_Children.reserve(newParent->m_Children.size() + 1);
    else
        self->m_Scene->roots.reserve(self->m_Scene->roots.size() + 1);
    // A throwing subclass hook is logged and the move goes on.
    try {
        OnBeforeParentChanged();
    } catch (...) {
        Lifecycle::LogHookException(std::current_exception(), this, "OnBeforeParentChanged");
    }
    // The hook ran arbitrary code and may have begun destroying either object, so the earlier test
    // is repeated before anything is detached.
    if (self->m_Destroying || (newParent && newParent->m_Destroying)) return;
    // Ownership rests in this local between the detach and the attach; the object is then appended
    // after its new siblings.
    std::unique_ptr<SceneObject> owned = Lifecycle::Detach(self);
    if (newParent)
        Lifecycle::AttachChild(newParent, std::move(owned), newParent->m_Children.size());
    else
        Lifecycle::AttachRoot(self->m_Scene, std::move(owned), self->m_Scene->roots.size());

    // Without worldPositionStays no setter runs below, yet the new parent can still move the
    // object in the world, so the change is stamped here.
    m_ChangedStamp = NextChangeStamp();
    if (worldPositionStays) {
        SetPositionAndRotation(worldPosition, worldRotation);
        // World scale divided by the parent's gives the local scale. Where the parent's component
        // is 0 no value could restore the world scale, so the current local one is kept.
        const Vector3 parentScale = newParent ? newParent->RawTransform()->lossyScale() : Vector3::one();
        set_localScale({DivideOr(worldScale.x, parentScale.x, m_LocalScale.x),
                        DivideOr(worldScale.y, parentScale.y, m_LocalScale.y),
                        DivideOr(worldScale.z, parentScale.z, m_LocalScale.z)});
    }

    // From here on user code can run and destroy the object, so each later step asks a Ref first
    // and no member of this transform is touched again.
    Ref<SceneObject> alive(self);
    Lifecycle::RefreshActive(self);
    if (SceneObject* moved = alive.TryGet()) Lifecycle::NotifyParentChanged(moved);
    if (SceneObject* left = previousParent.TryGet()) Lifecycle::NotifyChildrenChanged(left);
    if (SceneObject* joined = newParentRef.TryGet()) Lifecycle::NotifyChildrenChanged(joined);
}

int Transform::childCount() const noexcept {
    const SceneObject* owner = Owner();
    return owner ? static_cast<int>(owner->RawChildCount()) : 0;
}

Ref<Transform> Transform::GetChild(int index) const {
    // Without an owner childCount is 0, so every index throws before owner is dereferenced.
    const SceneObject* owner = Owner();
    const int count = childCount();
    if (index < 0 || index >= count)
        throw System::ArgumentOutOfRangeException("Child index " + std::to_string(index) + " of '" + name() +
                                                  "' is out of range (childCount " + std::to_string(count) + ")");
    return owner->RawChild(static_cast<size_t>(index))->transform();
}

// Scans the siblings, so the cost grows with their number. An object with neither parent nor scene
// reports 0.
int Transform::GetSiblingIndex() const noexcept {
    const SceneObject* self = Owner();
    if (!self) return 0;
    if (const SceneObject* parent = self->RawParent()) {
        for (size_t i = 0; i < parent->RawChildCount(); ++i)
            if (parent->RawChild(i) == self) return static_cast<int>(i);
        return 0;
    }
    if (const detail::SceneData* scene = self->RawScene()) {
        for (size_t i = 0; i < scene->roots.size(); ++i)
            if (scene->roots[i].get() == self) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject* self = Owner();
    if (!self || (!self->RawParent() && !self->RawScene())) return;
    // Negative values become 0 before the cast, which would otherwise turn them into huge indices.
    Lifecycle::MoveSibling(self, index < 0 ? 0 : static_cast<size_t>(index));
}

void Transform::SetAsLastSibling() {
    SceneObject* self = Owner();
    if (!self) return;
    const size_t count = self->RawParent() ? self->RawParent()->RawChildCount()
                                           : (self->RawScene() ? self->RawScene()->roots.size() : 0);
    // The test keeps count - 1 from wrapping around when there is no list to move in.
    if (count > 0) Lifecycle::MoveSibling(self, count - 1);
}

Ref<Transform> Transform::Find(std::string_view path) const {
    const SceneObject* node = Owner();
    if (!node) return {};
    size_t start = 0;
    while (start <= path.size() && node) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        // Empty parts are skipped, so "a//b" and "/a/b" both mean "a/b", and an empty path returns
        // this transform itself.
        if (!part.empty()) {
            const SceneObject* next = nullptr;
            // The first child with the name wins and the search doesn't back up: if two children
            // are called "a" and only the second has a "b", "a/b" finds nothing.
            for (size_t i = 0; i < node->RawChildCount() && !next; ++i)
                if (node->RawChild(i)->name() == part) next = node->RawChild(i);
            node = next;
        }
        start = slash + 1;
    }
    return node ? node->transform() : Ref<Transform>{};
}

bool Transform::IsChildOf(const Ref<Transform>& parent) const noexcept {
    const Transform* target = parent.TryGet();
    if (!target) return false;
    // Starts at the object itself, so a transform counts as a child of itself.
    for (const SceneObject* node = Owner(); node; node = node->RawParent())
        if (node == target->Owner()) return true;
    return false;
}

void Transform::DetachChildren() {
    const SceneObject* self = Owner();
    if (!self) return;
    // A snapshot is needed because each SetParent removes an entry from the list being walked.
    // Callbacks from one move may destroy later children, hence the TryGet.
    std::vector<Ref<Transform>> children;
    children.reserve(self->RawChildCount());
    for (size_t i = 0; i < self->RawChildCount(); ++i) children.push_back(self->RawChild(i)->transform());
    for (auto& child : children)
        if (Transform* target = child.TryGet()) target->SetParent(nullptr, true);
}

Ref<Transform> Transform::ChildIterator::operator*() const {
    // Does no range check of its own; compare with end() first, as a range-for does.
    return m_Owner->RawChild(m_Index)->transform();
}

bool Transform::ChildIterator::operator==(std::default_sentinel_t) const noexcept {
    // Reads the child count afresh each time. As the position is an index, detaching child 0
    // during its turn moves child 1 into slot 0 and the walk steps past it; use DetachChildren to
    // empty the list.
    return !m_Owner || m_Index >= m_Owner->RawChildCount();
}

} // namespace KilnEngine
