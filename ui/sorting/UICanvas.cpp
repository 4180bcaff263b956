/*
 * Keeps the sorting orders of a tree of canvases in step. Start, a parent change and the order
 * setters all lead to UpdateSortingOrder. There a root writes its own order and calls the same
 * method on the nodes below it, while any other node finds the node it follows, caches it and
 * derives its order from that. Listeners are told last, once the nodes below have been updated.
 * Pointer events are switched separately, through UpdateRaycasterEnable.
 */
#include "ui/sorting/UICanvas.h"

#include "startup/lua/LuaUtil.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/render/LayerMask.h"

#include <deque>

using namespace KilnEngine;

namespace GameKits {

namespace {
constexpr size_t kScratchCapacity = 5;

// One scratch list per nesting level: a node's update walks its own list
// while the nodes it reaches fill theirs one level deeper.
// A deque: a deeper level joining keeps the shallower lists in place.
struct SubtreeScratch {
    std::deque<std::vector<Ref<UICanvas>>> levels;
    size_t depth = 0;
};
SubtreeScratch& Scratch() {
    static auto* s_Scratch = new SubtreeScratch();
    return *s_Scratch;
}

// Claims the list at the current depth for its lifetime and gives it back empty. Levels have to
// end in the reverse order of their creation, which the block scope in UpdateSortingOrder ensures.
class ScratchLevel {
public:
    ScratchLevel() : m_Scratch(Scratch()) {
        if (m_Scratch.levels.size() <= m_Scratch.depth) {
            m_Scratch.levels.emplace_back();
            m_Scratch.levels.back().reserve(kScratchCapacity);
        }
        // The first level takes list 0 and leaves depth at 1, so a nested root reached during that
        // walk takes list 1.
        m_List = &m_Scratch.levels[m_Scratch.depth++];
    }
    ~ScratchLevel() {
        m_List->clear();
        --m_Scratch.depth;
    }
    // A copy would lower the shared depth a second time when destroyed.
    ScratchLevel(const ScratchLevel&) = delete;
    ScratchLevel& operator=(const ScratchLevel&) = delete;
    std::vector<Ref<UICanvas>>& list() { return *m_List; }

private:
    SubtreeScratch& m_Scratch;
    std::vector<Ref<UICanvas>>* m_List;
};
} // namespace

Ref<Canvas> UICanvas::canvas() {
    if (mCanvas) return mCanvas;
    mCanvas = GetComponent<Canvas>();
    if (!mCanvas) {
        mCanvas = Owner()->AddComponent<Canvas>();
        mCanvas->set_additionalShaderChannels(AdditionalCanvasShaderChannels::All);
    }
    return mCanvas;
}

void UICanvas::Start() {
    // Has to come first: UpdateSortingOrder returns without effect when the object has no canvas.
    canvas();
    UpdateRaycasterEnable();
    UpdateSortingOrder(0);
}

void UICanvas::OnTransformParentChanged() {
    // The cached node may no longer be an ancestor, and UpdateSortingOrder searches again only
    // when this is null.
    mRootCanvas = nullptr;
    UpdateSortingOrder(0);
}

void UICanvas::OnDestroy() {
    LuaFramework::LuaUtil::Dispose(OnSortingOrderChanged);
    OnSortingOrderChanged = nullptr;
}

void UICanvas::UpdateSortingOrder(int baseOrder) {
    // Unlike canvas(), this adds nothing, so an update that arrives before Start leaves an object
    // without a canvas alone.
    const Ref<Canvas> own = mCanvas ? mCanvas : GetComponent<Canvas>();
    if (!own) return;
    mCanvas = own;
    own->set_overrideSorting(true);
    // Read from the canvas because set_SortingOrder has already overwritten mSortOrder by now.
    const int old = own->sortingOrder();
    if (mIsRoot) {
        // baseOrder goes to the canvas but not into mSortOrder, so nodes below do not add it
        // twice. With order 100, base 10 and a child offset of 5, the canvases get 110 and 115.
        own->set_sortingOrder(mSortOrder + baseOrder);
        ScratchLevel level;
        GetComponentsInChildren<UICanvas>(true, level.list());
        for (const Ref<UICanvas>& node : level.list())
            if (node && node.TryGet() != this) node->UpdateSortingOrder(baseOrder);
    } else {
        if (!mRootCanvas) TryGetRootCanvas();
        // With no node to follow, the stored order and the canvas's order stay as they were.
        if (!mRootCanvas) return;
        mSortOrder = mRootCanvas->mSortOrder + mSortOrderOffset;
        own->set_sortingOrder(mSortOrder + baseOrder);
    }
    if (old != mSortOrder && OnSortingOrderChanged) OnSortingOrderChanged(Ref<UICanvas>(this));
}

// Walks up until a node is found. In Parent mode the first node above is taken, root or not. In
// Root mode a non-root node that has already resolved its own node passes that on and ends the
// walk early; one that has not is skipped.
void UICanvas::TryGetRootCanvas() {
    for (Ref<Transform> at = transform()->parent(); at && !mRootCanvas; at = at->parent()) {
        const Ref<UICanvas> node = at->GetComponent<UICanvas>();
        if (!node) continue;
        if (mRelativeMode == RelativeMode::Parent || node->mIsRoot) mRootCanvas = node;
        else if (node->mRootCanvas) mRootCanvas = node->mRootCanvas;
    }
}

void UICanvas::UpdateRaycasterEnable() {
    if (mIsEnableUIEvents) {
        // The mask is handled only when the raycaster is first obtained below; later switches
        // change just the enabled flag.
        if (mGRaycaster) {
            mGRaycaster->set_enabled(true);
            return;
        }
        mGRaycaster = GetComponent<UIGraphicRaycaster>();
        if (!mGRaycaster) mGRaycaster = Owner()->AddComponent<UIGraphicRaycaster>();
        const int layer = LayerMask::NameToLayer(UILayerName);
        if (layer < 0) {
            // A shift by -1 would be no mask at all: keep the one it has.
            Debug::LogError("UICanvas.UpdateRaycasterEnable> no layer named \"UI\"; the raycaster keeps its blocking mask");
            return;
        }
        // Turns the layer index into a one-bit mask: index 5 gives 32.
        mGRaycaster->SetMaskLayer(1 << (layer % 32));
    } else if (mGRaycaster) {
        mGRaycaster->set_enabled(false);
    }
}

void UICanvas::set_IsEnableUIEvents(bool value) {
    mIsEnableUIEvents = value;
    UpdateRaycasterEnable();
}

void UICanvas::set_SortOrderOffset(int value) {
    if (mIsRoot) return;
    mSortOrderOffset = value;
    UpdateSortingOrder(0);
}

void UICanvas::set_SortingOrder(int value) {
    if (!mIsRoot) return;
    mSortOrder = value;
    UpdateSortingOrder(0);
}

void UICanvas::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<UICanvas>(TypeName, S::Field("mIsRoot", &UICanvas::mIsRoot),
                          S::Field("mIsEnableUIEvents", &UICanvas::mIsEnableUIEvents),
                          S::Field("mRelativeMode", &UICanvas::mRelativeMode),
                          S::Field("mSortOrderOffset", &UICanvas::mSortOrderOffset),
                          S::Field("mSortOrder", &UICanvas::mSortOrder));
}

} // namespace GameKits
