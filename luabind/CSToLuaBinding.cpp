// LuaFramework.CSToLua, a static library: the file, text and number,
// memory, timing, quality and device, layers and UI events, 2D physics,
// lines and sprites, animation, particles, tweens, and canvas and screen
// geometry families; with the tween handle class and its rotate mode in
// KilnEngine.Tweening. Out parameters take a
// placeholder each and come back after the result (TryFormatEllipsis,
// ParseColor32). Byte contents reach Lua as Lua strings.

#include "luabind/ExtensionMethods.h"
#include "luabind/ModuleBindings.h"

#include "startup/lua/framework/CSToLua.h"

#include "luart/LuaByteBuffer.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/Dropdown.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/effects/ParticleSystem.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/render/LineRenderer.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/tween/Shortcuts.h"
#include "kiln/engine/tween/Tween.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasScaler.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using LuaFramework::CSToLua;

// Wraps the bytes so that the return type picks how they are pushed: CallAndPush ends in LuaPush
// for the static result type, and a LuaByteBuffer goes to Lua as a string. Returning the vector
// itself would select the push for byte vectors instead.
LuaInterface::LuaByteBuffer FileStreamRead(const std::string& path) {
    return LuaInterface::LuaByteBuffer(CSToLua::FileStreamRead(path));
}
// The argument goes through the byte vector reader, so a byte array, a table of numbers or a Lua
// string is accepted. The bytes sit in StaticBody's argument tuple, which outlives the push of the
// result.
LuaInterface::LuaByteBuffer BytesToLuaString(const std::vector<uint8_t>& bytes) {
    return LuaInterface::LuaByteBuffer(bytes);
}

using namespace KilnEngine;
// Typed pointers that each pick one overload by its exact signature. The forms take the function
// as an auto template argument, and the bare name of an overloaded function gives no single type
// to deduce, so an overload added in CSToLua reaches Lua only through a constant of its own and a
// form listed for it.
constexpr void (*kCornerRect)(const Ref<RectTransform>&) = &CSToLua::ResetRectTransformCorner;
constexpr void (*kCornerNode)(const Ref<Transform>&) = &CSToLua::ResetRectTransformCorner;
constexpr void (*kCenterRect)(const Ref<RectTransform>&) = &CSToLua::ResetRectTransformCenter;
constexpr void (*kCenterNode)(const Ref<Transform>&) = &CSToLua::ResetRectTransformCenter;
// The non-const float references are out parameters, each of which takes a placeholder in the Lua
// call. The totals therefore differ: 3 inputs and 2 outs make 5, 4 and 2 make 6, 4 and 3 make 7.
constexpr void (*kPoint2)(const Ref<Transform>&, float, float, float&, float&) = &CSToLua::TransformPoint;
constexpr void (*kPoint3To2)(const Ref<Transform>&, float, float, float, float&, float&) = &CSToLua::TransformPoint;
constexpr void (*kPoint3)(const Ref<Transform>&, float, float, float, float&, float&, float&) = &CSToLua::TransformPoint;

// Both overloads take two arguments, so the count can't separate them; the kinds do, a scene
// object with a number against a transform with a string.
constexpr void (*kLayerByNumber)(const Ref<SceneObject>&, int32_t) = &CSToLua::ChangeLayer;
constexpr void (*kLayerByName)(const Ref<Transform>&, const std::string&) = &CSToLua::ChangeLayer;

// One argument each, so only the kind of object passed tells these two apart.
constexpr float (*kDurationOfObject)(const Ref<SceneObject>&) = &CSToLua::GetParticleSystemDuration;
constexpr float (*kDurationOfSystem)(const Ref<ParticleSystem>&) = &CSToLua::GetParticleSystemDuration;

} // namespace

// Fills two module trees, one after the other. Registrations go into whichever table is open, so
// every Begin call needs its matching End call, innermost first; one left open would put the
// entries that follow in the wrong table.
void BindCSToLua(LuaInterface::LuaState& state) {
    // What the tween operations hand back, and the rotate mode they take.
    namespace Tw = KilnEngine::Tweening;
    state.BeginModule("KilnEngine");
    state.BeginModule("Tweening");
    // No constructor is registered for this class, so it gets no New entry here. The methods read
    // the tween at position 1, which means a script calls them with a colon, as in tween:Kill().
    state.BeginClass<Tw::Tween>("Tween", LuaInterface::LuaState::kRootClassName);
    Method<"Play", &Tw::Tween::Play>(state);
    Method<"Pause", &Tw::Tween::Pause>(state);
    Method<"Complete", &Tw::Tween::Complete>(state);
    Method<"Kill", &Tw::Tween::Kill>(state);
    Method<"IsActive", &Tw::Tween::IsActive>(state);
    Method<"IsPlaying", &Tw::Tween::IsPlaying>(state);
    state.EndClass();
    // Comes after EndClass so that the enumeration lands in Tweening beside Tween, not inside it.
    // Enum opens and closes its own table. Its type is spelled out because the nested braces give
    // the compiler nothing to deduce it from.
    Enum<Tw::RotateMode>(state, "RotateMode",
                         {{"Fast", Tw::RotateMode::Fast},
                          {"FastBeyond360", Tw::RotateMode::FastBeyond360},
                          {"WorldAxisAdd", Tw::RotateMode::WorldAxisAdd},
                          {"LocalAxisAdd", Tw::RotateMode::LocalAxisAdd}});
    // Closes Tweening, then KilnEngine.
    state.EndModule();
    state.EndModule();

    // Opened only once KilnEngine is closed, otherwise the library would be nested under it.
    state.BeginModule("LuaFramework");
    state.BeginStaticLibs("CSToLua");

    // Function takes the argument count and the readers from the C++ signature. Default arguments
    // are not part of a function pointer, so a script has to pass every parameter even where C++
    // callers may leave some out. A change to a signature in CSToLua thus changes what scripts
    // must pass, with no edit here.
    Function<"GetAllSubFilePath", &CSToLua::GetAllSubFilePath>(state);
    Function<"FileExists", &CSToLua::FileExists>(state);
    Function<"FileDelete", &CSToLua::FileDelete>(state);
    Function<"FileSize", &CSToLua::FileSize>(state);
    Function<"FileReadAllText", &CSToLua::FileReadAllText>(state);
    Function<"FileReadAllLines", &CSToLua::FileReadAllLines>(state);
    Function<"FileWriteAllText", &CSToLua::FileWriteAllText>(state);
    Function<"TryFileWriteAllText", &CSToLua::TryFileWriteAllText>(state);
    Function<"FileStreamWrite", &CSToLua::FileStreamWrite>(state);
    // This is the local wrapper above, not the CSToLua function of the same name; qualifying it
    // would bypass the LuaByteBuffer result.
    Function<"FileStreamRead", &FileStreamRead>(state);
    Function<"TryFileWriteAllBytes", &CSToLua::TryFileWriteAllBytes>(state);
    Function<"TrySaveTexture", &CSToLua::TrySaveTexture>(state);
    Function<"IsDirEmpty", &CSToLua::IsDirEmpty>(state);
    Function<"ListFiles", &CSToLua::ListFiles>(state);
    Function<"BytesToLuaString", &BytesToLuaString>(state);

    // Functions with out parameters can't go through Function: StaticBody hands its arguments over
    // as rvalues, which don't bind to a non-const reference. StaticWithOut registers them instead.
    StaticWithOut<"TryFormatEllipsis", &CSToLua::TryFormatEllipsis>(state);
    Function<"GetPreferredWidth", &CSToLua::GetPreferredWidth>(state);
    Function<"FilterEmoji", &CSToLua::FilterEmoji>(state);
    Function<"ContainFullSpace", &CSToLua::ContainFullSpace>(state);
    Function<"ReplaceFullSpace", &CSToLua::ReplaceFullSpace>(state);
    Function<"GetChineseCharCount", &CSToLua::GetChineseCharCount>(state);
    // The quoted name is the key scripts look up, independent of the C++ name. Renaming the C++
    // function is harmless as long as this string stays exactly as it is.
    Function<"ConverPriceWithDiscount", &CSToLua::ConverPriceWithDiscount>(state);
    Function<"ConvertToBase36", &CSToLua::ConvertToBase36>(state);
    Function<"ConvertFromBase36", &CSToLua::ConvertFromBase36>(state);
    Function<"GetChannelId", &CSToLua::GetChannelId>(state);
    StaticWithOut<"ParseColor32", &CSToLua::ParseColor32>(state);
    Function<"GenNewGUID", &CSToLua::GenNewGUID>(state);
    Function<"SetCopyContent", &CSToLua::SetCopyContent>(state);

    Function<"ClearMemory", &CSToLua::ClearMemory>(state);
    Function<"StartWatch", &CSToLua::StartWatch>(state);
    Function<"StopWatch", &CSToLua::StopWatch>(state);
    Function<"Error", &CSToLua::Error>(state);
    Function<"SetQuality", &CSToLua::SetQuality>(state);
    Function<"ApplyWebGLThermalGraphics", &CSToLua::ApplyWebGLThermalGraphics>(state);
    Function<"IsWifi", &CSToLua::IsWifi>(state);
    Function<"SetMultiTouchEnable", &CSToLua::SetMultiTouchEnable>(state);
    Function<"TryGetEmmyLuaPath", &CSToLua::TryGetEmmyLuaPath>(state);
    Function<"SetCursorVisible", &CSToLua::SetCursorVisible>(state);
    Function<"OpenFileChooser", &CSToLua::OpenFileChooser>(state);
    Function<"SaveFileChooser", &CSToLua::SaveFileChooser>(state);

    Function<"RemoveAllUIEvents", &CSToLua::RemoveAllUIEvents>(state);
    // The dispatch gets the forms in the order listed and uses StaticAccepts to test the kinds. A
    // scene object with 5 fits the first form, a transform with "UI" the second. The full name is
    // the text handed to the dispatch for its errors.
    Overloaded<"ChangeLayer", "LuaFramework.CSToLua.ChangeLayer", StaticForm<kLayerByNumber>,
               StaticForm<kLayerByName>>(state);
    Function<"GetComponentValidity", &CSToLua::GetComponentValidity>(state);
    Function<"AddDropdownOptions", &CSToLua::AddDropdownOptions>(state);
    Function<"CopyRectTransformForNewbieGuide", &CSToLua::CopyRectTransformForNewbieGuide>(state);

    Function<"ChangeSprite", &CSToLua::ChangeSprite>(state);
    Function<"OverlapPoint", &CSToLua::OverlapPoint>(state);
    Function<"SetCollisionDetectionMode", &CSToLua::SetCollisionDetectionMode>(state);
    // The getter gives its values back through out parameters, while the setter takes inputs only
    // and can use Function.
    StaticWithOut<"GetRigidbody2DVelocity", &CSToLua::GetRigidbody2DVelocity>(state);
    Function<"SetRigidbody2DVelocity", &CSToLua::SetRigidbody2DVelocity>(state);
    Function<"SetLineRenderer", &CSToLua::SetLineRenderer>(state);

    Function<"GetAnimationClipLength", &CSToLua::GetAnimationClipLength>(state);
    Function<"GetAnimatorStateName", &CSToLua::GetAnimatorStateName>(state);
    // Lua keys are case-sensitive, so the lower-case first letter is part of the name scripts use.
    Function<"isAnimatorNormalizedTime", &CSToLua::isAnimatorNormalizedTime>(state);
    Function<"TryGetCurrentAnimNormalizedTime", &CSToLua::TryGetCurrentAnimNormalizedTime>(state);

    // With one argument in either form, the choice rests on whether it is a scene object or a
    // particle system.
    Overloaded<"GetParticleSystemDuration", "LuaFramework.CSToLua.GetParticleSystemDuration",
               StaticForm<kDurationOfObject>, StaticForm<kDurationOfSystem>>(state);
    Function<"GetStartLifetime", &CSToLua::GetStartLifetime>(state);
    Function<"SetStartLifetime", &CSToLua::SetStartLifetime>(state);
    Function<"GetVelocityOverLifetimeY", &CSToLua::GetVelocityOverLifetimeY>(state);
    Function<"SetSpeed", &CSToLua::SetSpeed>(state);
    Function<"SetChildrenSpeed", &CSToLua::SetChildrenSpeed>(state);
    Function<"SetRateOverTime", &CSToLua::SetRateOverTime>(state);
    Function<"SetGradient", &CSToLua::SetGradient>(state);

    // Tweens handed back by this group get their methods, such as Kill and IsPlaying, from the
    // Tween class registered at the top of this function.
    Function<"DOText", &CSToLua::DOText>(state);
    Function<"DOTextEx", &CSToLua::DOTextEx>(state);
    Function<"DOValue", &CSToLua::DOValue>(state);
    Function<"DOIntegerValue", &CSToLua::DOIntegerValue>(state);
    Function<"DOAnchorPos3D", &CSToLua::DOAnchorPos3D>(state);
    Function<"DOMove", &CSToLua::DOMove>(state);
    Function<"DOLocalRotate", &CSToLua::DOLocalRotate>(state);
    Function<"DOScale", &CSToLua::DOScale>(state);
    Function<"DOFillAmount", &CSToLua::DOFillAmount>(state);
    Function<"DOSpriteRendererSizeY", &CSToLua::DOSpriteRendererSizeY>(state);
    Function<"GlissaKillAll", &CSToLua::GlissaKillAll>(state);

    StaticWithOut<"GetCanvasSize", &CSToLua::GetCanvasSize>(state);
    Function<"UpdateCanvas", &CSToLua::UpdateCanvas>(state);
    Function<"SetCanvasCamera", &CSToLua::SetCanvasCamera>(state);
    Function<"SetCanvasRefResolution", &CSToLua::SetCanvasRefResolution>(state);
    // Here too the counts are equal, one argument each, and the RectTransform form is listed ahead
    // of the Transform one. Keep that order when adding forms, since the dispatch receives them as
    // a sequence.
    Overloaded<"ResetRectTransformCorner", "LuaFramework.CSToLua.ResetRectTransformCorner", StaticForm<kCornerRect>,
               StaticForm<kCornerNode>>(state);
    Overloaded<"ResetRectTransformCenter", "LuaFramework.CSToLua.ResetRectTransformCenter", StaticForm<kCenterRect>,
               StaticForm<kCenterNode>>(state);
    StaticWithOut<"GetInsets", &CSToLua::GetInsets>(state);
    Function<"GetWorldCorners", &CSToLua::GetWorldCorners>(state);
    Function<"RectangleContainsScreenPoint", &CSToLua::RectangleContainsScreenPoint>(state);
    StaticWithOut<"ScreenPointToLocalPointInRectangle", &CSToLua::ScreenPointToLocalPointInRectangle>(state);
    StaticWithOut<"ScreenPointToWorldPointInRectangle", &CSToLua::ScreenPointToWorldPointInRectangle>(state);
    StaticWithOut<"WorldToScreenPoint", &CSToLua::WorldToScreenPoint>(state);
    StaticWithOut<"ScreenToWorldPoint", &CSToLua::ScreenToWorldPoint>(state);
    // Told apart by count, placeholders included. A call with a transform, three numbers and two
    // placeholders has 6 arguments and takes kPoint3To2; as the function returns void, the script
    // receives just the two out values. Dropping a placeholder makes 5 arguments, the count of
    // kPoint2, so the third number would be taken as a placeholder.
    Overloaded<"TransformPoint", "LuaFramework.CSToLua.TransformPoint", StaticOutForm<kPoint2>,
               StaticOutForm<kPoint3To2>, StaticOutForm<kPoint3>>(state);

    // Closes the library before the module that holds it.
    state.EndStaticLibs();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
