#pragma once
// AdditiveClipBase: a component that cuts its drawing to the rectangle of
// the scroll view or mask containing it. It finds its container (when
// enabled, when its parent changes, on ResetClipRect), listens to the
// container's ViewRectClipWatcher and gets the rectangle in world units
// (min x, min y, max x, max y) through SetClip, which the subclasses write
// into their materials as "_MinX", "_MinY", "_MaxX", "_MaxY".
//
// Without a container it applies the unbounded rectangle (kNoClip). It holds
// at most one watcher; a watcher that died counts as none. Main thread only.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

namespace KilnEngine {
class Material;
class SceneObject;
} // namespace KilnEngine

namespace LuaFramework {

class ViewRectClipWatcher;

class AdditiveClipBase : public KilnEngine::MonoBehaviour {
public:
    // The shader property ids, looked up once for the process.
    static const int MINX_ID;
    static const int MINY_ID;
    static const int MAXX_ID;
    static const int MAXY_ID;
    // What a component without a container clips to: nothing.
    static constexpr float kNoClip = 100000.0f;

    // Whether a rectangular clip mask's padding may shrink the rectangle.
    bool enableRectMaskPadding = true;

    bool PreferScrollRect() const noexcept { return m_preferScrollRect; }
    void set_PreferScrollRect(bool value) noexcept { m_preferScrollRect = value; }

    // Finds the container again and re-attaches.
    void ResetClipRect();
    // Listens to the watcher of `container` (added when missing), bypassing
    // the search. A missing or destroyed container is the search's
    // no-container case.
    void SetTargetClipRect(const KilnEngine::Ref<KilnEngine::SceneObject>& container);
    virtual void SetClip(float x1, float y1, float x2, float y2) = 0;

    // The watcher listened to, or none.
    KilnEngine::Ref<ViewRectClipWatcher> watcher() const { return m_watcher; }

    void OnEnable() override;
    void OnTransformParentChanged() override;
    void OnDestroy() override;

protected:
    AdditiveClipBase() = default;
    // A copy keeps the switches and listens to nothing until it is enabled.
    AdditiveClipBase(const AdditiveClipBase& other)
        : MonoBehaviour(other), enableRectMaskPadding(other.enableRectMaskPadding),
          m_preferScrollRect(other.m_preferScrollRect) {}

    // The four floats in the order the shaders' content expects them set.
    static void WriteClip(KilnEngine::Material& material, float x1, float y1, float x2, float y2);

private:
    // The scroll view's or mask's component that bounds this one, or none.
    KilnEngine::Ref<KilnEngine::Behaviour> FindContainer() const;
    void LeaveWatcher();
    void Unclipped();
    void Listen(const KilnEngine::Ref<ViewRectClipWatcher>& watcher);

    KilnEngine::Ref<ViewRectClipWatcher> m_watcher;
    bool m_preferScrollRect = true;
};

} // namespace LuaFramework
