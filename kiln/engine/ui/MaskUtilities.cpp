/*
 * Answers mask questions by walking up the parent chain from an object and looking at the
 * components on each ancestor. Stencil depth is counted up to a limit that callers get from
 * FindRootSortOverrideCanvas, while the rect mask lookups use CutOffBySortingCanvas to drop masks
 * beyond a separately sorting canvas. The two Notify methods go the other way, down to the
 * descendants, whose recalculation leads back to these lookups. No state is kept between calls.
 */
#include "kiln/engine/ui/MaskUtilities.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/IClippable.h"
#include "kiln/engine/ui/Mask.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/RectTransform.h"

namespace KilnEngine::UI {

namespace {
const SceneObject* OwnerOf(const Transform* t) { return t ? t->Owner() : nullptr; }

// A canvas that sorts on its own between `mask` and `start` cuts the mask off.
bool CutOffBySortingCanvas(const SceneObject* start, const SceneObject* mask) {
    // The start object's own canvas counts, but one on the mask's object does not, since the walk
    // ends before reaching it.
    for (const SceneObject* node = start; node && node != mask; node = node->RawParent())
        for (size_t i = 0; i < node->GetComponentCount(); ++i)
            if (const auto* canvas = ComponentCast<const Canvas>(node->RawComponent(i));
                canvas && canvas->isActiveAndEnabled() && canvas->overrideSorting())
                return true;
    return false;
}
} // namespace

int MaskUtilities::GetStencilDepth(const Transform* transform, const Transform* stopAfter) {
    int depth = 0;
    if (!transform || transform == stopAfter) return depth;
    // Starts at the parent, so a Mask on the object itself does not add to its own depth.
    for (const SceneObject* node = OwnerOf(transform)->RawParent(); node; node = node->RawParent()) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            const auto* mask = ComponentCast<const Mask>(node->RawComponent(i));
            if (!mask || !mask->MaskEnabled()) continue;
            const Ref<Graphic> graphic = mask->graphic();
            if (graphic && graphic->IsActive()) {
                ++depth;
                // One object adds at most one level, however many Masks it carries.
                break;
            }
        }
        // Tested after counting, so a Mask on the stopAfter object is included. With a Mask there
        // and two on objects in between, the depth is 3; a null stopAfter lets the walk run to the
        // root.
        if (node->RawTransform() == stopAfter) break;
    }
    return depth;
}

const Transform* MaskUtilities::FindRootSortOverrideCanvas(const Transform* start) {
    const Transform* found = nullptr;
    for (const SceneObject* node = OwnerOf(start); node; node = node->RawParent()) {
        if (!node->activeInHierarchy()) continue;
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            const auto* canvas = ComponentCast<const Canvas>(node->RawComponent(i));
            if (!canvas || !canvas->isActiveAndEnabled()) continue;
            // Overwritten at each canvas on the way up, so without a sorting override the topmost
            // enabled one remains. For root A over B over C, the result is C if C overrides
            // sorting, and A if none does.
            found = node->RawTransform();
            if (canvas->overrideSorting()) return found;
            break;
        }
    }
    return found;
}

Ref<RectMask2D> MaskUtilities::GetRectMaskForClippable(const IClippable& clippable) {
    const Ref<RectTransform> rect = clippable.rectTransform();
    const SceneObject* self = rect ? rect->Owner() : nullptr;
    if (!self) return {};
    for (const SceneObject* node = self->RawParent(); node; node = node->RawParent()) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            auto* mask = ComponentCast<RectMask2D>(node->RawComponent(i));
            if (!mask || !mask->isActiveAndEnabled()) continue;
            // No need to look higher: a canvas that cuts off the nearest mask also lies below
            // every mask further up.
            if (CutOffBySortingCanvas(self, node)) return {};
            return Ref<RectMask2D>(mask);
        }
    }
    return {};
}

// Fills masks from the clipper's own object outwards, nearest first. The pointers are borrowed,
// and earlier contents of the vector are dropped.
void MaskUtilities::GetRectMasksForClip(const RectMask2D& clipper, std::vector<RectMask2D*>& masks) {
    masks.clear();
    const SceneObject* start = clipper.Owner();
    for (const SceneObject* node = start; node; node = node->RawParent()) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            auto* mask = ComponentCast<RectMask2D>(node->RawComponent(i));
            if (!mask || !mask->isActiveAndEnabled()) continue;
            if (!CutOffBySortingCanvas(start, node)) masks.push_back(mask);
        }
    }
}

bool MaskUtilities::IsDescendantOrSelf(const Transform* father, const Transform* child) {
    if (!father || !child) return false;
    for (const SceneObject* node = OwnerOf(child); node; node = node->RawParent())
        if (node->RawTransform() == father) return true;
    return false;
}

void MaskUtilities::Notify2DMaskStateChanged(const Ref<Component>& mask) {
    const SceneObject* owner = mask ? mask->Owner() : nullptr;
    if (!owner) return;
    for (const Ref<IClippable>& clippable : owner->GetComponentsInChildren<IClippable>()) {
        IClippable* live = clippable.TryGet();
        const Ref<RectTransform> rect = live ? live->rectTransform() : Ref<RectTransform>();
        // Clippables on the mask's own object are passed over, matching GetRectMaskForClippable,
        // which starts at the parent. One without a rect cannot be placed and is told anyway.
        if (live && (!rect || rect->Owner() != owner)) live->RecalculateClipping();
    }
}

void MaskUtilities::NotifyStencilStateChanged(const Ref<Component>& mask) {
    const SceneObject* owner = mask ? mask->Owner() : nullptr;
    if (!owner) return;
    for (const Ref<IMaskable>& maskable : owner->GetComponentsInChildren<IMaskable>()) {
        IMaskable* live = maskable.TryGet();
        // IMaskable need not be a Component, hence the cast; one that is not has no owner to
        // compare and is told anyway. Those on the mask's own object are skipped because their
        // depth does not include it.
        const auto* component = dynamic_cast<const Component*>(live);
        if (live && (!component || component->Owner() != owner)) live->RecalculateMasking();
    }
}

} // namespace KilnEngine::UI
