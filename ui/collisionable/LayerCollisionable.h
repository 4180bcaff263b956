#pragma once
// UC.Collisionable.LayerCollisionable: when its object's collision with
// another object carrying this relay begins or ends, raises OnCollisionEnter
// or OnCollisionExit with the other relay. A beginning collision first
// stores its first contact point (kept as it was when there is none), also
// when the other side has no relay. OnSleeping is Lua's to raise; Param1
// and Param2 are tags for Lua.

#include "ui/collisionable/RelayMap.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"

#include <cstdint>
#include <memory>

namespace UC::Collisionable {

class LayerCollisionable : public KilnEngine::MonoBehaviour {
public:
    // The listener type scripts see as KilnAction_UC_Collisionable_LayerCollisionable.
    class CollisionableEvent : public KilnEngine::Events::KilnEvent<KilnEngine::Ref<LayerCollisionable>> {};
    static constexpr const char* TypeName = "UC.Collisionable.LayerCollisionable";
    static constexpr int MAX_CACHE_COUNT = 10;

    LayerCollisionable() = default;
    LayerCollisionable(const LayerCollisionable& other);

    int32_t Param1 = 0;
    int32_t Param2 = 0;
    float ContactPoint2DX = 0.0f;
    float ContactPoint2DY = 0.0f;

    const std::shared_ptr<CollisionableEvent>& OnCollisionEnter() const noexcept { return m_OnCollisionEnter; }
    void set_OnCollisionEnter(std::shared_ptr<CollisionableEvent> value) { m_OnCollisionEnter = std::move(value); }
    const std::shared_ptr<CollisionableEvent>& OnCollisionExit() const noexcept { return m_OnCollisionExit; }
    void set_OnCollisionExit(std::shared_ptr<CollisionableEvent> value) { m_OnCollisionExit = std::move(value); }
    const std::shared_ptr<CollisionableEvent>& OnSleeping() const noexcept { return m_OnSleeping; }
    void set_OnSleeping(std::shared_ptr<CollisionableEvent> value) { m_OnSleeping = std::move(value); }

    static bool TryGetTarget(const KilnEngine::Ref<KilnEngine::Transform>& transform,
                             KilnEngine::Ref<LayerCollisionable>& target);
    static RelayMap<LayerCollisionable>& Map();

    void Awake() override;
    void OnCollisionEnter2D(const KilnEngine::Collision2D& collision) override;
    void OnCollisionExit2D(const KilnEngine::Collision2D& collision) override;
    void OnDestroy() override;

private:
    std::shared_ptr<CollisionableEvent> m_OnCollisionEnter = std::make_shared<CollisionableEvent>();
    std::shared_ptr<CollisionableEvent> m_OnCollisionExit = std::make_shared<CollisionableEvent>();
    std::shared_ptr<CollisionableEvent> m_OnSleeping = std::make_shared<CollisionableEvent>();
    int64_t m_TransformId = 0;
};

} // namespace UC::Collisionable
