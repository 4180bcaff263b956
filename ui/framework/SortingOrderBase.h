#pragma once
// SortingOrderBase: keeps something's sorting order relative to its canvas.
// With EnableAutoRefresh (set in content) it refreshes from the root canvas
// when it starts and when its parent changes. GetRootCanvas: the nearest
// canvas from the parent up (from the object itself without a parent); with
// FindParentCanvas, or when that canvas is a root, it is the answer, else its
// root canvas. Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <cstdint>

namespace LuaFramework {

class SortingOrderBase : public KilnEngine::EventSystems::UIBehaviour {
public:
    bool EnableAutoRefresh = false;
    bool FindParentCanvas = false;

    // Initialises and answers the own order.
    int32_t GetOriginOrder();
    void ResetBaseOrder(int32_t newBaseOrder) { m_ThisOrder = newBaseOrder; }
    void ForceRefresh(int32_t baseOrder);
    KilnEngine::Ref<KilnEngine::Canvas> GetRootCanvas() const;

    virtual void Initialize() = 0;
    virtual void Refresh(int32_t baseOrder) = 0;

    void Start() override;
    void OnTransformParentChanged() override;

protected:
    SortingOrderBase() = default;
    SortingOrderBase(const SortingOrderBase& other) = default;
    void AutoRefreshLayer();

    bool m_Initialized = false;
    int32_t m_ThisOrder = 0;
};

// Keeps its canvas at the root canvas's order plus the canvas's own first
// order. Without a canvas it does nothing.
class CanvasSortingOrderForNewbie : public SortingOrderBase {
public:
    static constexpr const char* TypeName = "LuaFramework.CanvasSortingOrderForNewbie";
    CanvasSortingOrderForNewbie() = default;
    CanvasSortingOrderForNewbie(const CanvasSortingOrderForNewbie& other) = default;

    void Initialize() override;
    void Refresh(int32_t baseOrder) override;

private:
    KilnEngine::Ref<KilnEngine::Canvas> m_ThisCanvas;
};

} // namespace LuaFramework
