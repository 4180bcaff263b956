#pragma once
// LayoutElement: sizes set by hand for the layout of its object, overriding
// what the object's graphics report (priority 1 over their 0). -1 leaves a
// value to the others; ignoreLayout keeps the object out of its parent
// group. A change asks for a layout rebuild.

#include "kiln/engine/ui/UIBehaviour.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"

namespace KilnEngine::UI {

class LayoutElement : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.LayoutElement";

    LayoutElement() = default;
    LayoutElement(const LayoutElement& other) = default;

    bool ignoreLayout() const override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value);
    float minWidth() const override { return m_MinWidth; }
    void set_minWidth(float value);
    float minHeight() const override { return m_MinHeight; }
    void set_minHeight(float value);
    float preferredWidth() const override { return m_PreferredWidth; }
    void set_preferredWidth(float value);
    float preferredHeight() const override { return m_PreferredHeight; }
    void set_preferredHeight(float value);
    float flexibleWidth() const override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value);
    float flexibleHeight() const override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value);
    int layoutPriority() const override { return m_LayoutPriority; }
    void set_layoutPriority(int value);

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnBeforeTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

private:
    void SetDirty();
    template <class T>
    void Change(T& field, T value);

    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;
    int m_LayoutPriority = 1;
};

} // namespace KilnEngine::UI
