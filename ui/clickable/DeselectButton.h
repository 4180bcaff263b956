#pragma once
// UC.DeselectButton: raises Deselect when the primary button goes down in
// this frame outside its own rectangle (tested with the main camera it
// remembered when it initialised), anywhere else on the screen, on other
// buttons too. A press inside raises nothing. A remembered camera that was
// destroyed is looked up again rather than testing as screen space.

#include "ui/input/EventObject.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/events/KilnEvent.h"

#include <memory>

namespace KilnEngine {
class Camera;
class RectTransform;
}

namespace UC {

class DeselectButton : public KilnEngine::MonoBehaviour {
public:
    using PlainEvent = KilnEngine::Events::KilnEvent<>;
    static constexpr const char* TypeName = "UC.DeselectButton";

    DeselectButton() = default;
    DeselectButton(const DeselectButton& other);

    const std::shared_ptr<PlainEvent>& Deselect() const noexcept { return m_Deselect; }
    void set_Deselect(std::shared_ptr<PlainEvent> value) { m_Deselect = std::move(value); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Initialize();

    std::shared_ptr<PlainEvent> m_Deselect = std::make_shared<PlainEvent>();
    KilnEngine::Ref<KilnEngine::Camera> _mainCam;
    bool m_HadCamera = false;
    KilnEngine::Ref<KilnEngine::RectTransform> _cachedRectTransform;
    bool _isInitialized = false;
};

} // namespace UC
