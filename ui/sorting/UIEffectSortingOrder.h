#pragma once
// GameKits.UIEffectSortingOrder: keeps the sorting order of every renderer
// under it at its nearest UICanvas's order plus OrderOffset (plus each
// renderer's own order within the group, its region order, when
// KeepRegionOrder), and follows that canvas's OnSortingOrderChanged. The
// renderers are collected once; later ones join through AppendGameObject.

#include "ui/sorting/UICanvas.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/render/Renderer.h"

#include <unordered_map>
#include <vector>

namespace GameKits {

class UIEffectSortingOrder : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "GameKits.UIEffectSortingOrder";

    void RefreshRenderers();
    void UpdateSortingOrder();
    void AppendGameObject(const KilnEngine::Ref<KilnEngine::SceneObject>& obj);
    void RemoveGameObject(const KilnEngine::Ref<KilnEngine::SceneObject>& obj);

    int OrderOffset() const noexcept { return mOrderOffset; }
    void set_OrderOffset(int value);
    bool KeepRegionOrder() const noexcept { return mKeepRegionOrder; }
    void set_KeepRegionOrder(bool value);
    bool isInit() const noexcept { return m_isInit; }
    KilnEngine::Ref<UICanvas> parentCanvas() const { return mParentCanvas; }

    void Awake() override;
    void OnTransformParentChanged() override;
    void OnDestroy() override;

    int _addedSortingOrder = 0;
    int mOrderOffset = 0;
    bool mKeepRegionOrder = true;

    static void RegisterSerialization();

private:
    using RendererKey = KilnEngine::Ref<KilnEngine::Renderer>;

    void CheckParentCanvas();
    void OnCanvasOrderChanged(KilnEngine::Ref<UICanvas> canvas);
    System::Action<KilnEngine::Ref<UICanvas>> Handler();

    KilnEngine::Ref<UICanvas> mParentCanvas;
    std::vector<RendererKey> mRenderers;
    std::unordered_map<RendererKey, int, std::hash<RendererKey>, std::equal_to<RendererKey>> mRegionRenderQ;
    bool m_isInit = false;
};

} // namespace GameKits
