#pragma once
// GraphicRaycaster: on a canvas's object, lets the event system hit the
// canvas's graphics (those whose nearest canvas it is). A graphic is hit
// when it is a raycast target, running and not culled, the point lies in
// its rect (grown or shrunk by raycastPadding) and every raycast filter on
// it and above agrees (Graphic::Raycast: images' alpha, rect masks, canvas
// groups). Hits come topmost first: depth is the place in the canvas's
// draw order (hierarchy order) among the graphics hit.
//
// - ignoreReversedGraphics: graphics facing away from the camera (or, on
//   an overlay canvas, from the screen) are skipped.
// - blockingObjects / blockingMask: on a camera canvas, 2D colliders on
//   the mask's layers in front of a graphic hide it (TwoD or All; 3D
//   physics is not part of this engine, so ThreeD blocks nothing).
// - Overlay canvases sort by their sortingOrder above camera canvases;
//   their hits lie at distance 0, with the screen point (at the graphic's
//   depth) as worldPosition, since an overlay's world space is the screen.

#include "kiln/engine/eventsystems/BaseRaycaster.h"
#include "kiln/engine/eventsystems/Physics2DRayQuery.h"

#include "kiln/engine/math/Ray.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {
class Canvas;
}

namespace KilnEngine::UI {

class Graphic;

class GraphicRaycaster : public EventSystems::BaseRaycaster {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.GraphicRaycaster";

    enum class BlockingObjects { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster& other);

    bool ignoreReversedGraphics() const noexcept { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) noexcept { m_IgnoreReversedGraphics = value; }
    BlockingObjects blockingObjects() const noexcept { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) noexcept { m_BlockingObjects = value; }
    int blockingMask() const noexcept { return m_BlockingMask; }
    void set_blockingMask(int value) noexcept { m_BlockingMask = value; }

    Ref<Camera> eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    void Raycast(EventSystems::PointerEventData& eventData,
                 std::vector<EventSystems::RaycastResult>& results) override;

    // The canvas on its object (remembered while the components stay).
    const Canvas* RawCanvas() const;

private:
    bool IsOverlay(const Canvas& canvas) const;
    // Overlay canvases: the screen box around each graphic's (padded) rect,
    // kept while no transform, rect or registration changed, so a point is
    // tested against plain boxes first.
    struct ScreenBox {
        Graphic* graphic;
        float x0, y0, x1, y1;
    };
    void RefreshBoxes(const Canvas* canvas, const std::vector<Graphic*>& graphics);
    bool Candidate(Graphic* graphic, const Ray& ray, const Vector2& screen, const Camera* camera,
                   const Ref<Camera>& cameraRef);

    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;
    int m_BlockingMask = -1;
    mutable const Canvas* m_Canvas = nullptr;
    mutable uint32_t m_CanvasVersion = 0;
    mutable bool m_CanvasKnown = false;
    std::vector<Graphic*> m_Hits;
    std::vector<ScreenBox> m_Boxes;
    struct BoxKey {
        const Canvas* canvas = nullptr;
        uint64_t transforms = 0, rects = 0, registry = 0;
        bool operator==(const BoxKey&) const = default;
    } m_BoxKey;
    std::vector<EventSystems::Physics2DRayHit> m_Blockers;
};

} // namespace KilnEngine::UI
