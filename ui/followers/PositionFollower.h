#pragma once
// Battle.PositionFollower: keeps its object on a target (plus a screen-plane
// offset), or, with a centre, at the target's distance from the centre along
// one axis through it (x when RotationAxisX is non-zero, on its negative side
// when negative; else y), at the target's depth. Updated in any frame the
// target moved from the cached point; with a centre, every frame.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

namespace Battle {

class PositionFollower : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Battle.PositionFollower";

    void ForceUpdate();

    KilnEngine::Ref<KilnEngine::Transform> Center() const { return m_Center; }
    void set_Center(const KilnEngine::Ref<KilnEngine::Transform>& value) { m_Center = value; }
    int RotationAxisX() const noexcept { return m_RotationAxisX; }
    void set_RotationAxisX(int value) noexcept { m_RotationAxisX = value; }
    KilnEngine::Ref<KilnEngine::Transform> Target() const { return m_Target; }
    void set_Target(const KilnEngine::Ref<KilnEngine::Transform>& value) { m_Target = value; }
    KilnEngine::Vector2 Offset() const noexcept { return m_Offset; }
    void set_Offset(const KilnEngine::Vector2& value) noexcept { m_Offset = value; }

    void Awake() override;
    void Update() override;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

private:
    KilnEngine::Vector3 TargetPoint() const;

    KilnEngine::Ref<KilnEngine::Transform> m_Center;
    int m_RotationAxisX = 0;
    KilnEngine::Ref<KilnEngine::Transform> m_Target;
    KilnEngine::Vector2 m_Offset;
    KilnEngine::Ref<KilnEngine::Transform> m_Transform;
    KilnEngine::Vector3 m_PointCached;
};

} // namespace Battle
