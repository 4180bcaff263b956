#pragma once
// The boot scene: the first scene the client loads. Its root objects, in
// the order they wake:
//   "BootConfig"  the boot component with the boot file's settings, as the
//                 boot component's serialized fields would be in a packaged
//                 game (it must wake first: the launcher reads the
//                 configuration when it wakes);
//   "Panel"       the canvas root (SceneRoot.CanvasRoot finds it by this
//                 name) holding the launcher screen's widgets, with the
//                 launcher screen UpdateUI added last;
//   "AudioManager" the audio manager, with the children "BGM" and "SFX"
//                 that carry the music and effect sources, kept across
//                 scene loads.

#include "foundation/config/BootConfig.h"

namespace App {

constexpr const char* kBootSceneName = "Boot";
constexpr const char* kBootObjectName = "BootConfig";
constexpr const char* kCanvasRootName = "Panel";
constexpr const char* kAudioManagerName = "AudioManager";

// Registers the boot scene's builder with the scene manager. The fields were
// read (and checked) from the boot file before.
void RegisterBootScene(BootConfigFields fields);

// The launcher screen: the canvas root "Panel" with the widgets and UpdateUI
// (which wakes inside this call). Part of the boot scene's builder; separate
// so tests can build the screen alone.
void BuildLauncherScreen();

// The audio manager's object with its two channel children; the manager
// wakes inside this call and the UI's and Lua host's audio seams reach it.
void BuildAudioManager();

} // namespace App
