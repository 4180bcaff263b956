// The scroll components as scripts see them: UC.ScrollTabRedPointNotify
// (AddTabRedPoint, UpdateRedTips, leftOrTopRedTips, rightOrBottomRedTips)
// and the variable-size lists UC.ScrollRect_.ScrollView (its caller
// functions, updates, ScrollTo, template values, flagScrollDirection) and
// UC.ScrollRect_.ScrollViewEx (pageSize) at start; the preload entries UC.ScrollRectDrag.UIScrollRectDrag
// (InitScrollRect, SetScrollRectByGridNum, SetMultiTouchEnabled) and
// UC.ScrollRectDrag.FlipPageCircularScrollView (CalculaScrollRectListNum,
// ScrollPageByIndex, NeedDragDistance, onFlipPageCallBack). The strip's
// three drag callbacks carry the event system's pointer record and wait for
// that record's own registration.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/scrollrectdrag/FlipPageCircularScrollView.h"
#include "ui/scrollrectdrag/UIScrollRectDrag.h"
#include "ui/scrollview/ScrollTabRedPointNotify.h"
#include "ui/scrollview/ScrollView.h"
#include "ui/scrollview/ScrollViewEx.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include "luart/LuaState.h"

namespace LuaFramework::Bindings {

namespace {

using UC::ScrollRectDrag::FlipPageCircularScrollView;
using UC::ScrollRectDrag::UIScrollRectDrag;

// Builds one loader per member function. Members is a template argument rather than a runtime one,
// so each instantiation keeps the plain int(lua_State*) signature that LuaGuard takes. The loader
// opens both modules itself, because it is handed over as a preload entry and cannot count on the
// scopes that BindUCScroll had open.
template <void (*Members)(LuaInterface::LuaState&)>
int OpenScrollRectDrag(lua_State* L) {
    // A Lua C function receives only the raw lua_State, so the wrapper that does the registering
    // is looked up from it.
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    state.BeginModule("UC");
    state.BeginModule("ScrollRectDrag");
    Members(state);
    state.EndModule();
    state.EndModule();
    // Nothing is returned on the Lua stack; the loader's result is the class it registers.
    return 0;
}

// Expects UC.ScrollRectDrag to be open already, which OpenScrollRectDrag arranges, and leaves it
// open for that loader to close.
void StripMembers(LuaInterface::LuaState& state) {
    state.BeginClass<UIScrollRectDrag, KilnEngine::UI::ScrollRect>("UIScrollRectDrag");
    Method<"InitScrollRect", &UIScrollRectDrag::InitScrollRect>(state);
    Method<"SetScrollRectByGridNum", &UIScrollRectDrag::SetScrollRectByGridNum>(state);
    Method<"SetMultiTouchEnabled", &UIScrollRectDrag::SetMultiTouchEnabled>(state);
    Field<"onBeginDrag", &UIScrollRectDrag::onBeginDrag>(state);
    Field<"onDrag", &UIScrollRectDrag::onDrag>(state);
    Field<"onEndDrag", &UIScrollRectDrag::onEndDrag>(state);
    state.EndClass();
}

// Follows the same contract as StripMembers: it opens and closes only its own class, so the module
// calls in the loader stay paired.
void PagesMembers(LuaInterface::LuaState& state) {
    state.BeginClass<FlipPageCircularScrollView, KilnEngine::UI::ScrollRect>("FlipPageCircularScrollView");
    Method<"CalculaScrollRectListNum", &FlipPageCircularScrollView::CalculaScrollRectListNum>(state);
    Method<"ScrollPageByIndex", &FlipPageCircularScrollView::ScrollPageByIndex>(state);
    // Bound through a getter and a setter, so an assignment from a script runs
    // set_NeedDragDistance instead of writing a member directly.
    Property<"NeedDragDistance", &FlipPageCircularScrollView::NeedDragDistance,
             &FlipPageCircularScrollView::set_NeedDragDistance>(state);
    Field<"onFlipPageCallBack", &FlipPageCircularScrollView::onFlipPageCallBack>(state);
    state.EndClass();
}

// Inside the module UC. ScrollView comes first: it is ScrollViewEx's base.
void BindScrollViews(LuaInterface::LuaState& state) {
    using UC::ScrollRect_::ScrollView;
    using UC::ScrollRect_::ScrollViewEx;
    state.BeginModule("ScrollRect_");
    state.BeginClass<ScrollView, KilnEngine::UI::ScrollRect>("ScrollView");
    Method<"SetUpdateFunc", &ScrollView::SetUpdateFunc>(state);
    Method<"SetItemSizeFunc", &ScrollView::SetItemSizeFunc>(state);
    Method<"SetItemCountFunc", &ScrollView::SetItemCountFunc>(state);
    Method<"SetItemGetAndRecycleFunc", &ScrollView::SetItemGetAndRecycleFunc>(state);
    Method<"UpdateData", &ScrollView::UpdateData>(state);
    Method<"UpdateDataIncrementally", &ScrollView::UpdateDataIncrementally>(state);
    Method<"ScrollTo", &ScrollView::ScrollTo>(state);
    // From here on members are bound directly. A script that assigns updateFunc or itemSizeFunc
    // writes the member itself and does not pass through the Set methods above.
    Field<"defaultItemSize", &ScrollView::defaultItemSize>(state);
    Field<"itemTemplate", &ScrollView::itemTemplate>(state);
    Field<"poolSize", &ScrollView::poolSize>(state);
    Field<"updateFunc", &ScrollView::updateFunc>(state);
    Field<"itemSizeFunc", &ScrollView::itemSizeFunc>(state);
    Field<"itemCountFunc", &ScrollView::itemCountFunc>(state);
    Field<"itemGetFunc", &ScrollView::itemGetFunc>(state);
    Field<"itemRecycleFunc", &ScrollView::itemRecycleFunc>(state);
    // Handed over as a value and not as a pointer to member, so it belongs to the class and needs
    // no ScrollView object.
    state.RegConstant("flagScrollDirection", ScrollView::flagScrollDirection);
    state.EndClass();
    // Naming ScrollView as the base links the two classes, so just the extra property is listed
    // here and the list functions are not bound a second time.
    state.BeginClass<ScrollViewEx, ScrollView>("ScrollViewEx");
    // Only a getter is given, so this binding offers scripts no way to set the page size.
    Property<"pageSize", &ScrollViewEx::pageSize>(state);
    state.EndClass();
    state.EndModule();
}

} // namespace

// Registers in two ways: the red point class and the scroll views right away, the two
// ScrollRectDrag classes as preload entries whose loaders do the work when run.
void BindUCScroll(LuaInterface::LuaState& state) {
    using UC::ScrollTabRedPointNotify;
    state.BeginModule("UC");
    state.BeginClass<ScrollTabRedPointNotify, KilnEngine::MonoBehaviour>("ScrollTabRedPointNotify");
    Method<"AddTabRedPoint", &ScrollTabRedPointNotify::AddTabRedPoint>(state);
    Method<"UpdateRedTips", &ScrollTabRedPointNotify::UpdateRedTips>(state);
    Field<"leftOrTopRedTips", &ScrollTabRedPointNotify::leftOrTopRedTips>(state);
    Field<"rightOrBottomRedTips", &ScrollTabRedPointNotify::rightOrBottomRedTips>(state);
    state.EndClass();
    // Has to run before UC is closed, since it opens ScrollRect_ relative to the current module.
    BindScrollViews(state);
    state.EndModule();
    // UC is closed by now, so the entry carries the full dotted name. It must agree with what the
    // loader opens: UC, then ScrollRectDrag, then the class name UIScrollRectDrag given in
    // StripMembers. Changing one of these means changing the others.
    state.AddPreLoad<UIScrollRectDrag>("UC.ScrollRectDrag.UIScrollRectDrag",
                                       LuaInterface::LuaGuard<&OpenScrollRectDrag<&StripMembers>>);
    state.AddPreLoad<FlipPageCircularScrollView>("UC.ScrollRectDrag.FlipPageCircularScrollView",
                                                 LuaInterface::LuaGuard<&OpenScrollRectDrag<&PagesMembers>>);
}

} // namespace LuaFramework::Bindings
