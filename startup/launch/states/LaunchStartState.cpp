/*
 * Chooses the launch route from the update mode, the editor flag and the platform. Outside update
 * mode the routes differ in how the version record is obtained, but they meet in PrepareAssets,
 * whose callback picks the next state. The web route is asynchronous, so there the answer's
 * callback calls PrepareAssets, not Enter.
 */
#include "startup/launch/states/LaunchStartState.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "client/web/KWRManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/helper/Util.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/states/CheckAppUpgradeState.h"
#include "startup/launch/states/ExportDatabaseState.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/ShowUserAgreementState.h"

#include "kiln/base/StringUtil.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/StreamingAssets.h"
#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/WebRequest.h"

#include <memory>
#include <optional>

namespace Launch {

namespace {
using KilnEngine::Application;
using KilnEngine::RuntimePlatform;

// Also matches folders that start with "https".
constexpr const char* kHttpPrefix = "http";
constexpr const char* kFilePrefix = "file";
constexpr const char* kFileScheme = "file://";
} // namespace

void LaunchStartState::Enter() {
    if (KilnEngine::Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoLaunchBegin();
    Entered(true);
    if (AppConst::UpdateMode) {
        if (AppConst::SdkMode()) {
            Transit<ShowUserAgreementState>();
        } else {
            Transit<CheckAppUpgradeState>();
        }
        return;
    }
    // Tested before the platform, so the editor takes this branch whatever platform() returns.
    // Preparation follows even when the packaged version is absent or unreadable.
    if (Application::isEditor()) {
        ReadPackagedVersion();
        PrepareAssets();
    } else if (Application::platform() == RuntimePlatform::WebGLPlayer) {
        // PrepareAssets is not called here: it has to wait until the fetched record has been
        // applied.
        FetchWebVersion();
    } else {
        PrepareAssets();
    }
}

std::string LaunchStartState::WebVersionFileUrl() {
    std::string url = AppConst::GetWebGlCDNStreamingAssetURL() + kVersionFileUrlSuffix;
    using System::StringUtil::StartsWith;
    if (!StartsWith(url, kHttpPrefix) && !StartsWith(url, kFilePrefix)) url = kFileScheme + url;
    return url;
}

void LaunchStartState::ReadPackagedVersion() {
    // A missing file is not an error: the current record stays and nothing is logged.
    if (!KilnEngine::StreamingAssets::Exists(AppConst::VerFileName)) return;
    std::optional<std::string> text = KilnEngine::StreamingAssets::ReadAllText(AppConst::VerFileName);
    // A failed read is passed on as empty text, so it is handled in the same place as text that
    // does not parse.
    ApplyVersionText(text.value_or(std::string()));
}

bool LaunchStartState::ApplyVersionText(const std::string& text) {
    std::optional<RemoteVersion> record;
    if (!Helper::Util::TryFromJson<RemoteVersion>(text, record)) {
        // The current record stays; the launch goes on with it.
        KilnEngine::Debug::LogError(kUnreadableVersionLog + text);
        return false;
    }
    // Reached only with a fully parsed record, so bad text can't leave the current record half
    // replaced. Neither caller uses the return value.
    AppConst::set_RemoteVer(std::make_shared<RemoteVersion>(std::move(*record)));
    return true;
}

void LaunchStartState::FetchWebVersion() {
    KilnEngine::Ref<Manager::KWRManager> web = Networking::HttpHelper::KwrMgr();
    const std::string url = WebVersionFileUrl();
    if (!web) {
        KilnEngine::Debug::LogError(kWebVersionFailedLog + url);
        // Returning without PrepareAssets ends the launch at this state, as a failed fetch does
        // below.
        return;
    }
    // The address is captured by value because the callback outlives this method and needs it for
    // the log.
    auto answered = Guard<std::shared_ptr<KilnEngine::Networking::WebRequest>>(
        [this, url](std::shared_ptr<KilnEngine::Networking::WebRequest> request) {
            if (!request || !request->error().empty()) {
                KilnEngine::Debug::LogError(kWebVersionFailedLog + url + (request ? ", " + request->error() : ""));
                return;
            }
            std::shared_ptr<KilnEngine::Networking::DownloadHandler> body = request->downloadHandler();
            // A missing body becomes empty text. Unlike a failed request, an answer that does not
            // parse still lets the launch go on to the assets.
            ApplyVersionText(body ? body->text() : std::string());
            PrepareAssets();
        });
    web->Get(url, answered, kWebRequestTimeoutMillis, kWebReadWriteTimeoutMillis, kWebRetryCount, kWebRetryIntervalMs);
}

void LaunchStartState::PrepareAssets() {
    Seams::AssetsPreparation::Prepare(Guard<>([this] {
        // The editor is no phone, whatever platform it builds for.
        const bool mobileDevice = Application::isMobilePlatform() && !Application::isEditor() &&
                                  Application::platform() != RuntimePlatform::WebGLPlayer;
        // Decided once the assets are ready. Mobile devices go through the export first, because
        // their saved list and record may be absent or belong to another application version; the
        // rest hand over directly.
        if (mobileDevice) {
            Transit<ExportDatabaseState>();
        } else {
            Transit<GotoLuaState>();
        }
    }));
}

} // namespace Launch
