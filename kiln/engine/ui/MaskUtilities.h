#pragma once
// MaskUtilities: the mask lookups the UI shares.
// - Stencil depth: the enabled Masks (with an active graphic) above a
//   transform, up to and including `stopAfter`.
// - The root sort canvas: the nearest canvas above that sorts on its own,
//   else the topmost one.
// - The rect masks that clip: every enabled RectMask2D at or above, leaving
//   out those beyond a canvas that sorts on its own (such a canvas starts a
//   clipping world of its own).
// - Notify*: tell the clippables / maskables under a mask to look again.

#include "kiln/engine/Ref.h"

#include <vector>

namespace KilnEngine {
class Component;
class Transform;
}

namespace KilnEngine::UI {

class IClippable;
class RectMask2D;
class Mask;

class MaskUtilities {
public:
    static int GetStencilDepth(const Transform* transform, const Transform* stopAfter);
    static const Transform* FindRootSortOverrideCanvas(const Transform* start);
    // Nearest enabled rect mask that clips the clippable (not one on its own object).
    static Ref<RectMask2D> GetRectMaskForClippable(const IClippable& clippable);
    static void GetRectMasksForClip(const RectMask2D& clipper, std::vector<RectMask2D*>& masks);
    static bool IsDescendantOrSelf(const Transform* father, const Transform* child);
    static void Notify2DMaskStateChanged(const Ref<Component>& mask);
    static void NotifyStencilStateChanged(const Ref<Component>& mask);
};

} // namespace KilnEngine::UI
