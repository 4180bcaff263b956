#pragma once
// UC.Dragable.IrregularityDragable: an image that is hit only inside the 2D
// collider of its own object, and raises its drag events (OnBegin,
// OnDragging, OnEnd) with the world point at depth 0 of the main camera,
// OnEnter and OnExit with it while the primary button is held.
//
// Hit test: the screen ray meets the plane of its rectangle (for a canvas
// drawn over the screen, the point itself) and the collider must contain
// that point's x and y. A ray that misses the plane is no hit.

#include "ui/dragable/Dragable.h"

#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/Image.h"

namespace KilnEngine {
class Collider2D;
}

namespace UC::Dragable {

class IrregularityDragable : public KilnEngine::UI::Image,
                             public KilnEngine::EventSystems::IBeginDragHandler,
                             public KilnEngine::EventSystems::IDragHandler,
                             public KilnEngine::EventSystems::IEndDragHandler,
                             public KilnEngine::EventSystems::IPointerEnterHandler,
                             public KilnEngine::EventSystems::IPointerExitHandler {
public:
    static constexpr const char* TypeName = "UC.Dragable.IrregularityDragable";

    IrregularityDragable() = default;
    IrregularityDragable(const IrregularityDragable& other);

    const std::shared_ptr<PointEvent>& OnBegin() const noexcept { return m_OnBegin; }
    void set_OnBegin(std::shared_ptr<PointEvent> value) { m_OnBegin = std::move(value); }
    const std::shared_ptr<PointEvent>& OnDragging() const noexcept { return m_OnDragging; }
    void set_OnDragging(std::shared_ptr<PointEvent> value) { m_OnDragging = std::move(value); }
    const std::shared_ptr<PointEvent>& OnEnd() const noexcept { return m_OnEnd; }
    void set_OnEnd(std::shared_ptr<PointEvent> value) { m_OnEnd = std::move(value); }
    const std::shared_ptr<PointEvent>& OnEnter() const noexcept { return m_OnEnter; }
    void set_OnEnter(std::shared_ptr<PointEvent> value) { m_OnEnter = std::move(value); }
    const std::shared_ptr<PointEvent>& OnExit() const noexcept { return m_OnExit; }
    void set_OnExit(std::shared_ptr<PointEvent> value) { m_OnExit = std::move(value); }

    // The 2D collider of its object, found once and kept until destroyed.
    KilnEngine::Ref<KilnEngine::Collider2D> Collider2D();

    bool IsRaycastLocationValid(const KilnEngine::Vector2& screenPoint,
                                const KilnEngine::Ref<KilnEngine::Camera>& eventCamera) override;

    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerEnter(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    void Raise(const std::shared_ptr<PointEvent>& event, KilnEngine::EventSystems::PointerEventData& eventData);

    std::shared_ptr<PointEvent> m_OnBegin = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnDragging = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnEnd = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnEnter = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnExit = std::make_shared<PointEvent>();
    KilnEngine::Vector2 m_CachePoint;
    KilnEngine::Ref<KilnEngine::Collider2D> m_Collider2D;
};

} // namespace UC::Dragable
