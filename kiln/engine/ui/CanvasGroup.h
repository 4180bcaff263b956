#pragma once
// CanvasGroup: settings shared by a UI subtree. alpha multiplies the
// opacity of every graphic under it; interactable false makes every
// selectable under it ignore input; blocksRaycasts false lets pointer events
// pass through it. Groups nest: their effects combine up the hierarchy until
// a group with ignoreParentGroups. Only enabled groups count.
//
// A change of a setting, and switching the group on or off, is heard by the
// UI behaviours under it (OnCanvasGroupChanged). As a raycast filter it
// lets rays through exactly when blocksRaycasts is off.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ui/ICanvasRaycastFilter.h"

namespace KilnEngine {

class SceneObject;

class CanvasGroup : public MonoBehaviour, public ICanvasRaycastFilter {
public:
    static constexpr const char* TypeName = "KilnEngine.CanvasGroup";

    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup& other) = default;

    float alpha() const noexcept { return m_Alpha; }
    // Clamped to 0..1; NaN is ignored.
    void set_alpha(float value);
    bool interactable() const noexcept { return m_Interactable; }
    void set_interactable(bool value);
    bool blocksRaycasts() const noexcept { return m_BlocksRaycasts; }
    void set_blocksRaycasts(bool value);
    bool ignoreParentGroups() const noexcept { return m_IgnoreParentGroups; }
    void set_ignoreParentGroups(bool value);

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;

    // Combined effect of the enabled groups on `object` and above it.
    static bool AllowsInteraction(const SceneObject* object);
    static float CombinedAlpha(const SceneObject* object);

private:
    void Changed();

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

} // namespace KilnEngine
