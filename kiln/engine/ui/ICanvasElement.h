#pragma once
// ICanvasElement: something the canvas update step rebuilds (a layout
// rebuilder, a graphic). The registry keeps its queue places in the element
// itself, so queueing and dropping it take no memory.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/CanvasUpdate.h"

#include <cstdint>

namespace KilnEngine {
class Transform;
}

namespace KilnEngine::UI {

class CanvasUpdateRegistry;

class ICanvasElement {
public:
    virtual ~ICanvasElement() = default;

    virtual void Rebuild(CanvasUpdate executing) = 0;
    // After every element of the layout or drawing phases ran.
    virtual void LayoutComplete() {}
    virtual void GraphicUpdateComplete() {}
    // Elements whose object is gone are skipped.
    virtual bool IsDestroyed() const = 0;
    virtual Ref<Transform> transform() const = 0;

protected:
    ICanvasElement() = default;
    // A copy is not queued.
    ICanvasElement(const ICanvasElement&) {}
    ICanvasElement& operator=(const ICanvasElement&) { return *this; }

private:
    friend class CanvasUpdateRegistry;
    friend struct CanvasQueueAccess;
    int32_t m_LayoutSlot = -1;
    int32_t m_GraphicSlot = -1;
    uint64_t m_LayoutSequence = 0;
};

} // namespace KilnEngine::UI
