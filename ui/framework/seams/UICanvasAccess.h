#pragma once
// What GroupSortingOrder needs of the UI canvas sorting-order node
// (GameKits.UICanvas): the nearest node on an object or above it, the
// node's current sorting order, and its change notification. Without one
// installed (tests install fakes) it is the access over GameKits.UICanvas.
// Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Component.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <memory>

namespace LuaFramework::Seams {

class IUICanvasAccess {
public:
    using ChangedHandler = System::Action<KilnEngine::Ref<KilnEngine::Component>>;
    virtual ~IUICanvasAccess() = default;
    // The nearest node on the object or above it, or none.
    virtual KilnEngine::Ref<KilnEngine::Component> FindInParents(const KilnEngine::Component& from) const = 0;
    // The node's mSortOrder.
    virtual int32_t SortOrderOf(const KilnEngine::Component& node) const = 0;
    virtual void Subscribe(const KilnEngine::Component& node, const ChangedHandler& handler) = 0;
    virtual void Unsubscribe(const KilnEngine::Component& node, const ChangedHandler& handler) = 0;
};

class UICanvasAccess {
public:
    static IUICanvasAccess* Get() noexcept { return s_Access ? s_Access.get() : &Default(); }
    static void Set(std::shared_ptr<IUICanvasAccess> access) { s_Access = std::move(access); }
    static void Reset() { s_Access.reset(); }

private:
    static IUICanvasAccess& Default();
    static inline std::shared_ptr<IUICanvasAccess> s_Access;
};

} // namespace LuaFramework::Seams
