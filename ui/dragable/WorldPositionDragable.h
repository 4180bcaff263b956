#pragma once
// UC.Dragable.WorldPositionDragable: raises OnBegin, OnDragging and OnEnd
// with the world point under the pointer at depth 0 of the main camera;
// nothing for an event while there is no main camera. Listeners come from
// screen templates (no script members).

#include "ui/dragable/Dragable.h"

#include "kiln/engine/math/Vector2.h"

namespace UC::Dragable {

class WorldPositionDragable : public KilnEngine::MonoBehaviour,
                              public KilnEngine::EventSystems::IBeginDragHandler,
                              public KilnEngine::EventSystems::IDragHandler,
                              public KilnEngine::EventSystems::IEndDragHandler {
public:
    static constexpr const char* TypeName = "UC.Dragable.WorldPositionDragable";

    WorldPositionDragable() = default;
    WorldPositionDragable(const WorldPositionDragable& other);

    const std::shared_ptr<PointEvent>& OnBegin() const noexcept { return m_OnBegin; }
    void set_OnBegin(std::shared_ptr<PointEvent> value) { m_OnBegin = std::move(value); }
    const std::shared_ptr<PointEvent>& OnDragging() const noexcept { return m_OnDragging; }
    void set_OnDragging(std::shared_ptr<PointEvent> value) { m_OnDragging = std::move(value); }
    const std::shared_ptr<PointEvent>& OnEnd() const noexcept { return m_OnEnd; }
    void set_OnEnd(std::shared_ptr<PointEvent> value) { m_OnEnd = std::move(value); }
    // The last world point delivered.
    KilnEngine::Vector2 cachePoint() const noexcept { return m_CachePoint; }

    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    void Raise(const std::shared_ptr<PointEvent>& event, KilnEngine::EventSystems::PointerEventData& eventData);

    std::shared_ptr<PointEvent> m_OnBegin = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnDragging = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnEnd = std::make_shared<PointEvent>();
    KilnEngine::Vector2 m_CachePoint;
};

} // namespace UC::Dragable
