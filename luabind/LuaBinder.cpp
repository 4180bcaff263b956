/*
 * Runs a fixed, ordered list of registration functions against one Lua state and logs the time
 * they took together. Bind walks the list from Modules front to back and calls Register only; Name
 * is not read here, since a function such as BindLaunch opens its module on the state itself.
 */
#include "luabind/LuaBinder.h"

#include "luabind/ModuleBindings.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"

namespace LuaFramework {

// The list is built on the first call and shared by reference afterwards. Names are no keys:
// "Manager" stands on three entries and some are empty. Position matters, not name: BindKilnEngine
// registers MonoBehaviour, so it has to run before BindLuaFramework and BindKilnEngineUI, whose
// classes name it as their base. Put a new entry after the one that registers its base classes.
const std::vector<LuaModuleBinding>& LuaBinder::Modules() {
    // Bases before the classes that derive from them.
    static const std::vector<LuaModuleBinding> s_Modules = {
        {"System", &Bindings::BindSystem},
        {"LuaInterface", &Bindings::BindLuaInterface},
        {"KilnEngine", &Bindings::BindKilnEngine},
        {"", &Bindings::BindGlobal},
        {"Saving", &Bindings::BindSaving},
        {"Conf", &Bindings::BindConf},
        {"Helper", &Bindings::BindHelper},
        {"CustomSdk", &Bindings::BindCustomSdk},
        {"Networking", &Bindings::BindNetworking},
        {"Manager", &Bindings::BindManager},
        {"Manager", &Bindings::BindNetworkManager},
        {"Manager", &Bindings::BindManagerAudio},
        {"Assets", &Bindings::BindAssets},
        {"Launch", &Bindings::BindLaunch},
        {"KilnEngine.Events", &Bindings::BindKilnEngineEvents},
        {"", &Bindings::BindGlobalUI},
        {"Hyperlink", &Bindings::BindHyperlink},
        {"Emoji", &Bindings::BindEmoji},
        {"UC.MultiLang", &Bindings::BindUCMultiLang},
        {"UC.UI_", &Bindings::BindUCUI},
        {"UC.Gradient", &Bindings::BindUCGradient},
        {"UC.Image_", &Bindings::BindUCImage},
        {"UC.Com", &Bindings::BindUCCom},
        {"Quillon.BrennSDK.Services", &Bindings::BindQuillonServices},
        {"Marlo", &Bindings::BindMarlo},
        {"KilnEngine.UI", &Bindings::BindKilnEngineUI},
        {"KilnEngine.Events", &Bindings::BindUCRelayEvents},
        {"UC.Dragable", &Bindings::BindUCDragable},
        {"UC.Collisionable", &Bindings::BindUCCollisionable},
        {"UC.Button_", &Bindings::BindUCButton},
        {"UC", &Bindings::BindUCWidgets},
        {"UC.Clickable", &Bindings::BindUCClickable},
        {"UC.Click", &Bindings::BindUCClick},
        {"UC.Dropable", &Bindings::BindUCDropable},
        {"Hero", &Bindings::BindHero},
        {"UC.Slider_", &Bindings::BindUCSlider},
        {"UC.InputField_", &Bindings::BindUCInputField},
        {"UC.Sound", &Bindings::BindUCSound},
        {"KilnEngine", &Bindings::BindKilnEngineComponents},
        {"LuaFramework", &Bindings::BindLuaFramework},
        {"LuaFramework", &Bindings::BindCSToLua},
        {"UC.Adaptable", &Bindings::BindUCAdaptable},
        {"", &Bindings::BindSceneRoot},
        {"UC", &Bindings::BindUCSpriteCache},
        {"UC.UI_", &Bindings::BindUCClipProxy},
        {"GameKits", &Bindings::BindGameKits},
        {"KilnEngine", &Bindings::BindSceneObjectUI},
        {"", &Bindings::BindEffectPlayback},
        {"UC.Replay", &Bindings::BindUCReplay},
        {"", &Bindings::BindNodeBindings},
        {"Battle", &Bindings::BindFollowers},
        {"UC", &Bindings::BindUCScroll},
        {"Sdk", &Bindings::BindSdkMiniGame},
        {"", &Bindings::BindDiagnostics},
    };
    return s_Modules;
}

void LuaBinder::Bind(LuaInterface::LuaState& L) {
    const double begin = KilnEngine::Time::realtimeSinceStartupAsDouble();
    // An exception from a registration leaves the loop at once: later modules stay unregistered
    // and no cost is logged.
    for (const LuaModuleBinding& module : Modules()) module.Register(L);
    // Subtracted as doubles and narrowed afterwards. A float clock at 100000 seconds moves in
    // steps of about 0.008, too coarse for a short interval.
    const float seconds = static_cast<float>(KilnEngine::Time::realtimeSinceStartupAsDouble() - begin);
    KilnEngine::Debug::Log(System::Format(kCostLog, seconds));
}

} // namespace LuaFramework
