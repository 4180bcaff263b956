// UC as scripts see it, one nested module after another:
// - UC.MultiLang: LText (LangKey, OnLangRefreshLua, RefreshLanguage,
//   ApplyStats, text) and LRawImage (LangKey, OnLangRefreshLua, LoadTimes,
//   RefreshLanguage, TextureReady, ApplyStats);
// - UC.UI_: UIOutline (with UIOutline.Quality) and UIShadow, each with its
//   ModifyMesh over a KilnEngine.UI.VertexHelper; UITextBestSize (its mesh
//   hook stays unexported);
// - UC.Gradient: HorizontalGradient and VerticalGradient, setters only;
// - UC.Image_: SliceImageProgressBar;
// - UC.Com: ColorSettings (colorIns and every colour), QualityText, WaterMarkBG.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/com/ColorSettings.h"
#include "ui/com/QualityText.h"
#include "ui/com/WaterMarkBG.h"
#include "ui/effects/UIOutline.h"
#include "ui/effects/UIShadow.h"
#include "ui/gradient/HorizontalGradient.h"
#include "ui/gradient/VerticalGradient.h"
#include "ui/image/SliceImageProgressBar.h"
#include "ui/multilang/LRawImage.h"
#include "ui/multilang/LText.h"
#include "ui/text/UITextBestSize.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ui/VertexHelper.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <string_view>

namespace LuaFramework::Bindings {

namespace {


// Pointer to a member function of T that takes four floats. SetColor and its relatives are
// overloaded, so their bare address is ambiguous as a template argument; a static_cast to this
// type picks the overload.
template <class T>
using Floats = void (T::*)(float, float, float, float);
// The counterpart of Floats for the overload that takes one piece of text.
template <class T>
using Text = void (T::*)(std::string_view);

// RefreshLanguage([isCallByOnValidate]): the flag changes nothing.
int RefreshImage(lua_State* L) {
    const KilnEngine::Ref<UC::MultiLang::LRawImage> image =
        LuaInterface::LuaCheck<KilnEngine::Ref<UC::MultiLang::LRawImage>>(L, 1);
    if (!image) throw System::NullReferenceException("UC.MultiLang.LRawImage: no object (nil or destroyed)");
    // lua_toboolean gives 0 for a missing argument as for nil, so image:RefreshLanguage() passes
    // false. In Lua, 0 and the empty string count as true.
    image->RefreshLanguage(lua_toboolean(L, 2) != 0);
    return 0;
}

// The Lua callback properties hold functions as such (nil clears them).
std::shared_ptr<LuaInterface::LuaFunction> FunctionArg(lua_State* L, int idx) {
    return detail::Reader<std::shared_ptr<LuaInterface::LuaFunction>>::Read(L, idx);
}

// Works on the same shared_ptr type that FunctionArg reads, so what a setter below stores can be
// handed back by its getter.
void PushFunction(lua_State* L, const std::shared_ptr<LuaInterface::LuaFunction>& function) {
    detail::PushValue(L, function);
}

// Reads argument 1 as the object for the four accessors below and throws on an empty Ref, so they
// can use the result with -> at once. The message names the property and not a class because LText
// and LRawImage share this code.
template <class T>
KilnEngine::Ref<T> Target(lua_State* L) {
    const KilnEngine::Ref<T> target = LuaInterface::LuaCheck<KilnEngine::Ref<T>>(L, 1);
    if (!target) throw System::NullReferenceException("OnLangRefreshLua: no object (nil or destroyed)");
    return target;
}

int GetTextRefresh(lua_State* L) {
    // LText keeps the function in a data member, while LRawImage goes through a getter and a
    // setter. That is why the two classes have separate accessor pairs and not one template.
    PushFunction(L, Target<UC::MultiLang::LText>(L)->OnLangRefreshLua);
    return 1;
}
int SetTextRefresh(lua_State* L) {
    // In an assignment the right side is evaluated first, so the function argument is read before
    // Target checks the object.
    Target<UC::MultiLang::LText>(L)->OnLangRefreshLua = FunctionArg(L, 2);
    return 0;
}
int GetImageRefresh(lua_State* L) {
    PushFunction(L, Target<UC::MultiLang::LRawImage>(L)->OnLangRefreshLua());
    return 1;
}
int SetImageRefresh(lua_State* L) {
    // In a call the object expression is evaluated before the arguments, so here Target checks the
    // object before the function argument is read.
    Target<UC::MultiLang::LRawImage>(L)->set_OnLangRefreshLua(FunctionArg(L, 2));
    return 0;
}

} // namespace

// Like the other four binders here, this one opens UC itself and closes it again, so it leaves no
// module open for whichever binder comes next.
void BindUCMultiLang(LuaInterface::LuaState& state) {
    using UC::MultiLang::LRawImage;
    using UC::MultiLang::LText;
    state.BeginModule("UC");
    state.BeginModule("MultiLang");

    state.BeginClass<LText, KilnEngine::MonoBehaviour>("LText");
    // The accessors belong to KilnEngine::UI::Text, but the base named for Lua is MonoBehaviour.
    // The property therefore has to be registered on LText itself; it would not arrive by
    // inheritance from a Text class.
    Property<"text", &KilnEngine::UI::Text::text, &KilnEngine::UI::Text::set_text>(state);
    Property<"LangKey", &LText::LangKey, &LText::set_LangKey>(state);
    // Goes through raw Lua functions, since the property holds a Lua function and not a converted
    // delegate. LRawImage below does the same.
    state.RegVar("OnLangRefreshLua", LuaInterface::LuaMember<&GetTextRefresh>, LuaInterface::LuaMember<&SetTextRefresh>);
    Method<"RefreshLanguage", &LText::RefreshLanguage>(state);
    Method<"ApplyStats", &LText::ApplyStats>(state);
    state.EndClass();

    state.BeginClass<LRawImage, KilnEngine::MonoBehaviour>("LRawImage");
    Property<"LangKey", &LRawImage::LangKey, &LRawImage::set_LangKey>(state);
    state.RegVar("OnLangRefreshLua", LuaInterface::LuaMember<&GetImageRefresh>, LuaInterface::LuaMember<&SetImageRefresh>);
    Field<"LoadTimes", &LRawImage::LoadTimes>(state);
    // Custom hands over the raw Lua stack, which lets RefreshImage accept a call without the flag.
    Custom<"RefreshLanguage", &RefreshImage>(state);
    Method<"TextureReady", &LRawImage::TextureReady>(state);
    Method<"ApplyStats", &LRawImage::ApplyStats>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

namespace {

// effect:ModifyMesh(helper): the helper a script made (KilnEngine.UI.VertexHelper).
template <class Effect>
int ModifyMeshBody(lua_State* L) {
    // The count includes the object: effect:ModifyMesh(helper) arrives as two arguments.
    LuaInterface::LuaCheckArgCount(L, 2);
    Effect& self = detail::Self<Effect>(L);
    // Yields a pointer to the script's helper. A null pointer has to be dealt with before the
    // dereference below.
    auto* helper = LuaInterface::LuaCheckObject<KilnEngine::UI::VertexHelper>(L, 2);
    if (!helper) detail::ThrowNoObject(L, typeid(KilnEngine::UI::VertexHelper));
    self.ModifyMesh(*helper);
    return 0;
}

} // namespace

void BindUCUI(LuaInterface::LuaState& state) {
    using UC::UI_::UIOutline;
    using UC::UI_::UIShadow;
    using UC::UI_::UITextBestSize;
    state.BeginModule("UC");
    state.BeginModule("UI_");

    state.BeginClass<UIOutline, KilnEngine::MonoBehaviour>("UIOutline");
    Property<"OutlineColor", &UIOutline::OutlineColor, &UIOutline::set_OutlineColor>(state);
    Property<"OutlineWidth", &UIOutline::OutlineWidth, &UIOutline::set_OutlineWidth>(state);
    Property<"ForEmojiOnly", &UIOutline::ForEmojiOnly, &UIOutline::set_ForEmojiOnly>(state);
    Property<"quality", &UIOutline::quality, &UIOutline::set_quality>(state);
    Static<"EnablePosOffsetCode", &UIOutline::EnablePosOffsetCode>(state);
    // One Lua name covers two C++ overloads, one with four floats and one with a single text. The
    // casts are needed to name the overloads apart.
    Overloaded<"SetColor", "UC.UI_.UIOutline.SetColor", MethodForm<static_cast<Floats<UIOutline>>(&UIOutline::SetColor)>,
               MethodForm<static_cast<Text<UIOutline>>(&UIOutline::SetColor)>>(state);
    // Has a name of its own and so takes no part in the choice between the two SetColor forms.
    Method<"SetColor32", &UIOutline::SetColor32>(state);
    Custom<"ModifyMesh", &ModifyMeshBody<UIOutline>>(state);
    state.EndClass();
    // The class is closed first, then reopened as a scope, so that the enum lands inside it as
    // UC.UI_.UIOutline.Quality. The EndModule after the enum closes this scope.
    BeginNested(state, "UIOutline");
    // The strings are what scripts write, and they match the C++ enumerators letter for letter,
    // including Hight. Changing one would break the scripts that use it.
    Enum<UIOutline::Quality>(state, "Quality",
                             {{"Low", UIOutline::Quality::Low},
                              {"Middle", UIOutline::Quality::Middle},
                              {"Hight", UIOutline::Quality::Hight}});
    state.EndModule();

    state.BeginClass<UIShadow, KilnEngine::MonoBehaviour>("UIShadow");
    // ShadowColor and ShadowPos are bound as fields, so a write goes to the member itself; the
    // outline's colour and width above are written through setters.
    Field<"ShadowColor", &UIShadow::ShadowColor>(state);
    Field<"ShadowPos", &UIShadow::ShadowPos>(state);
    Overloaded<"SetColor", "UC.UI_.UIShadow.SetColor", MethodForm<static_cast<Floats<UIShadow>>(&UIShadow::SetColor)>,
               MethodForm<static_cast<Text<UIShadow>>(&UIShadow::SetColor)>>(state);
    Custom<"ModifyMesh", &ModifyMeshBody<UIShadow>>(state);
    state.EndClass();

    state.BeginClass<UITextBestSize, KilnEngine::MonoBehaviour>("UITextBestSize");
    Property<"MaxFontSize", &UITextBestSize::MaxFontSize, &UITextBestSize::set_MaxFontSize>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

void BindUCGradient(LuaInterface::LuaState& state) {
    using UC::Gradient::HorizontalGradient;
    using UC::Gradient::VerticalGradient;
    state.BeginModule("UC");
    state.BeginModule("Gradient");

    state.BeginClass<HorizontalGradient, KilnEngine::MonoBehaviour>("HorizontalGradient");
    // Both ends of the gradient are exposed alike: an overloaded name for floats or text, and a
    // separate name ending in 32. No getter is registered, so a script cannot read a colour back
    // through this class.
    Overloaded<"SetLeftColor", "UC.Gradient.HorizontalGradient.SetLeftColor",
               MethodForm<static_cast<Floats<HorizontalGradient>>(&HorizontalGradient::SetLeftColor)>,
               MethodForm<static_cast<Text<HorizontalGradient>>(&HorizontalGradient::SetLeftColor)>>(state);
    Method<"SetLeftColor32", &HorizontalGradient::SetLeftColor32>(state);
    Overloaded<"SetRightColor", "UC.Gradient.HorizontalGradient.SetRightColor",
               MethodForm<static_cast<Floats<HorizontalGradient>>(&HorizontalGradient::SetRightColor)>,
               MethodForm<static_cast<Text<HorizontalGradient>>(&HorizontalGradient::SetRightColor)>>(state);
    Method<"SetRightColor32", &HorizontalGradient::SetRightColor32>(state);
    state.EndClass();

    state.BeginClass<VerticalGradient, KilnEngine::MonoBehaviour>("VerticalGradient");
    // The same scheme as HorizontalGradient, with top and bottom in place of left and right.
    Overloaded<"SetTopColor", "UC.Gradient.VerticalGradient.SetTopColor",
               MethodForm<static_cast<Floats<VerticalGradient>>(&VerticalGradient::SetTopColor)>,
               MethodForm<static_cast<Text<VerticalGradient>>(&VerticalGradient::SetTopColor)>>(state);
    Method<"SetTopColor32", &VerticalGradient::SetTopColor32>(state);
    Overloaded<"SetBottomColor", "UC.Gradient.VerticalGradient.SetBottomColor",
               MethodForm<static_cast<Floats<VerticalGradient>>(&VerticalGradient::SetBottomColor)>,
               MethodForm<static_cast<Text<VerticalGradient>>(&VerticalGradient::SetBottomColor)>>(state);
    Method<"SetBottomColor32", &VerticalGradient::SetBottomColor32>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

void BindUCImage(LuaInterface::LuaState& state) {
    using UC::Image_::SliceImageProgressBar;
    state.BeginModule("UC");
    state.BeginModule("Image_");
    state.BeginClass<SliceImageProgressBar, KilnEngine::MonoBehaviour>("SliceImageProgressBar");
    // The three values are bound as fields, so assigning one from a script stores it without a
    // setter call.
    Field<"slopeXOffset", &SliceImageProgressBar::slopeXOffset>(state);
    Field<"fillAmountCullThreshold", &SliceImageProgressBar::fillAmountCullThreshold>(state);
    Field<"slopeInFillAmountCullOnly", &SliceImageProgressBar::slopeInFillAmountCullOnly>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

void BindUCCom(LuaInterface::LuaState& state) {
    using UC::Com::ColorSettings;
    using UC::Com::QualityText;
    using UC::Com::WaterMarkBG;
    state.BeginModule("UC");
    state.BeginModule("Com");

    // The base is the root class name, not MonoBehaviour as for the other classes here, so no
    // component members are declared for it through a base.
    state.BeginClass<ColorSettings>("ColorSettings", LuaInterface::LuaState::kRootClassName);
    // colorIns is static and is read from the class itself, with no setter. The colours below are
    // instance fields and need a ColorSettings object to be read from.
    StaticProperty<"colorIns", &ColorSettings::colorIns>(state);
    Field<"vipNameColor1", &ColorSettings::vipNameColor1>(state);
    Field<"vipNameColor2", &ColorSettings::vipNameColor2>(state);
    Field<"vipNameColor3", &ColorSettings::vipNameColor3>(state);
    Field<"qualityWhite", &ColorSettings::qualityWhite>(state);
    Field<"qualityBlue", &ColorSettings::qualityBlue>(state);
    Field<"qualityPurple", &ColorSettings::qualityPurple>(state);
    Field<"qualityOrange", &ColorSettings::qualityOrange>(state);
    Field<"qualityColorOrange", &ColorSettings::qualityColorOrange>(state);
    Field<"qualityColorPurple", &ColorSettings::qualityColorPurple>(state);
    Field<"qualityColorBlue", &ColorSettings::qualityColorBlue>(state);
    Field<"GuildMemberColor", &ColorSettings::GuildMemberColor>(state);
    Field<"commonGreen", &ColorSettings::commonGreen>(state);
    Field<"commonRed", &ColorSettings::commonRed>(state);
    state.EndClass();

    state.BeginClass<QualityText, KilnEngine::MonoBehaviour>("QualityText");
    Method<"SetQuality", &QualityText::SetQuality>(state);
    Method<"SetQualityText", &QualityText::SetQualityText>(state);
    state.EndClass();

    state.BeginClass<WaterMarkBG, KilnEngine::MonoBehaviour>("WaterMarkBG");
    Method<"ChangeStyle", &WaterMarkBG::ChangeStyle>(state);
    // Registered without a setter, so this entry offers the name for reading; ChangeStyle is the
    // method exposed next to it.
    Property<"styleName", &WaterMarkBG::styleName>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
