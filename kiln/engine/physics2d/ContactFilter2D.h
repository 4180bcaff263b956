#pragma once
// ContactFilter2D: which colliders a query or cast may report. A default
// filter passes every non-trigger collider; triggers pass only with
// useTriggers, layers only with useLayerMask, depths (the collider's world
// z) only with useDepth.

#include <cstdint>
#include <limits>

namespace KilnEngine {

class Collider2D;

struct ContactFilter2D {
    bool useTriggers = false;
    bool useLayerMask = false;
    bool useDepth = false;
    bool useOutsideDepth = false;
    int32_t layerMask = -1;
    float minDepth = -std::numeric_limits<float>::infinity();
    float maxDepth = std::numeric_limits<float>::infinity();

    // Everything, triggers included.
    static ContactFilter2D NoFilter() {
        ContactFilter2D filter;
        filter.useTriggers = true;
        return filter;
    }
    void SetLayerMask(int32_t mask) {
        layerMask = mask;
        useLayerMask = true;
    }
    void ClearLayerMask() {
        layerMask = -1;
        useLayerMask = false;
    }
    void SetDepth(float minimum, float maximum) {
        minDepth = minimum;
        maxDepth = maximum;
        useDepth = true;
    }
    void ClearDepth() {
        minDepth = -std::numeric_limits<float>::infinity();
        maxDepth = std::numeric_limits<float>::infinity();
        useDepth = false;
    }
    bool isFiltering() const noexcept { return !useTriggers || useLayerMask || useDepth; }
    bool IsFilteringLayerMask(int layer) const noexcept {
        return useLayerMask && (layerMask & (int32_t{1} << layer)) == 0;
    }
    bool IsFilteringDepth(float depth) const noexcept {
        if (!useDepth) return false;
        const bool inside = depth >= minDepth && depth <= maxDepth;
        return useOutsideDepth ? inside : !inside;
    }
    bool IsFilteringTrigger(bool isTrigger) const noexcept { return isTrigger && !useTriggers; }
    // Whether the filter rejects this collider (null is rejected).
    bool IsFiltering(const Collider2D* collider) const;
};

} // namespace KilnEngine
