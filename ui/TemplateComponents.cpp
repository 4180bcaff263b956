/*
 * Registers the UI components with the engine's component serialization in a single pass. Most
 * classes describe themselves through their own static function, one has its single field bound
 * here, and those whose state is made at run time are registered by type name alone. The settings
 * assets that components read are registered in the same pass. Nothing is kept here between calls;
 * the results live in the engine's registry.
 */
#include "ui/TemplateComponents.h"

#include "ui/adaptable/CameraAdaptable.h"
#include "ui/adaptable/FontAdaptable.h"
#include "ui/adaptable/FullScreenAdaptor.h"
#include "ui/adaptable/SafeAreaAdaptable.h"
#include "ui/adaptable/ScreenSizeChangeListener.h"
#include "ui/adaptable/UIScaler.h"
#include "ui/followers/CreateSprite.h"
#include "ui/followers/GravityMove.h"
#include "ui/followers/LineRendererFollowPos.h"
#include "ui/followers/PendingEffect.h"
#include "ui/followers/PositionFollower.h"
#include "ui/followers/ScratchCard.h"
#include "ui/gray/GrayRecorder.h"
#include "ui/gray/UIGray.h"
#include "ui/mask/ClipProxy.h"
#include "ui/mask/EasyMask.h"
#include "ui/mask/EasyMaskable.h"
#include "ui/nodes/ObjectPicker.h"
#include "ui/nodes/NewbieGuideFindNode.h"
#include "ui/nodes/PrefabDesigner.h"
#include "ui/nodes/Shortcut.h"
#include "ui/nodes/TipsAdaptor.h"
#include "ui/playback/AnimationCurveProxy.h"
#include "ui/playback/AnimationEventDispatcher.h"
#include "ui/playback/EffectObject.h"
#include "ui/playback/ParticleEffecter.h"
#include "ui/playback/ParticleSystemOptimize.h"
#include "ui/playback/RandomPlayAnim.h"
#include "ui/playback/SpineReplay.h"
#include "ui/sorting/UICanvas.h"
#include "ui/sorting/UIEffectSortingOrder.h"
#include "ui/sorting/UIGraphicRaycaster.h"
#include "ui/button/CommonButtonSettingAsset.h"
#include "ui/com/ColorSettings.h"
#include "ui/scrollview/ScrollTabRedPointNotify.h"
#include "ui/scrollview/ScrollView.h"
#include "ui/scrollview/ScrollViewEx.h"

#include "kiln/engine/assets/ComponentSerialization.h"

namespace UC {

namespace {
// Components whose state is made at run time: the type alone.
template <class... T>
void RegisterTypes() {
    (KilnEngine::ComponentSerialization::Register<T>(T::TypeName), ...);
}
} // namespace

void RegisterTemplateComponents() {
    using S = KilnEngine::ComponentSerialization;
    // The details of each class stay with the class, so a change to what one of them stores
    // belongs there, while a new component needs its own line here.
    Adaptable::ScreenSizeChangeListener::RegisterSerialization();
    Adaptable::SafeAreaAdaptable::RegisterSerialization();
    Adaptable::UIScaler::RegisterSerialization();
    Adaptable::FullScreenAdaptor::RegisterSerialization();
    Adaptable::CameraAdaptable::RegisterSerialization();
    Adaptable::FontAdaptable::RegisterSerialization();
    GameKits::UICanvas::RegisterSerialization();
    GameKits::UIEffectSortingOrder::RegisterSerialization();
    EasyMask::EasyMask::RegisterSerialization();
    EffectObject::RegisterSerialization();
    Effect::ParticleSystemOptimize::RegisterSerialization();
    RandomPlayAnim::RegisterSerialization();
    PrefabDesigner::RegisterSerialization();
    TipsAdaptor::RegisterSerialization();
    Battle::PositionFollower::RegisterSerialization();
    LineRendererFollowPos::RegisterSerialization();
    GravityMove::RegisterSerialization();
    ScratchCard::RegisterSerialization();
    PendingEffect::RegisterSerialization();
    CreateSprite::RegisterSerialization();
    // The key "DESC" is separate from the member it is bound to. Renaming the member does not
    // change the key, and changing the key would cut off data stored under the old one.
    S::Register<Shortcut>(Shortcut::TypeName, S::Field("DESC", &Shortcut::DESC));
    ScrollTabRedPointNotify::RegisterSerialization();
    ScrollRect_::ScrollView::RegisterSerialization();
    ScrollRect_::ScrollViewEx::RegisterSerialization();
    // The settings assets components read.
    Com::ColorSettings::RegisterAssetType();
    Button_::RegisterCommonButtonSettingAsset();
    // The helper's fold expression makes one Register call per type, in the order listed. A type
    // needs a static TypeName to compile here, and one that gains fields to store has to move to a
    // registration that names them.
    RegisterTypes<GameKits::UIGraphicRaycaster, UIGray, GrayRecorder, UI_::ClipProxy, EasyMask::EasyMaskable,
                  AnimationEventDispatcher, ParticleEffecter, Replay::SpineReplay, Animation::AnimationCurveProxy,
                  Newbie::NewbieGuideFindNode, ObjectPicker>();
}

} // namespace UC
