#pragma once
// UC.Collisionable.LayerTriggerable: the trigger relay. When a trigger
// contact with another object carrying this relay begins or ends, raises
// OnTriggerEnter or OnTriggerExit with the other relay. Its casts report
// the hit relay with the hit's geometry and the reflected direction:
//
// - TryCast(dir): its own shape (every collider of its body when it has
//   one) along dir through a filter of its own layer, unlimited distance;
//   one hit into the shared record, or up to 10 into its own ten records.
// - TryCastAll(origin, dir): a circle of its circle collider's radius
//   (as set, unscaled) from origin for 200 units against the battle layers
//   ("BattleSceneWall", "BattleScene", "BattleSceneFootBall",
//   "BattleSceneFootBallGoal"); any other collider casts nothing.
// - TryCircleCast (static): a circle of the given radius through a mask.
//
// The shared record and hit buffers are one per program and every call
// overwrites them (scripts copy what they keep); multi-hit casts stop at
// the first hit without a relay. Nothing here allocates once warm.

#include "ui/collisionable/CastInfo.h"
#include "ui/collisionable/RelayMap.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/physics2d/ContactFilter2D.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace KilnEngine {
class Collider2D;
class Rigidbody2D;
}

namespace UC::Collisionable {

class LayerTriggerable : public KilnEngine::MonoBehaviour {
public:
    // The listener type scripts see as KilnAction_UC_Collisionable_LayerTriggerable.
    class TriggerableEvent : public KilnEngine::Events::KilnEvent<KilnEngine::Ref<LayerTriggerable>> {};
    using CastInfos = std::vector<std::shared_ptr<CastInfo>>;
    static constexpr const char* TypeName = "UC.Collisionable.LayerTriggerable";
    static constexpr int MAX_CACHE_COUNT = 10;
    static constexpr float kCastAllDistance = 200.0f;

    LayerTriggerable() = default;
    LayerTriggerable(const LayerTriggerable& other);

    int32_t Param1 = 0;
    int32_t Param2 = 0;

    const std::shared_ptr<TriggerableEvent>& OnTriggerEnter() const noexcept { return m_OnTriggerEnter; }
    void set_OnTriggerEnter(std::shared_ptr<TriggerableEvent> value) { m_OnTriggerEnter = std::move(value); }
    const std::shared_ptr<TriggerableEvent>& OnTriggerExit() const noexcept { return m_OnTriggerExit; }
    void set_OnTriggerExit(std::shared_ptr<TriggerableEvent> value) { m_OnTriggerExit = std::move(value); }

    KilnEngine::Ref<KilnEngine::Collider2D> Collider();
    // Its ten records, made on the first multi-hit cast (null before).
    const std::shared_ptr<CastInfos>& castInfos() const noexcept { return m_CastInfos; }

    bool TryCast(float dirX, float dirY, std::shared_ptr<CastInfo>& castInfo);
    bool TryCast(float dirX, float dirY, int& count, std::shared_ptr<CastInfos>& castInfos);
    bool TryCastAll(float originX, float originY, float dirX, float dirY, int& count,
                    std::shared_ptr<CastInfos>& castInfos);
    static bool TryCircleCast(float originX, float originY, float dirX, float dirY, float radius, int32_t layerMask,
                              std::shared_ptr<CastInfo>& castInfo);

    static bool TryGetTarget(const KilnEngine::Ref<KilnEngine::Transform>& transform,
                             KilnEngine::Ref<LayerTriggerable>& target);
    // Geometry and reflection into `info`; true when the hit has a relay.
    static bool TrySetCastInfo(const KilnEngine::RaycastHit2D& hit, CastInfo& info);

    // The shared state: latest cast direction and origin, latest
    // reflection, the one-hit record and the 10-hit buffer.
    static KilnEngine::Vector2 CacheDir();
    static KilnEngine::Vector2 CachePoint();
    static KilnEngine::Vector2 CacheReflect();
    static const std::shared_ptr<CastInfo>& SharedCastInfo();
    static std::vector<KilnEngine::RaycastHit2D>& CacheHits();
    static RelayMap<LayerTriggerable>& Map();
    static void ResetForTests();

    void Awake() override;
    void OnTriggerEnter2D(const KilnEngine::Ref<KilnEngine::Collider2D>& other) override;
    void OnTriggerExit2D(const KilnEngine::Ref<KilnEngine::Collider2D>& other) override;
    void OnDestroy() override;

private:
    int CastOwnShape(std::span<KilnEngine::RaycastHit2D> results);
    // Fills the first records from hits; the count up to the first hit
    // without a relay.
    int FillInfos(std::span<const KilnEngine::RaycastHit2D> hits);

    std::shared_ptr<TriggerableEvent> m_OnTriggerEnter = std::make_shared<TriggerableEvent>();
    std::shared_ptr<TriggerableEvent> m_OnTriggerExit = std::make_shared<TriggerableEvent>();
    KilnEngine::ContactFilter2D m_ContactFilter;
    KilnEngine::Ref<KilnEngine::Rigidbody2D> m_Rigidbody2D;
    KilnEngine::Ref<KilnEngine::Collider2D> m_Collider;
    int32_t _targetLayerMask = 0;
    std::shared_ptr<CastInfos> m_CastInfos;
    int64_t m_TransformId = 0;
};

} // namespace UC::Collisionable
