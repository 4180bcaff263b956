#pragma once
// ICanvasElement: something the canvas update step rebuilds (a layout
// rebuilder, a graphic). The registry keeps its queue places in the element
// itself, so queueing and dropping it take no memory.
//
// An element made with preRenderOnly does work in the PreRender rebuild
// alone (no other phase, no completion call): the registry then calls it
// for that phase only, and the other walks don't touch it.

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
    explicit ICanvasElement(bool preRenderOnly) noexcept : m_PreRenderOnly(preRenderOnly) {}
    // A copy is not queued.
    ICanvasElement(const ICanvasElement& other) noexcept : m_PreRenderOnly(other.m_PreRenderOnly) {}
    ICanvasElement& operator=(const ICanvasElement&) { return *this; }

private:
    friend class CanvasUpdateRegistry;
    friend struct CanvasQueueAccess;
    // A place counts only while its round is the queue's (CanvasUpdateRegistry.cpp).
    int32_t m_LayoutSlot = -1;
    int32_t m_GraphicSlot = -1;
    uint64_t m_LayoutRound = 0;
    uint64_t m_GraphicRound = 0;
    uint64_t m_LayoutSequence = 0;
    bool m_PreRenderOnly = false;
};

} // namespace KilnEngine::UI
