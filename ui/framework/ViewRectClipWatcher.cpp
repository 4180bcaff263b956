/*
 * Caches the world corners of a container's rectangle and hands them to the listening clip
 * components. Lifecycle and layout events, mask binding and movement seen in LateUpdate lead to
 * ComputeCorners, which refreshes the cache and publishes it. Attach gives a newcomer the cached
 * rectangle at once. A listener that leaves during a publish only blanks its slot, and the
 * outermost Publish compacts the list at its end.
 */
#include "ui/framework/ViewRectClipWatcher.h"

#include "ui/framework/AdditiveClipBase.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>

namespace LuaFramework {

using namespace KilnEngine;

size_t ViewRectClipWatcher::listenerCount() const noexcept {
    return static_cast<size_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                             [](const Ref<AdditiveClipBase>& l) { return static_cast<bool>(l); }));
}

void ViewRectClipWatcher::Attach(const Ref<AdditiveClipBase>& listener) {
    if (!listener) return;
    m_listeners.push_back(listener);
    // Before the first ComputeCorners there is no rectangle to pass on; the listener then gets it
    // from the first publish.
    if (m_hasCorners) Tell(*listener);
}

void ViewRectClipWatcher::Dettach(const Ref<AdditiveClipBase>& listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end() || !listener) return;
    // A listener's SetClip may lead back here while Publish walks the list by index; erasing would
    // shift the later entries and make the loop skip one.
    if (m_publishing > 0) {
        *it = {};
        m_hasBlanks = true;
    } else {
        m_listeners.erase(it);
    }
}

void ViewRectClipWatcher::BindMaskComp(const Ref<UI::RectMask2D>& comp) {
    // Binding the same live mask again also recomputes, which picks up padding changed in the
    // meantime.
    const bool changed = comp != _maskComp;
    _maskComp = comp;
    // Unbinding recomputes as well: the padded rectangle no longer applies.
    if (comp || changed) ComputeCorners();
}

void ViewRectClipWatcher::Awake() { ComputeCorners(); }
void ViewRectClipWatcher::OnEnable() { ComputeCorners(); }
void ViewRectClipWatcher::OnTransformParentChanged() { ComputeCorners(); }
void ViewRectClipWatcher::OnRectTransformDimensionsChange() { ComputeCorners(); }

void ViewRectClipWatcher::LateUpdate() {
    // No pose anywhere changed since the last look: nothing moved.
    const uint64_t clock = Transform::changeClock();
    if (clock == m_seenClock) return;
    m_seenClock = clock;
    const RectTransform* rect = m_trans.TryGet();
    if (!rect) return;
    const Vector3 now = rect->position();
    const float dx = now.x - m_worldPos.x, dy = now.y - m_worldPos.y, dz = now.z - m_worldPos.z;
    // The squared distance is measured from the position at the last ComputeCorners, not the last
    // frame, so slow drift adds up until it reaches the threshold.
    if (dx * dx + dy * dy + dz * dz >= kMoveEpsilonSq) ComputeCorners();
}

void ViewRectClipWatcher::OnDestroy() { m_listeners.clear(); }

bool ViewRectClipWatcher::PaddedCorners() {
    const UI::RectMask2D* mask = _maskComp.TryGet();
    if (!mask) return false;
    const Vector4 padding = mask->padding(); // left, bottom, right, top
    // Without padding the container's own corners serve, so no proxy object is created.
    if (padding.x == 0 && padding.y == 0 && padding.z == 0 && padding.w == 0) return false;
    if (!_rectProxy) {
        Ref<SceneObject> object = SceneObject::Create(kProxyName);
        _rectProxy = object->AddComponent<RectTransform>();
        _rectProxy->SetParent(m_trans, false);
        _rectProxy->set_localScale(Vector3::one());
        _rectProxy->set_anchorMin(Vector2::zero());
        _rectProxy->set_anchorMax(Vector2::one());
        _rectProxy->set_sizeDelta(Vector2::zero());
    }
    // The proxy's anchors span its parent, so a negative size delta shrinks it. Padding of 10, 4,
    // 20 and 6 (left, bottom, right, top) takes 30 off the width and 10 off the height, and the
    // next line shifts it by -5 and -1.
    _rectProxy->set_sizeDelta({-padding.x - padding.z, -padding.y - padding.w});
    _rectProxy->set_anchoredPosition({padding.x / 2 - padding.z / 2, padding.y / 2 - padding.w / 2});
    m_cacheCorners = _rectProxy->GetWorldCorners();
    return true;
}

void ViewRectClipWatcher::ComputeCorners() {
    if (!m_trans) m_trans = RectTransform::Of(Owner());
    if (!m_trans) {
        // Nothing bounds a container without a layout rectangle.
        if (!m_warnedNoRect) {
            m_warnedNoRect = true;
            Debug::LogWarning(std::string(kNoRectWarning) + gameObject()->name());
        }
        const float n = AdditiveClipBase::kNoClip;
        // Listed as bottom left, top left, top right, bottom right, so that indexes 0 and 2 are
        // the minimum and maximum corners Tell reads.
        m_cacheCorners = {Vector3(-n, -n, 0), Vector3(-n, n, 0), Vector3(n, n, 0), Vector3(n, -n, 0)};
    } else {
        m_worldPos = m_trans->position();
        if (!PaddedCorners()) m_cacheCorners = m_trans->GetWorldCorners();
    }
    m_hasCorners = true;
    Publish();
}

void ViewRectClipWatcher::Tell(AdditiveClipBase& listener) const {
    listener.SetClip(m_cacheCorners[0].x, m_cacheCorners[0].y, m_cacheCorners[2].x, m_cacheCorners[2].y);
}

void ViewRectClipWatcher::Publish() {
    // A counter rather than a flag, because a SetClip may cause a nested Publish. Only the
    // outermost one may compact, as the outer loops still rely on their indexes.
    ++m_publishing;
    // Those that join while the list is told got the rectangle on attaching.
    const size_t count = m_listeners.size();
    // The second bound covers a list that shrinks during the loop, for instance when OnDestroy
    // clears it.
    for (size_t i = 0; i < count && i < m_listeners.size(); ++i) {
        AdditiveClipBase* listener = m_listeners[i].TryGet();
        if (!listener) {
            m_hasBlanks = true;
            continue;
        }
        Tell(*listener);
    }
    if (--m_publishing == 0 && m_hasBlanks) Compact();
}

void ViewRectClipWatcher::Compact() {
    m_hasBlanks = false;
    std::erase_if(m_listeners, [](const Ref<AdditiveClipBase>& l) { return !l; });
}

} // namespace LuaFramework
