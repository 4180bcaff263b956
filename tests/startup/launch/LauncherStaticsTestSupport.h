/*
 * Gathers the separate reset hooks of the launcher, its managers, its replaceable seams and the
 * engine into one function that tests can call. The hooks run one after another in a fixed
 * sequence, launcher and manager state first, engine state after it and the main-thread queue
 * last. The function takes nothing, returns nothing and keeps no state of its own. A static that
 * is not listed here keeps its value from one test to the next.
 */
#pragma once
// Every static the launcher and its screen touch (the manager host, the
// main-thread queue, telemetry, configuration, the launcher's seams, the
// saves, the engine's application facts and assets), back to how a process
// starts, for fixtures to call before and after each test.

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/CoroutineManager.h"
#include "foundation/Singleton.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "foundation/ui/SceneRoot.h"
#include "foundation/zipping/GZip.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/UpdateUI.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/seams/LogPanelView.h"
#include "startup/resources/ShellResources.h"

#include "kiln/base/MainThread.h"
#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SystemInfo.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/ResourcesLoad.h"
#include "kiln/engine/tween/TweenManager.h"

namespace LaunchTests {

// Inline, so that several test sources can include this header without defining the function
// twice.
inline void ResetLauncherStatics() {
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    CoroutineManager::ResetForTests();
    Manager::ReportManager::ResetForTests();
    Networking::HttpHelper::ResetForTests();
    AppConst::ResetForTests();
    BootDbc::ResetForTests();
    RuntimeChannelInfo::ResetForTests();
    Foundation::Seams::SavedSettings::Reset();
    Foundation::Seams::SdkFacades::Reset();
    Foundation::Seams::CatchLog::Reset();
    Foundation::Seams::LogPanelSwitch::Reset();
    Launch::Seams::AssetsPreparation::Reset();
    Launch::Seams::LogPanelView::Reset();
    Launch::UpdateHelper::ResetForTests();
    Launch::ShellResources::ResetForTests();
    KilnEngine::Tweening::TweenManager::ResetForTests();
    UpdateUI::ResetForTests();
    SceneRoot::ResetForTests();
    // Each Singleton type has its own instance, so each one needs its own line; resetting one
    // leaves the others as they were.
    Singleton<Manager::SaveManager>::ResetForTests();
    Singleton<Saving::FileSave>::ResetForTests();
    Singleton<Saving::GamePlayerPrefs>::ResetForTests();
    Singleton<Zipping::GZip>::ResetForTests();
    System::Net::HttpClient::ResetForTests();
    KilnEngine::AssetBundle::ResetForTests();
    KilnEngine::ResourcesAssets::ResetForTests();
    KilnEngine::Application::ResetForTests();
    KilnEngine::PlayerPrefs::ResetForTests();
    KilnEngine::Screen::ResetForTests();
    KilnEngine::SystemInfo::ResetForTests();
    KilnEngine::Resources::ResetForTests();
    // Comes after the other resets, so work that one of them might still queue for the main thread
    // does not reach the next test.
    System::Threading::MainThread::ResetForTests();
}

} // namespace LaunchTests
