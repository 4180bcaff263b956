/*
 * Wraps the utility service in three call styles. Page openers probe first and report a bool;
 * plain calls run synchronously under a label with a fallback where they return a value; the file
 * copy and the dialog answer through callbacks. Only the page openers consult the probe, so in the
 * others a missing provider surfaces as a failed call.
 */
#include "sdk/facades/SdkUtilityService.h"

#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossBool.h"

#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Brenn::Base::Boxed::CrossBool;
using Quillon::BrennSDK::Services::IUtilityService;

constexpr const char* kPrefix = "SdkUtilityService.";

// Label("Vibrate, ") gives "SdkUtilityService.Vibrate, ".
std::string Label(const char* text) { return std::string(kPrefix) + text; }

// Adapts the script's bool callback to the platform's CrossBool listener, unwrapping the value
// when the posted call runs.
System::Action<CrossBool> PostOpened(const SdkUtilityService::OpenedCallback& callback) {
    return Operations::PostEach<CrossBool>(
        callback, [](const SdkUtilityService::OpenedCallback& done, const CrossBool& opened) { done(opened.Value); });
}

} // namespace

// Selects again on each call, so a changed DefaultProvider takes effect here even though the probe
// keeps its first answer.
std::shared_ptr<IUtilityService> SdkUtilityService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IUtilityService::InterfaceName);
}

bool SdkUtilityService::hasService() {
    return _hasService.Has([] { return SdkService<IUtilityService>::GetService(DefaultProvider) != nullptr; });
}

// Shared path of both page openers. The callback is taken by const reference and never moved,
// because the catch block may still need it after the listener has been built.
template <class Open>
void SdkUtilityService::OpenPage(const std::string& label, const OpenedCallback& callback, Open open) {
    if (!hasService()) {
        if (callback) callback(false);
        return;
    }
    try {
        // The queue must exist before the platform gets a listener that posts to it.
        Operations::EnsureMainThreadQueue();
        open(*GetProvider(), PostOpened(callback));
    } catch (...) {
        // Log first, then answer false directly on the caller's stack, not through the queue.
        SdkHelper::CatchException(label, std::current_exception());
        if (callback) callback(false);
    }
}

void SdkUtilityService::GotoURL(const Text& url, OpenedCallback callback) {
    // A null url adds nothing to the label, which then ends in "url:", but the service still
    // receives the null itself.
    OpenPage(Label("GotoURL, url:") + url.value_or(""), callback,
             [&](IUtilityService& service, const System::Action<CrossBool>& listener) { service.GotoURL(url, listener); });
}

void SdkUtilityService::GotoAppSettingView(OpenedCallback callback) {
    OpenPage(Label("GotoAppSettingsView, "), callback,
             [](IUtilityService& service, const System::Action<CrossBool>& listener) {
                 service.GotoAppSettingsView(listener);
             });
}

// Returns nothing, so a failure to start the install is not visible to the caller.
void SdkUtilityService::InstallApk(const Text& apkFile) {
    Operations::SyncVoid(Label("InstallApk, "), [&] { GetProvider()->InstallAPK(apkFile); });
}

bool SdkUtilityService::IsAppInstalled(const Text& pckName) {
    // False is also the fallback, so it can mean either not installed or a failed call.
    return Operations::Sync(Label("IsAppInstalled, "), false, [&] { return GetProvider()->IsAppInstalled(pckName); });
}

void SdkUtilityService::Vibrate(int64_t time) {
    Operations::SyncVoid(Label("Vibrate, "), [&] { GetProvider()->Vibrate(time); });
}

void SdkUtilityService::GetNotification() {
    Operations::SyncVoid(Label("GetNotification, "), [&] { GetProvider()->GetNotification(); });
}

SdkUtilityService::Text SdkUtilityService::LoadAssetsString(const Text& fileName) {
    // The fallback is null, which keeps a failed load apart from an asset holding empty text.
    return Operations::Sync(Label("LoadAssetsString, "), Text(), [&] { return GetProvider()->LoadAssetsString(fileName); });
}

std::optional<std::vector<uint8_t>> SdkUtilityService::LoadAssetsByteArray(const Text& fileName) {
    // As with the text loader, null is the fallback and an empty vector is a real result.
    return Operations::Sync(Label("LoadAssetsByteArray, "), std::optional<std::vector<uint8_t>>(),
                            [&] { return GetProvider()->LoadAssetsByteArray(fileName); });
}

// There is no probe: a missing provider ends in the catch block like any other failure to start.
void SdkUtilityService::CopyFileTo(const Text& src, const Text& dst, CopiedCallback completion) {
    try {
        Operations::EnsureMainThreadQueue();
        // completion is copied into the listener, not moved, so the catch block can still call it.
        GetProvider()->CopyFileTo(
            src, dst,
            Operations::PostEach<CrossBool, std::optional<std::string>>(
                completion, [](const CopiedCallback& done, const CrossBool& copied, const std::optional<std::string>& path) {
                    done(copied.Value, path);
                }));
    } catch (...) {
        SdkHelper::CatchException(Label("CopyFileTo, "), std::current_exception());
        if (completion) completion(false, std::nullopt);
    }
}

void SdkUtilityService::ShowDialog(const Text& title, const Text& content, const Text& negativeBtn,
                                   const Text& positiveBtn, bool cancelable, int windowSize, DialogCallback callback) {
    Quillon::BrennSDK::Services::DialogStyle style;
    style.Title = title;
    style.Content = content;
    style.NegativeButton = negativeBtn;
    style.PositiveButton = positiveBtn;
    style.Cancellable = cancelable;
    style.WindowSize = windowSize;
    // Neutral supplies the -1 for failures, while Convert passes the platform's answer through as
    // it is, so an answer of 1 reaches the callback as 1. The start lambda refers to the local
    // style, so it must run before ShowDialog returns.
    AsyncCall<CodesAt::None, int32_t, DialogCallback, std::tuple<int>>{
        .Label = Label("ShowDialog>"),
        .Done = std::move(callback),
        .Neutral = {-1},
        .Convert = [](const int32_t& answer) { return std::optional<std::tuple<int>>(std::tuple<int>(answer)); },
        .StartLabel = Label("ShowDialog, ")}
        .Run([&] { return GetProvider()->ShowDialog(style); });
}

} // namespace Marlo
