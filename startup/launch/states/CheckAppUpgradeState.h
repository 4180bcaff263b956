#pragma once
// Launch::CheckAppUpgradeState: the version check and the application
// upgrade prompt.
//
// Entering: the tips line shows "version_verifing"; in SDK mode the device
// facade is asked for its id once; then "version.bin" is fetched from every
// web address at once (HttpHelper::GetTextParallel, HTTP-DNS as the
// configuration says). A failed fetch, and a text that is no version record
// (an empty one included), show the alert whose one button fetches the same
// file again without HTTP-DNS; an empty address list fails the same way, so
// the launcher never waits on nothing.
//
// "version.bin" brings the white and boss lists (when not empty). Under store
// review the record is fetched again from "version_review.bin" (review_ver
// becomes this version, test mode off); on a whitelisted test device from
// "version_test.bin" (test mode on, review_ver "0.0.0"). The answering
// address goes first in AppConst::SortedWebAddr, the others follow in their
// configured order, and the record becomes AppConst::RemoteVer.
//
// When the installed version is older than the record's app_ver
// (UpgradeDecision) the upgrade prompt starts and the state stays: the
// application-upgrade record is fetched (UpgradeInfoFetch) and the user is
// sent to its appUrl or marketUrl; a missing, failed or unusable record falls
// back to the channel's upgradeUrl, then the record's upgrade_addr, and
// without any address the only button quits. The address goes to
// Application::OpenURL, which passes only http and https addresses on.
// Otherwise old packages ("*.apk" in the data folder) are removed on Android
// and the machine moves to ExportDatabaseState.
//
// DownloadAndInstallApp downloads a package through KWRFileDownloader into the
// data folder and hands it to the system installer (nothing in the launcher
// selects it today). Main thread only.

#include "startup/launch/AppUpgradeInfo.h"
#include "startup/launch/LaunchState.h"

#include "client/networking/HttpResult.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AlertPanel;
class RemoteVersion;

namespace Launch {

struct UpgradeInfoAnswer;

class CheckAppUpgradeState : public LaunchState {
    FSMING_TYPE_NAME(CheckAppUpgradeState, "Launch.CheckAppUpgradeState")

public:
    // Launcher text keys.
    static constexpr const char* kVersionVerifyingKey = "version_verifing";
    static constexpr const char* kHintKey = "hint";
    static constexpr const char* kNetAbnormalKey = "net_abnormal";
    static constexpr const char* kParseFailedKey = "parse_config_failed";
    static constexpr const char* kConfirmKey = "confirm";
    static constexpr const char* kNeedUpgradeKey = "app_need_upgrade";
    static constexpr const char* kGotoUpdateKey = "goto_update";
    static constexpr const char* kDownloadAndInstallKey = "download_and_install";
    static constexpr const char* kDownloadingAppKey = "downloading_app";
    static constexpr const char* kDownloadFailedKey = "app_download_failed";
    static constexpr const char* kInstallFailedKey = "install_failed";

    // The test record's review version.
    static constexpr const char* kNoReviewVersion = "0.0.0";
    static constexpr const char* kUpgradeRecordFolder = "/client/apps/";
    static constexpr const char* kUpgradeRecordExtension = ".json";
    static constexpr const char* kApkExtension = ".apk";
    static constexpr const char* kClearApksError = "CheckAppUpgradeState.TryClearApks:Error:";
    static constexpr const char* kApkExistsLog = "apk file exists:";
    static constexpr const char* kRefusedPackageLog = "CheckAppUpgradeState.DownloadAndInstallApp> no file name in the address";
    static constexpr const char* kNoPathLog = "CheckAppUpgradeState.RequestVersionFile> ";
    static constexpr const char* kProgressFormat = "{0:F1}M/{1:F1}M({2:F1}M/s)";
    static constexpr double kBytesPerMiB = 1048576.0;
    // Package download: tries, and the time-out of each try (it resumes the
    // partial file, so a cut try loses nothing; a stalled one is cut sooner
    // by the downloader's own watchdog).
    static constexpr int32_t kPackageTryTimes = 10;
    static constexpr int32_t kPackageRequestTimeoutSeconds = 1800;
    static constexpr float kInstallDelaySeconds = 0.1f;

    CheckAppUpgradeState();
    ~CheckAppUpgradeState() override;

    void Enter();

    // Downloads the package at `address` (unless it is already there) and
    // installs it; a failure shows the alert that leads to the store page.
    void DownloadAndInstallApp(const std::string& address);

    // The application-upgrade record's address: the first web address +
    // "/client/apps/" + channel (+ "_" + sub-channel) + ".json?time=" + the
    // local clock in ticks; empty without web addresses.
    static std::string UpgradeRecordUrl();
    // The record when the text is one JSON object of it, else null.
    static std::shared_ptr<RemoteVersion> ParseVersionRecord(const std::string& text);

    // --- inspection ---
    const std::string& BackupUpgradeAddr() const noexcept { return _backupUpgradeAddr; }
    const std::optional<AppUpgradeInfo>& RemoteUpgradeInfo() const noexcept { return _remoteUpgradeInfo; }
    const std::string& LocalApkPath() const noexcept { return _localApkPath; }
    const std::string& AppDownloadUrl() const noexcept { return _appDownloadUrl; }

private:
    void RequestVersionFile(const std::string& file, bool httpDnsMode);
    void OnVersionFileAnswer(const std::string& file, const Networking::HttpResult& result);
    void ShowRetryAlert(const char* messageKey, const std::string& file);
    void ApplyLists(const RemoteVersion& record);
    void SortWebAddr(int32_t answeringIndex);

    void StartUpgradePrompt();
    void OnUpgradeInfoAnswer(const UpgradeInfoAnswer& answer);
    void ShowDefaultHint();
    void ShowJumpPrompt(const std::string& address);
    static void OpenAddress(const std::string& address);

    static void TryClearApks();

    void OnPackageResult(const std::string& address, const std::string& path, bool ok);
    void OnPackageProgress(int32_t present, int32_t total, int32_t bytesPerSecond);
    void InstallApp(const std::string& address, const std::string& path);
    void OnAppPause(bool paused);
    void StopListeningToPause();

    std::string _backupUpgradeAddr;
    std::optional<AppUpgradeInfo> _remoteUpgradeInfo;
    std::string _localApkPath;
    std::string _appDownloadUrl;

    // Answers of an earlier request (before a retry or a new entry) are dropped.
    uint64_t m_RequestSerial = 0;
    KilnEngine::Coroutine m_UpgradeFetch;
    // The pause handler, one identity, so subscribing twice subscribes once.
    System::Action<bool> m_PauseHandler;
    KilnEngine::Ref<UpdateUI> m_PauseSource;
    KilnEngine::Ref<AlertPanel> m_InstallFailedAlert;
};

} // namespace Launch
