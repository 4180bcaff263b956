#pragma once
// The registration of each module, one file each (<Module>Binding.cpp).

#include "luart/LuaState.h"

namespace LuaFramework::Bindings {

// System: the delegate constructors of the System delegate types.
void BindSystem(LuaInterface::LuaState& state);
// LuaInterface: the Lua state and the bridge's client component.
void BindLuaInterface(LuaInterface::LuaState& state);
// KilnEngine: the engine classes the shell's classes derive from, with the
// extension operations scripts call on components and scene objects.
void BindKilnEngine(LuaInterface::LuaState& state);
// The global module: AppConst (AppConstBinding.cpp), its records, the
// channel record, ManagerBuilder, the device rating, the web-build facts
// and the singleton bases of the saving stores.
void BindGlobal(LuaInterface::LuaState& state);
void BindAppConst(LuaInterface::LuaState& state);
// Saving: the key/value stores.
void BindSaving(LuaInterface::LuaState& state);
// Conf: the development server list.
void BindConf(LuaInterface::LuaState& state);
// Helper: the static toolbox and the QR code textures.
void BindHelper(LuaInterface::LuaState& state);
// CustomSdk: the platform service locator and its services.
void BindCustomSdk(LuaInterface::LuaState& state);
// CustomSdk.GmeVoiceService, inside CustomSdk (GmeVoiceServiceBinding.cpp).
void BindGmeVoiceService(LuaInterface::LuaState& state);
// Networking: the HTTP facade, its result record and the package downloader.
void BindNetworking(LuaInterface::LuaState& state);
// Manager: the Lua host, web requests, object storage and telemetry.
void BindManager(LuaInterface::LuaState& state);
// Manager: the game server connection and replays (NetworkManagerBinding.cpp).
void BindNetworkManager(LuaInterface::LuaState& state);
// Manager: the audio manager; the screen capture as a preload entry
// (ManagerAudioBinding.cpp).
void BindManagerAudio(LuaInterface::LuaState& state);
// Assets: cache levels, items, the asset manager, the bundle cache and the
// silent preloader.
void BindAssets(LuaInterface::LuaState& state);
// Launch: the launcher's script entries.
void BindLaunch(LuaInterface::LuaState& state);
// KilnEngine.Events: engine event listener constructors.
void BindKilnEngineEvents(LuaInterface::LuaState& state);
// Hyperlink: the link text, its click event and patterns.
void BindHyperlink(LuaInterface::LuaState& state);
// Emoji: the emoji table and the emoji text.
void BindEmoji(LuaInterface::LuaState& state);
// UC.MultiLang, UC.UI_, UC.Gradient, UC.Image_, UC.Com (UCBinding.cpp).
void BindUCMultiLang(LuaInterface::LuaState& state);
void BindUCUI(LuaInterface::LuaState& state);
void BindUCGradient(LuaInterface::LuaState& state);
void BindUCImage(LuaInterface::LuaState& state);
void BindUCCom(LuaInterface::LuaState& state);
// The global module's UI components (GlobalUIBinding.cpp).
void BindGlobalUI(LuaInterface::LuaState& state);
// Quillon.BrennSDK.Services: the SDK records the facades hand to scripts.
void BindQuillonServices(LuaInterface::LuaState& state);
// Marlo: the SDK facade registry, the payload dictionaries and the facades.
void BindMarlo(LuaInterface::LuaState& state);
// KilnEngine.UI: the vertex helper the mesh effects take; the scroll view.
void BindKilnEngineUI(LuaInterface::LuaState& state);
// The relays and input widgets (UCRelaysBinding.cpp): their event classes
// and listener constructors, then UC.Dragable, UC.Collisionable, UC.Button_,
// UC (LongPressButton, DeselectButton, SimpleToggle), UC.Clickable,
// UC.Click, UC.Dropable, Hero, UC.Slider_, UC.InputField_, UC.Sound.
void BindUCRelayEvents(LuaInterface::LuaState& state);
void BindUCDragable(LuaInterface::LuaState& state);
void BindUCCollisionable(LuaInterface::LuaState& state);
void BindUCButton(LuaInterface::LuaState& state);
void BindUCWidgets(LuaInterface::LuaState& state);
void BindUCClickable(LuaInterface::LuaState& state);
void BindUCClick(LuaInterface::LuaState& state);
void BindUCDropable(LuaInterface::LuaState& state);
void BindHero(LuaInterface::LuaState& state);
void BindUCSlider(LuaInterface::LuaState& state);
void BindUCInputField(LuaInterface::LuaState& state);
void BindUCSound(LuaInterface::LuaState& state);
// The scroll components (UCScrollBinding.cpp): UC.ScrollTabRedPointNotify;
// UC.ScrollRectDrag's two views as preload entries.
void BindUCScroll(LuaInterface::LuaState& state);

// KilnEngine: the component extension operations as methods; the
// transform's members go in through RegTransformExtensions inside the
// Transform class (ComponentExtensionBinding.cpp).
void RegTransformExtensions(LuaInterface::LuaState& state);
void BindKilnEngineComponents(LuaInterface::LuaState& state);

// LuaFramework: the script behaviours, the pointer-event relay, the asset
// holders (LuaFrameworkBinding.cpp).
void BindLuaFramework(LuaInterface::LuaState& state);

// LuaFramework.CSToLua, the script-facing utility library (CSToLuaBinding.cpp).
void BindCSToLua(LuaInterface::LuaState& state);
// UC.Adaptable: the screen adapters (UCAdaptableBinding.cpp).
void BindUCAdaptable(LuaInterface::LuaState& state);
// SceneRoot in the global module: the scene's fixed roots.
void BindSceneRoot(LuaInterface::LuaState& state);
// UC.XSpriteAtlasCache (UCSpriteCacheBinding.cpp) and UC.UI_.ClipProxy (UCClipProxyBinding.cpp).
void BindUCSpriteCache(LuaInterface::LuaState& state);
void BindUCClipProxy(LuaInterface::LuaState& state);
// GameKits: the canvas sorting-order nodes and effect sorting.
void BindGameKits(LuaInterface::LuaState& state);
// KilnEngine.SceneObject's UI operations (SceneObjectUIBinding.cpp).
void BindSceneObjectUI(LuaInterface::LuaState& state);
// The global module's effect playback components (EffectPlaybackBinding.cpp).
void BindEffectPlayback(LuaInterface::LuaState& state);
// UC.Replay and UC.Animation (UCReplayBinding.cpp).
void BindUCReplay(LuaInterface::LuaState& state);
// PrefabDesigner, UC.TipsAdaptor and Newbie.NewbieGuideFindNode (NodeBindingsBinding.cpp).
void BindNodeBindings(LuaInterface::LuaState& state);
// Battle.PositionFollower and UC.ScratchCard (FollowersBinding.cpp).
void BindFollowers(LuaInterface::LuaState& state);
// Sdk.Wechat and Sdk.DouYin: the mini-game host facades (MiniGameBinding.cpp).
void BindSdkMiniGame(LuaInterface::LuaState& state);
// The global module's development tools and the KilnEngine debug panel and
// overlay as preload entries (DiagnosticsBinding.cpp).
void BindDiagnostics(LuaInterface::LuaState& state);

} // namespace LuaFramework::Bindings
