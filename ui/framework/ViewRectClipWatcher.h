#pragma once
// ViewRectClipWatcher: sits on a clip container (a scroll view's viewport, a
// mask) and publishes its rectangle in world units to the clip components
// listening to it, in list order.
//
// The corners are computed again when it wakes, is enabled, changes parent,
// when its rect changes size, when a mask is bound, and in each frame
// (LateUpdate, after the frame's moves) in which the container moved by at
// least about 0.00001 units (squared distance kMoveEpsilonSq). A bound
// rectangular clip mask with padding shrinks the rectangle through a child
// "--PROXY--" stretched over the container, made once. A container without a
// RectTransform publishes the unbounded rectangle, with one warning.
//
// Listeners that died are skipped and dropped; a listener may leave (or
// destroy itself) while it is told. A frame in which no transform changed
// costs one clock read, any other one position read; neither allocates.
// Main thread only.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace KilnEngine {
class RectTransform;
}
namespace KilnEngine::UI {
class RectMask2D;
}

namespace LuaFramework {

class AdditiveClipBase;

class ViewRectClipWatcher : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.ViewRectClipWatcher";
    static constexpr const char* kProxyName = "--PROXY--";
    static constexpr float kMoveEpsilonSq = 9.9999994e-11f;
    static constexpr const char* kNoRectWarning =
        "ViewRectClipWatcher: the container has no RectTransform, its clip rectangle is unbounded: ";

    ViewRectClipWatcher() = default;
    // A copy has no listeners and computes its own corners.
    ViewRectClipWatcher(const ViewRectClipWatcher& other) : MonoBehaviour(other) {}

    // Appends the listener; once corners exist it gets the rectangle at once.
    void Attach(const KilnEngine::Ref<AdditiveClipBase>& listener);
    void Dettach(const KilnEngine::Ref<AdditiveClipBase>& listener);
    // The mask whose padding applies, or none.
    void BindMaskComp(const KilnEngine::Ref<KilnEngine::UI::RectMask2D>& comp);

    bool hasCorners() const noexcept { return m_hasCorners; }
    // Bottom-left, top-left, top-right, bottom-right, as last computed.
    const std::array<KilnEngine::Vector3, 4>& corners() const noexcept { return m_cacheCorners; }
    size_t listenerCount() const noexcept;
    KilnEngine::Ref<KilnEngine::RectTransform> proxy() const { return _rectProxy; }

    void Awake() override;
    void OnEnable() override;
    void OnTransformParentChanged() override;
    void OnRectTransformDimensionsChange() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ComputeCorners();
    bool PaddedCorners();
    void Publish();
    void Tell(AdditiveClipBase& listener) const;
    void Compact();

    std::vector<KilnEngine::Ref<AdditiveClipBase>> m_listeners;
    std::array<KilnEngine::Vector3, 4> m_cacheCorners{};
    KilnEngine::Ref<KilnEngine::RectTransform> m_trans;
    KilnEngine::Vector3 m_worldPos;
    KilnEngine::Ref<KilnEngine::UI::RectMask2D> _maskComp;
    KilnEngine::Ref<KilnEngine::RectTransform> _rectProxy;
    // Transform::changeClock at the last move check.
    uint64_t m_seenClock = 0;
    bool m_hasCorners = false;
    bool m_warnedNoRect = false;
    // While listeners are told, leaving ones are blanked, not erased.
    int m_publishing = 0;
    bool m_hasBlanks = false;
};

} // namespace LuaFramework
