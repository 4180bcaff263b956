// The component extension operations as methods of the classes they extend:
// the scene node's position, scale and rotation members (added to
// KilnEngine.Transform by RegTransformExtensions), the rectangle node's
// anchored position, size and anchors, the colour setters of UI graphics (on
// the graphic class and again on each of its image, raw image and text
// classes), of the outline effect and of sprite renderers, the sprite
// renderer's size, the property block's hex colour and the animator's forced
// cross-fade. Forms of one name differ in count (out placeholders counted).
// The camera-stack operations and SetLocalEulerAngles are not visible.

#include "luabind/ExtensionMethods.h"
#include "luabind/ModuleBindings.h"

#include "startup/lua/framework/ComponentExtensionForLua.h"

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/render/MaterialPropertyBlock.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Shadow.h"
#include "kiln/engine/ui/Text.h"

#include "luart/LuaOverload.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace LuaFramework::Bindings {

namespace {

using Ops = LuaFramework::ComponentExtensionForLua;
using namespace KilnEngine;

// The overloads, one pointer each.
constexpr void (*kGraphicColor)(UI::Graphic&, float, float, float, float) = &Ops::SetColor;
// The declared pointer type picks one function out of the SetColor32 set. &Ops::SetColor32 on its
// own names the graphic, outline and sprite forms at once, so the registration templates would
// have no single function to take.
constexpr void (*kGraphicColor32)(UI::Graphic&, uint8_t, uint8_t, uint8_t, uint8_t) = &Ops::SetColor32;
constexpr void (*kGraphicHex)(UI::Graphic&, std::string_view) = &Ops::SetColorHex;
// The outline has pointers of its own because these take UI::Outline&, and it gets the float and
// byte forms but no hex form.
constexpr void (*kOutlineColor)(UI::Outline&, float, float, float, float) = &Ops::SetColor;
constexpr void (*kOutlineColor32)(UI::Outline&, uint8_t, uint8_t, uint8_t, uint8_t) = &Ops::SetColor32;
constexpr void (*kSpriteColor)(SpriteRenderer&, float, float, float, float) = &Ops::SetColor;
constexpr void (*kSpriteColor32)(SpriteRenderer&, uint8_t, uint8_t, uint8_t, uint8_t) = &Ops::SetColor32;
constexpr void (*kSpriteHex)(SpriteRenderer&, std::string_view) = &Ops::SetColorHex;
// Takes two strings after the block, where the graphic and sprite hex forms take one, so a script
// passes three arguments counting the object.
constexpr void (*kBlockHex)(MaterialPropertyBlock&, std::string_view, std::string_view) = &Ops::SetColorHex;
// The 3 and 2 in these names count the floats after the transform. With the object, the script
// passes four or three arguments, and that difference is what tells the forms apart.
constexpr void (*kSetPosition3)(Transform&, float, float, float) = &Ops::SetPosition;
constexpr void (*kSetPosition2)(Transform&, float, float) = &Ops::SetPosition;
// The float references are results, yet the script still fills each place with a placeholder:
// t:GetPosition(0, 0, 0) counts four arguments with the object and reaches this form,
// t:GetPosition(0, 0) counts three and reaches the next.
constexpr void (*kGetPosition3)(Transform&, float&, float&, float&) = &Ops::GetPosition;
constexpr void (*kGetPosition2)(Transform&, float&, float&) = &Ops::GetPosition;
constexpr void (*kSetLocalPosition3)(Transform&, float, float, float) = &Ops::SetLocalPosition;
constexpr void (*kSetLocalPosition2)(Transform&, float, float) = &Ops::SetLocalPosition;
constexpr void (*kGetLocalPosition3)(Transform&, float&, float&, float&) = &Ops::GetLocalPosition;
constexpr void (*kGetLocalPosition2)(Transform&, float&, float&) = &Ops::GetLocalPosition;
constexpr void (*kSetLocalScale3)(Transform&, float, float, float) = &Ops::SetLocalScale;
constexpr void (*kSetLocalScale2)(Transform&, float, float) = &Ops::SetLocalScale;

// ForceCrossFade with the layer and start time left out or given.
void CrossFade2(Animator& animator, std::string_view name, float duration) {
    // A function pointer carries no default arguments, so each shorter call needs a function of
    // its own to be registered. The number in the name counts the arguments after the animator.
    Ops::ForceCrossFade(animator, name, duration);
}
void CrossFade3(Animator& animator, std::string_view name, float duration, int layer) {
    Ops::ForceCrossFade(animator, name, duration, layer);
}
void CrossFade4(Animator& animator, std::string_view name, float duration, int layer, float normalizedTime) {
    // The longest form leaves nothing to ForceCrossFade's own choice: layer and start time both
    // come from the script.
    Ops::ForceCrossFade(animator, name, duration, layer, normalizedTime);
}

// The graphic colour setters, on the graphic class and on each of its
// subclasses' tables.
void RegGraphicColours(LuaInterface::LuaState& state) {
    // Opens no class itself; the setters go to the class open on the state, so the call belongs
    // between a BeginClass and its EndClass. The functions take UI::Graphic&, which is why one set
    // serves the subclasses too.
    Extension<"SetColor", kGraphicColor>(state);
    Extension<"SetColor32", kGraphicColor32>(state);
    Extension<"SetColorHex", kGraphicHex>(state);
    // SetAlpha and SetAlpha32 are passed by plain address, which compiles as long as each name has
    // a single function. A second overload would need a typed pointer like the ones above.
    Extension<"SetAlpha", &Ops::SetAlpha>(state);
    Extension<"SetAlpha32", &Ops::SetAlpha32>(state);
}

} // namespace

// Runs inside a class registration begun elsewhere: it calls neither BeginClass nor EndClass, so
// KilnEngine.Transform must be the open class when it is called, or the methods land on another
// table.
void RegTransformExtensions(LuaInterface::LuaState& state) {
    // The short name is the key scripts use; the full path is a separate literal, so a rename has
    // to change both strings.
    Overloaded<"GetPosition", "KilnEngine.Transform.GetPosition", ExtensionForm<kGetPosition3>,
               ExtensionForm<kGetPosition2>>(state);
    Overloaded<"SetPosition", "KilnEngine.Transform.SetPosition", ExtensionForm<kSetPosition3>,
               ExtensionForm<kSetPosition2>>(state);
    Overloaded<"GetLocalPosition", "KilnEngine.Transform.GetLocalPosition", ExtensionForm<kGetLocalPosition3>,
               ExtensionForm<kGetLocalPosition2>>(state);
    Extension<"GetLocalPositionX", &Ops::GetLocalPositionX>(state);
    Extension<"GetLocalPositionY", &Ops::GetLocalPositionY>(state);
    Extension<"GetLocalPositionZ", &Ops::GetLocalPositionZ>(state);
    // For example, t:SetLocalPosition(1, 2) arrives as three arguments with the object and takes
    // the two-float form; adding a z value makes four and takes the other.
    Overloaded<"SetLocalPosition", "KilnEngine.Transform.SetLocalPosition", ExtensionForm<kSetLocalPosition3>,
               ExtensionForm<kSetLocalPosition2>>(state);
    Extension<"SetLocalPositionZ", &Ops::SetLocalPositionZ>(state);
    Extension<"GetLocalScaleX", &Ops::GetLocalScaleX>(state);
    Extension<"GetLocalScaleY", &Ops::GetLocalScaleY>(state);
    Overloaded<"SetLocalScale", "KilnEngine.Transform.SetLocalScale", ExtensionForm<kSetLocalScale3>,
               ExtensionForm<kSetLocalScale2>>(state);
    Extension<"GetLocalEulerAnglesZ", &Ops::GetLocalEulerAnglesZ>(state);
    Extension<"SetLocalEulerAnglesZ", &Ops::SetLocalEulerAnglesZ>(state);
    Extension<"SetParentDefaultTRS", &Ops::SetParentDefaultTRS>(state);
    Extension<"SetParentWithTS", &Ops::SetParentWithTS>(state);
}

// Module and class calls nest like brackets: each BeginClass is closed before the next one opens,
// and both modules are closed in reverse order at the end.
void BindKilnEngineComponents(LuaInterface::LuaState& state) {
    state.BeginModule("KilnEngine");

    state.BeginClass<RectTransform, Transform>("RectTransform");
    Extension<"GetAnchoredPosition", &Ops::GetAnchoredPosition>(state);
    Extension<"GetAnchoredPositionX", &Ops::GetAnchoredPositionX>(state);
    Extension<"GetAnchoredPositionY", &Ops::GetAnchoredPositionY>(state);
    Extension<"SetAnchoredPosition", &Ops::SetAnchoredPosition>(state);
    Extension<"SetAnchoredPositionX", &Ops::SetAnchoredPositionX>(state);
    Extension<"SetAnchoredPositionY", &Ops::SetAnchoredPositionY>(state);
    Extension<"GetSizeDelta", &Ops::GetSizeDelta>(state);
    Extension<"GetSizeDeltaX", &Ops::GetSizeDeltaX>(state);
    Extension<"GetSizeDeltaY", &Ops::GetSizeDeltaY>(state);
    Extension<"SetSizeDelta", &Ops::SetSizeDelta>(state);
    Extension<"SetSizeDeltaX", &Ops::SetSizeDeltaX>(state);
    Extension<"SetSizeDeltaY", &Ops::SetSizeDeltaY>(state);
    Extension<"SetAnchorMin", &Ops::SetAnchorMin>(state);
    Extension<"SetAnchorMax", &Ops::SetAnchorMax>(state);
    state.EndClass();

    state.BeginClass<SpriteRenderer, Behaviour>("SpriteRenderer");
    Extension<"GetSize", &Ops::GetSize>(state);
    Extension<"SetSize", &Ops::SetSize>(state);
    Extension<"SetSizeX", &Ops::SetSizeX>(state);
    Extension<"SetSizeY", &Ops::SetSizeY>(state);
    // The typed pointer matters here: the class open is SpriteRenderer, and the graphic form of
    // the same name would expect a UI::Graphic.
    Extension<"SetColor", kSpriteColor>(state);
    Extension<"SetColor32", kSpriteColor32>(state);
    Extension<"SetColorHex", kSpriteHex>(state);
    state.EndClass();

    // No C++ base is given as a template argument, so the Lua base is passed by name as the root
    // class.
    state.BeginClass<MaterialPropertyBlock>("MaterialPropertyBlock", LuaInterface::LuaState::kRootClassName);
    // The one class in this function that scripts can construct; the components and graphics are
    // registered without a constructor.
    Constructor<MaterialPropertyBlock>(state);
    Extension<"SetColorHex", kBlockHex>(state);
    state.EndClass();

    state.BeginClass<Animator, MonoBehaviour>("Animator");
    // Chosen by count with the animator included: three, four or five arguments. A call giving
    // name, 0.2 and layer 0 counts four and runs CrossFade3, which leaves the start time out.
    Overloaded<"ForceCrossFade", "KilnEngine.Animator.ForceCrossFade", ExtensionForm<&CrossFade2>,
               ExtensionForm<&CrossFade3>, ExtensionForm<&CrossFade4>>(state);
    state.EndClass();

    // Opened while KilnEngine is still open, so the classes below are reached as
    // KilnEngine.UI.Graphic and so on.
    state.BeginModule("UI");
    state.BeginClass<UI::Graphic, MonoBehaviour>("Graphic");
    RegGraphicColours(state);
    state.EndClass();
    state.BeginClass<UI::Image, UI::Graphic>("Image");
    RegGraphicColours(state);
    state.EndClass();
    state.BeginClass<UI::RawImage, UI::Graphic>("RawImage");
    RegGraphicColours(state);
    state.EndClass();
    state.BeginClass<UI::Text, UI::Graphic>("Text");
    RegGraphicColours(state);
    state.EndClass();
    // RegGraphicColours cannot be reused here, since its functions take a UI::Graphic and the
    // outline is registered as a MonoBehaviour instead.
    state.BeginClass<UI::Outline, MonoBehaviour>("Outline");
    Extension<"SetColor", kOutlineColor>(state);
    Extension<"SetColor32", kOutlineColor32>(state);
    state.EndClass();
    // Closes UI; the EndModule after it closes KilnEngine.
    state.EndModule();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
