#pragma once
// CanvasUpdateRegistry: the queues of the canvas update step, which the
// frame loop runs after the late hooks (PlayerLoop.h) and
// Canvas::ForceUpdateCanvases runs at once:
//
//  1. layout: the queued layout elements, parents before children, each
//     through Prelayout, Layout and PostLayout, then LayoutComplete;
//  2. clipping: every registered clipper (ClipperRegistry);
//  3. drawing: the queued graphics through PreRender and LatePreRender, then
//     GraphicUpdateComplete.
//
// An element is queued once however often it asks; a queue is emptied when
// its phase ends. Asking for a layout rebuild during the layout phase, or a
// graphic rebuild during the drawing phase, is refused with an error log
// (the element would be missed or run twice); asking during the other
// phase is fine. A destroyed element is skipped; elements take themselves
// out when they are disabled or freed. An element that works at PreRender
// only (ICanvasElement.h) gets that call alone.
//
// Main thread only. An idle step walks two empty queues.

#include "kiln/engine/ui/ICanvasElement.h"

namespace KilnEngine::UI {

class CanvasUpdateRegistry {
public:
    // False when refused (see above) or already queued.
    static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
        TryRegisterCanvasElementForLayoutRebuild(element);
    }
    static bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
        TryRegisterCanvasElementForGraphicRebuild(element);
    }
    // Out of both queues (safe during a phase: the walk skips it).
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static void DisableCanvasElementForRebuild(ICanvasElement* element) { UnRegisterCanvasElementForRebuild(element); }

    static bool IsRebuildingLayout() noexcept;
    static bool IsRebuildingGraphics() noexcept;
    static bool IsQueuedForLayout(const ICanvasElement* element) noexcept;
    static bool IsQueuedForGraphic(const ICanvasElement* element) noexcept;

    // Layout, clipping and drawing as above.
    static void PerformUpdate();
    // Whether PerformUpdate has anything to do (queued elements or clippers).
    static bool HasWork() noexcept;

    static void ResetForTests();
};

} // namespace KilnEngine::UI
