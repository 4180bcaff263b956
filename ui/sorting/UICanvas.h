#pragma once
// GameKits.UICanvas: a node of the canvas sorting-order tree. A root node
// carries an absolute order; any other node the order of the node it follows
// (the nearest root above it, or its direct parent node in Parent mode) plus
// its offset. Changing a root's order pushes the change down to every node
// under it (nested roots included), and each node whose order changed raises
// OnSortingOrderChanged(itself). The node also switches its canvas's pointer
// events through its own UIGraphicRaycaster, masked to the "UI" layer.

#include "ui/sorting/UIGraphicRaycaster.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/Canvas.h"

#include <vector>

namespace GameKits {

class UICanvas : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "GameKits.UICanvas";
    static constexpr const char* UILayerName = "UI";

    enum class RelativeMode { Root = 0, Parent = 1 };

    void UpdateSortingOrder(int baseOrder);

    KilnEngine::Ref<UICanvas> RootCanvas() const { return mRootCanvas; }
    bool IsRoot() const noexcept { return mIsRoot; }
    void set_IsRoot(bool value) noexcept { mIsRoot = value; }
    bool IsEnableUIEvents() const noexcept { return mIsEnableUIEvents; }
    void set_IsEnableUIEvents(bool value);
    int SortOrderOffset() const noexcept { return mSortOrderOffset; }
    // Ignored on a root node.
    void set_SortOrderOffset(int value);
    int SortingOrder() const noexcept { return mSortOrder; }
    // Ignored on a non-root node.
    void set_SortingOrder(int value);
    // The canvas on its object, added (with every extra shader channel) when missing.
    KilnEngine::Ref<KilnEngine::Canvas> canvas();

    void Start() override;
    void OnTransformParentChanged() override;
    void OnDestroy() override;

    System::Action<KilnEngine::Ref<UICanvas>> OnSortingOrderChanged;

    bool mIsRoot = true;
    bool mIsEnableUIEvents = true;
    RelativeMode mRelativeMode = RelativeMode::Root;
    int mSortOrderOffset = 0;
    int mSortOrder = 0;

    static void RegisterSerialization();

private:
    void TryGetRootCanvas();
    void UpdateRaycasterEnable();

    KilnEngine::Ref<UICanvas> mRootCanvas;
    KilnEngine::Ref<UIGraphicRaycaster> mGRaycaster;
    KilnEngine::Ref<KilnEngine::Canvas> mCanvas;
};

} // namespace GameKits
