/*
 * Checks the remote version record at launch and decides whether the launcher goes on, retries or
 * asks for an upgrade. Enter requests the main version file; OnVersionFileAnswer may request a
 * review or test file in its place, and the record that ends this chain is stored in AppConst. An
 * outdated application gets a prompt and the state is not left; otherwise ExportDatabaseState
 * follows. The package path downloads a file, passes it to the SDK and uses the screen's resume
 * event to notice that the install did not happen.
 */
#include "startup/launch/states/CheckAppUpgradeState.h"

#include "client/download/KWRFileDownloader.h"
#include "client/networking/HttpHelper.h"
#include "client/report/CallStack.h"
#include "client/report/ReportManager.h"
#include "foundation/CoroutineManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "startup/launch/AlertPanel.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/UpdateUI.h"
#include "startup/launch/UpgradeDecision.h"
#include "startup/launch/UpgradeInfoFetch.h"
#include "startup/launch/states/ExportDatabaseState.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/Json.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include <any>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace Launch {

namespace {

namespace fs = std::filesystem;
using KilnEngine::Application;
using KilnEngine::Debug;
using KilnEngine::Ref;
using Networking::HttpResult;

std::string Text(const char* key) { return BootDbc::GetUILang(key); }

float Seconds(const HttpResult& result) { return static_cast<float>(result.DurationMillis) / 1000.0f; }

// White and boss list entries "name:device" count by their device part.
AppConst::StringSet EntrySet(const std::vector<std::string>& entries) {
    AppConst::StringSet set;
    for (const std::string& entry : entries) {
        const std::vector<std::string> parts = System::StringUtil::Split(entry, ':');
        // An entry without a colon is kept whole, and "a:b:c" yields "b".
        set.insert(parts.size() >= 2 ? parts[1] : entry);
    }
    return set;
}

// A package file name taken from an address: one plain name, nothing that
// could point elsewhere in the data folder.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // Forward slashes are not tested because the caller has already cut the name after the
        // last one. The cast keeps bytes from 0x80 up from turning negative and being taken for
        // control characters.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

} // namespace

CheckAppUpgradeState::CheckAppUpgradeState() {
    // Built once and kept, so that the same delegate is used to subscribe and to unsubscribe.
    m_PauseHandler = Guard<bool>([this](bool paused) { OnAppPause(paused); });
}

// The pause handler captures this object, so it must be off the screen's event before the object
// is gone; the running fetch is stopped as well.
CheckAppUpgradeState::~CheckAppUpgradeState() {
    StopListeningToPause();
    m_UpgradeFetch.Stop();
}

void CheckAppUpgradeState::Enter() {
    // The instance is reused when the machine enters it again.
    _backupUpgradeAddr.clear();
    _remoteUpgradeInfo.reset();
    _localApkPath.clear();
    _appDownloadUrl.clear();
    m_UpgradeFetch.Stop();
    StopListeningToPause();

    Entered(true);
    if (Ref<UpdateUI> ui = UI()) ui->ShowTips(Text(kVersionVerifyingKey), true);
    // Asked once so the SDK has the id at hand; the answer is not needed here.
    if (AppConst::SdkMode()) Foundation::Seams::SdkFacades::Current()->GetDeviceId();
    // Only this first request follows the configured HTTP DNS mode; retries and the review and
    // test files are requested with it off.
    RequestVersionFile(AppConst::VerFileName, AppConst::HttpDnsMode);
}

// ---- Version files ----

void CheckAppUpgradeState::RequestVersionFile(const std::string& file, bool httpDnsMode) {
    // Each request takes a new number, which makes the answers of all earlier requests stale.
    const uint64_t serial = ++m_RequestSerial;
    std::string path;
    try {
        path = AppConst::GetVerFileDownloadPath(file);
    } catch (...) {
        // A configuration the path can't be built from: the user can only retry.
        const std::string reason = System::DescribeException(std::current_exception());
        Debug::LogError(kNoPathLog + reason);
        HttpResult failed;
        failed.Err = reason;
        // The failure goes through the ordinary answer handling, so it is reported and offered for
        // retry like a network failure.
        OnVersionFileAnswer(file, failed);
        return;
    }
    if (Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoReqVersionFileBegin(path);
    // An unset address list is passed on as an empty one.
    const std::vector<std::string> webAddr = AppConst::WebAddr().value_or(std::vector<std::string>{});
    Networking::HttpHelper::GetTextParallel(
        webAddr, path, Guard<const HttpResult&>([this, file, serial](const HttpResult& result) {
            // Drops an answer that a newer request has overtaken; otherwise two answers could both
            // drive the state onward.
            if (serial != m_RequestSerial) return;
            OnVersionFileAnswer(file, result);
        }),
        AppConst::HttpRequestTimeoutMillis, AppConst::HttpReadWriteTimeoutMillis, httpDnsMode);
}

// Returns null for malformed JSON, for a value that is not an object and for fields that can't be
// converted, so the caller has one failure to test.
std::shared_ptr<RemoteVersion> CheckAppUpgradeState::ParseVersionRecord(const std::string& text) {
    try {
        const System::Json::ordered_json value = System::Json::ParseValue(text);
        if (!value.is_object()) return nullptr;
        return std::make_shared<RemoteVersion>(System::Json::FromJson<RemoteVersion>(value));
    } catch (...) {
        return nullptr;
    }
}

// Handles the answers for all three version files. Failures end in a retry alert; the main file
// may lead to one more request; what remains is stored and compared with the installed version.
void CheckAppUpgradeState::OnVersionFileAnswer(const std::string& file, const HttpResult& result) {
    const float seconds = Seconds(result);
    if (!result.Err.empty()) Manager::ReportManager::DoCatchLog(result.Err);
    Ref<Manager::ReportManager> telemetry = ReportMgr();
    if (telemetry) telemetry->DoDownload(result.OK, seconds, result.Size, result.Host, result.Ip, result.Url);
    if (!result.OK) {
        if (telemetry) telemetry->DoReqVersionFileEnd(result.Url, false, seconds, result.Err);
        ShowRetryAlert(kNetAbnormalKey, file);
        return;
    }
    std::shared_ptr<RemoteVersion> record = ParseVersionRecord(result.Text);
    // The request counts as successful for telemetry even if the text can't be parsed; that
    // failure is reported separately below.
    if (telemetry) telemetry->DoReqVersionFileEnd(result.Url, true, seconds, result.Text);
    if (!record) {
        if (telemetry) telemetry->DoParseVersionFileFailed(result.Url, result.Text);
        ShowRetryAlert(kParseFailedKey, file);
        return;
    }

    if (file == AppConst::VerFileName) {
        // The lists are taken from the main file only, before any redirect, so they are in place
        // even when the review or test file supplies the final record.
        ApplyLists(*record);
        // Reviewing is tested first, so a record that is both under review and in whitelist
        // testing leads to the review file.
        if (record->IsReviewing()) {
            RequestVersionFile(AppConst::ReviewVerFileName, false);
            return;
        }
        if (record->IsWhitelistTesting()) {
            RequestVersionFile(AppConst::TestVerFileName, false);
            return;
        }
    } else if (file == AppConst::ReviewVerFileName) {
        // The review file's own flags are overridden: the installed version becomes the reviewed
        // one and test mode is off. The test file below gets the opposite treatment, so the stored
        // record matches the route that led to it.
        record->review_ver = Application::version();
        record->test_mode = false;
    } else if (file == AppConst::TestVerFileName) {
        record->test_mode = true;
        record->review_ver = std::string(kNoReviewVersion);
    }

    // Reached only with the final record, so the order follows the host that served that file and
    // not the one that served the redirecting main file.
    SortWebAddr(result.Index);
    // Stored before the version comparison, so the record is available in AppConst even when the
    // upgrade prompt stops the launch.
    AppConst::set_RemoteVer(record);

    if (UpgradeDecision::NeedsUpgrade(record->app_ver, Application::version())) {
        // No transition follows here: the machine remains in this state while the prompt is up.
        StartUpgradePrompt();
        return;
    }
    if (Application::platform() == KilnEngine::RuntimePlatform::Android) TryClearApks();
    Transit<ExportDatabaseState>();
}

// Confirming requests the same file again, so a failed review or test file is retried itself
// without going back to the main one.
void CheckAppUpgradeState::ShowRetryAlert(const char* messageKey, const std::string& file) {
    UpdateHelper::ShowAlert(Text(kHintKey), Text(messageKey), Text(kConfirmKey),
                            Guard<>([this, file] { RequestVersionFile(file, false); }), std::nullopt,
                            System::Action<>(), false);
}

void CheckAppUpgradeState::ApplyLists(const RemoteVersion& record) {
    // A missing or empty list leaves the set already in AppConst unchanged; it does not clear it.
    if (record.whitelist && !record.whitelist->empty()) AppConst::set_WhitelistSet(EntrySet(*record.whitelist));
    if (record.bosslist && !record.bosslist->empty()) AppConst::set_BosslistSet(EntrySet(*record.bosslist));
}

// Puts the host that answered first and keeps the others in their order: index 2 of a, b, c gives
// c, a, b. An index outside the list, such as -1, keeps the configured order.
void CheckAppUpgradeState::SortWebAddr(int32_t answeringIndex) {
    const std::vector<std::string> webAddr = AppConst::WebAddr().value_or(std::vector<std::string>{});
    std::vector<std::string> sorted;
    sorted.reserve(webAddr.size());
    const bool known = answeringIndex >= 0 && static_cast<size_t>(answeringIndex) < webAddr.size();
    if (known) sorted.push_back(webAddr[static_cast<size_t>(answeringIndex)]);
    for (size_t i = 0; i < webAddr.size(); ++i) {
        if (known && i == static_cast<size_t>(answeringIndex)) continue;
        sorted.push_back(webAddr[i]);
    }
    AppConst::set_SortedWebAddr(std::move(sorted));
}

// ---- Upgrade prompt ----

std::string CheckAppUpgradeState::UpgradeRecordUrl() {
    const std::optional<std::vector<std::string>> webAddr = AppConst::WebAddr();
    if (!webAddr || webAddr->empty()) return std::string();
    std::string channel;
    if (std::shared_ptr<RuntimeChannelInfo> info = RuntimeChannelInfo::current()) {
        channel = info->channelName.value_or(std::string());
        if (info->subName && !info->subName->empty()) channel += "_" + *info->subName;
    }
    // The channel's sub name is joined with an underscore, so channel "x" with sub name "y" asks
    // for "x_y". The time in the query changes from call to call, which keeps a cache from
    // matching an older address.
    return webAddr->front() + kUpgradeRecordFolder + channel + kUpgradeRecordExtension +
           "?time=" + std::to_string(System::Clock::LocalNowTicks());
}

// Without any web address there is nowhere to fetch the record from, so the default hint is shown
// at once.
void CheckAppUpgradeState::StartUpgradePrompt() {
    const std::string url = UpgradeRecordUrl();
    if (url.empty()) {
        ShowDefaultHint();
        return;
    }
    // An earlier fetch is stopped first so that its callback can't open a second prompt.
    m_UpgradeFetch.Stop();
    m_UpgradeFetch = UpgradeInfoFetch::Start(
        url, Guard<const UpgradeInfoAnswer&>([this](const UpgradeInfoAnswer& answer) { OnUpgradeInfoAnswer(answer); }));
}

// Picks the address to offer: the record's appUrl, then its marketUrl. A 404, a failed fetch, an
// unreadable record or one with neither address falls back to the default hint.
void CheckAppUpgradeState::OnUpgradeInfoAnswer(const UpgradeInfoAnswer& answer) {
    if (answer.kind != UpgradeInfoAnswer::Kind::Answered) {
        ShowDefaultHint();
        return;
    }
    _remoteUpgradeInfo = AppUpgradeInfo::Parse(answer.text);
    if (!_remoteUpgradeInfo) {
        ShowDefaultHint();
        return;
    }
    const AppUpgradeInfo& info = *_remoteUpgradeInfo;
    if (info.appUrl && !info.appUrl->empty()) {
        _backupUpgradeAddr = info.marketUrl.value_or(std::string());
        ShowJumpPrompt(*info.appUrl);
    } else if (info.marketUrl && !info.marketUrl->empty()) {
        ShowJumpPrompt(*info.marketUrl);
    } else {
        ShowDefaultHint();
    }
}

// The channel's own upgradeUrl wins over the configured address. With neither there is nowhere to
// send the user, and the alert's button quits the application.
void CheckAppUpgradeState::ShowDefaultHint() {
    std::string address;
    std::shared_ptr<RuntimeChannelInfo> channel = RuntimeChannelInfo::current();
    if (channel && channel->upgradeUrl && !channel->upgradeUrl->empty()) {
        address = *channel->upgradeUrl;
    } else {
        address = AppConst::UpgradeAddr().value_or(std::string());
    }
    _backupUpgradeAddr = address;
    if (!address.empty()) {
        ShowJumpPrompt(address);
        return;
    }
    UpdateHelper::ShowAlert(Text(kHintKey), Text(kNeedUpgradeKey), Text(kConfirmKey),
                            System::Action<>([] { Application::Quit(); }), std::nullopt, System::Action<>(), false);
}

void CheckAppUpgradeState::ShowJumpPrompt(const std::string& address) {
    _backupUpgradeAddr = address;
    // Stays open after the click: the launcher goes no further.
    UpdateHelper::ShowAlert(Text(kHintKey), Text(kNeedUpgradeKey), Text(kGotoUpdateKey),
                            System::Action<>([address] { OpenAddress(address); }), std::nullopt, System::Action<>(),
                            true);
}

void CheckAppUpgradeState::OpenAddress(const std::string& address) {
    // OpenURL hands only http and https addresses to the system (and warns about the rest).
    Application::OpenURL(address);
}

// Deletes files with the package extension directly inside the data folder; subfolders are not
// searched. The error_code overloads report filesystem failures without throwing, so a failed
// sweep is logged and the launch continues.
void CheckAppUpgradeState::TryClearApks() {
    const std::string folder = Application::persistentDataPath();
    std::error_code error;
    // No data folder yet: no old package either.
    if (folder.empty() || !fs::is_directory(folder, error)) return;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        if (path.extension() != kApkExtension) continue;
        // Looks at the entry itself without following links, so a link to a folder is not taken
        // for a folder and only the link is removed.
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        if (fs::is_directory(status)) continue;
        fs::remove(path, error);
        // The first failure ends the sweep and leaves the remaining packages in place; the error
        // is logged after the loop.
        if (error) break;
    }
    if (error) Debug::LogError(kClearApksError + error.message() + "\n" + Manager::CallStack::Current());
}

// ---- Package download and install ----

void CheckAppUpgradeState::DownloadAndInstallApp(const std::string& address) {
    if (Ref<UpdateUI> ui = UI()) {
        ui->SetProgressBarActive(true);
        ui->ShowTips(Text(kDownloadingAppKey), true);
        ui->SetProgressBar(0.0f);
    }
    // "files/game.apk" gives "game.apk", and an address without a slash is used whole. An address
    // ending in a slash gives an empty name, which is refused below.
    const size_t slash = address.rfind('/');
    const std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    const std::string folder = Application::persistentDataPath();
    if (folder.empty() || !IsPlainFileName(name)) {
        Debug::LogError(kRefusedPackageLog);
        OnPackageResult(address, std::string(), false);
        return;
    }
    const std::string path = folder + "/" + name;
    std::error_code error;
    // A regular file already under this name is passed on for install without a new download.
    if (fs::is_regular_file(path, error)) {
        OnPackageResult(address, path, true);
        return;
    }
    // The time goes in as a further parameter if the address already has a query: "a.apk?x=1"
    // becomes "a.apk?x=1&time=...". The file name on disk is not affected.
    const std::string url = address + (address.find('?') != std::string::npos ? "&time=" : "?time=") +
                            std::to_string(System::Clock::LocalNowTicks());
    _localApkPath = path;
    Ref<Networking::KWRFileDownloader> downloader = ManagerBuilder::Get<Networking::KWRFileDownloader>();
    if (!downloader) {
        OnPackageResult(address, path, false);
        return;
    }
    downloader->EnqueueTask(
        url, path,
        Guard<std::string, bool>([this, address, path](std::string, bool ok) { OnPackageResult(address, path, ok); }),
        Guard<std::string, int32_t, int32_t, int32_t>(
            [this](std::string, int32_t present, int32_t total, int32_t speed) { OnPackageProgress(present, total, speed); }),
        kPackageTryTimes, true, false, kPackageRequestTimeoutSeconds);
}

void CheckAppUpgradeState::OnPackageProgress(int32_t present, int32_t total, int32_t bytesPerSecond) {
    Ref<UpdateUI> ui = UI();
    if (!ui) return;
    // Dividing as doubles avoids integer division, which would give 0 until the end. A total of
    // zero or less shows 0 instead of dividing by it.
    const float value = total > 0 ? static_cast<float>(static_cast<double>(present) / static_cast<double>(total)) : 0.0f;
    ui->SetProgressBar(value, System::Format(kProgressFormat, present / kBytesPerMiB, total / kBytesPerMiB,
                                             bytesPerSecond / kBytesPerMiB));
}

// Success installs after a delay; failure shows an alert that leads to a store page.
void CheckAppUpgradeState::OnPackageResult(const std::string& address, const std::string& path, bool ok) {
    if (ok) {
        CoroutineManager::DelayCall(Guard<std::any>([this, address, path](std::any) { InstallApp(address, path); }),
                                    kInstallDelaySeconds);
        return;
    }
    // The record's marketUrl is preferred, and the address last saved by a prompt serves when the
    // record has none.
    std::string storePage = _backupUpgradeAddr;
    if (_remoteUpgradeInfo && _remoteUpgradeInfo->marketUrl && !_remoteUpgradeInfo->marketUrl->empty())
        storePage = *_remoteUpgradeInfo->marketUrl;
    UpdateHelper::ShowAlert(Text(kHintKey), Text(kDownloadFailedKey), Text(kGotoUpdateKey),
                            System::Action<>([storePage] { OpenAddress(storePage); }), std::nullopt,
                            System::Action<>(), true);
}

void CheckAppUpgradeState::InstallApp(const std::string& address, const std::string& path) {
    std::error_code error;
    // The check only feeds the log line; the SDK is asked to install whatever it finds.
    const bool exists = fs::exists(path, error);
    Debug::Log(kApkExistsLog + path + " >" + (exists ? "True" : "False"));
    _appDownloadUrl = address;
    if (Ref<UpdateUI> ui = UI()) {
        // Subscribing happens before the installer opens so that the return from it is seen.
        // Removing the old subscription first keeps a second install from registering the handler
        // twice.
        StopListeningToPause();
        ui->OnAppPause += m_PauseHandler;
        // Remembered so that the handler is later removed from the same screen it was added to.
        m_PauseSource = ui;
    }
    Foundation::Seams::SdkFacades::Current()->InstallApk(path);
}

void CheckAppUpgradeState::OnAppPause(bool paused) {
    // Only a resume counts, and only once InstallApp has recorded an address.
    if (paused || _appDownloadUrl.empty()) return;
    // Back from the installer without having been replaced: the install did not happen.
    if (m_InstallFailedAlert) return;
    const std::string address = _appDownloadUrl;
    m_InstallFailedAlert = UpdateHelper::ShowAlert(Text(kHintKey), Text(kInstallFailedKey), Text(kGotoUpdateKey),
                                                   System::Action<>([address] { OpenAddress(address); }),
                                                   std::nullopt, System::Action<>(), true);
}

// Can be called repeatedly: after the first call the source is null and nothing is removed.
void CheckAppUpgradeState::StopListeningToPause() {
    if (m_PauseSource) m_PauseSource->OnAppPause -= m_PauseHandler;
    m_PauseSource = nullptr;
}

} // namespace Launch
