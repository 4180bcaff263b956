// GameKits: UICanvas (UpdateSortingOrder, OnSortingOrderChanged, RootCanvas,
// canvas, IsRoot, IsEnableUIEvents, SortOrderOffset, SortingOrder) and
// UIEffectSortingOrder (RefreshRenderers, AppendGameObject,
// RemoveGameObject, UpdateSortingOrder, _addedSortingOrder, OrderOffset,
// KeepRegionOrder, isInit).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/sorting/UICanvas.h"
#include "ui/sorting/UIEffectSortingOrder.h"

#include "kiln/engine/MonoBehaviour.h"

namespace LuaFramework::Bindings {

// Registers two sorting components in one module, entirely through pointers to C++ members. Values
// with a setter are written through it, so the component's own code runs on each assignment, while
// the two Field entries bind data members directly. The classes share the method name
// UpdateSortingOrder without a clash, since each is registered between its own BeginClass and
// EndClass.
void BindGameKits(LuaInterface::LuaState& state) {
    using GameKits::UICanvas;
    using GameKits::UIEffectSortingOrder;
    state.BeginModule("GameKits");

    state.BeginClass<UICanvas, KilnEngine::MonoBehaviour>("UICanvas");
    Method<"UpdateSortingOrder", &UICanvas::UpdateSortingOrder>(state);
    // Bound as a data member, unlike the class's other values, which go through accessor
    // functions.
    Field<"OnSortingOrderChanged", &UICanvas::OnSortingOrderChanged>(state);
    // This entry and the next name a getter alone; the four after them name a setter too.
    Property<"RootCanvas", &UICanvas::RootCanvas>(state);
    Property<"canvas", &UICanvas::canvas>(state);
    Property<"IsRoot", &UICanvas::IsRoot, &UICanvas::set_IsRoot>(state);
    Property<"IsEnableUIEvents", &UICanvas::IsEnableUIEvents, &UICanvas::set_IsEnableUIEvents>(state);
    Property<"SortOrderOffset", &UICanvas::SortOrderOffset, &UICanvas::set_SortOrderOffset>(state);
    Property<"SortingOrder", &UICanvas::SortingOrder, &UICanvas::set_SortingOrder>(state);
    state.EndClass();

    state.BeginClass<UIEffectSortingOrder, KilnEngine::MonoBehaviour>("UIEffectSortingOrder");
    Method<"RefreshRenderers", &UIEffectSortingOrder::RefreshRenderers>(state);
    Method<"AppendGameObject", &UIEffectSortingOrder::AppendGameObject>(state);
    Method<"RemoveGameObject", &UIEffectSortingOrder::RemoveGameObject>(state);
    Method<"UpdateSortingOrder", &UIEffectSortingOrder::UpdateSortingOrder>(state);
    // A data member under its own name, separate from OrderOffset below, which is written through
    // set_OrderOffset.
    Field<"_addedSortingOrder", &UIEffectSortingOrder::_addedSortingOrder>(state);
    Property<"OrderOffset", &UIEffectSortingOrder::OrderOffset, &UIEffectSortingOrder::set_OrderOffset>(state);
    Property<"KeepRegionOrder", &UIEffectSortingOrder::KeepRegionOrder, &UIEffectSortingOrder::set_KeepRegionOrder>(
        state);
    Property<"isInit", &UIEffectSortingOrder::isInit>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
