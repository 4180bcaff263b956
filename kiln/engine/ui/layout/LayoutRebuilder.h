#pragma once
// LayoutRebuilder: rebuilds the layout of one layout root in the canvas
// update step. MarkLayoutForRebuild(rect) finds the root (the topmost
// ancestor chain of enabled layout groups above the rect, or the rect itself
// when it has a layout controller; nothing when neither) and queues it once.
// A rebuild of a root runs, over its subtree:
//   1. CalculateLayoutInputHorizontal of every layout element, children
//      before parents;
//   2. SetLayoutHorizontal of every layout controller, parents before
//      children (self controllers before groups on the same object);
//   3. and 4. the same vertically.
// A subtree without layout components is skipped (its own roots rebuild
// themselves). ForceRebuildLayoutImmediate does the same at once.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/ICanvasElement.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class LayoutRebuilder : public ICanvasElement {
public:
    static void MarkLayoutForRebuild(const Ref<RectTransform>& rect) { MarkLayoutForRebuild(rect.TryGet()); }
    // Engine internals: the same without a handle (null does nothing).
    static void MarkLayoutForRebuild(RectTransform* rect);
    static void ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect);

    void Rebuild(CanvasUpdate executing) override;
    void LayoutComplete() override;
    bool IsDestroyed() const override;
    Ref<Transform> transform() const override;

    // Drops the pooled and queued rebuilders (the registry's own reset
    // forgets the queue).
    static void ResetForTests();

    LayoutRebuilder() = default;

private:
    Ref<RectTransform> m_Root;
};

} // namespace KilnEngine::UI
