/*
 * Carries a list of changed files through the storage and network questions, a download batch and
 * the final save, then starts the Lua state. Control runs from Enter through CheckStorage,
 * CheckCarrierData and StartDownload to Download, and comes back through the downloader's events,
 * where OnCompleted chooses Commit or ShowFailureAlert. Alert buttons close the loops by calling
 * an earlier step again. m_Serial changes whenever a run begins or ends, which lets a late DNS
 * answer be recognised and dropped.
 */
#include "startup/launch/states/UpdateHotFilesState.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/helper/Util.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/GC.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/UpdateUI.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/states/GotoLuaState.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Launch {

namespace {

using KilnEngine::Ref;
using Manager::ReportManager;
using Networking::DownloadCompletedEventArgs;
using Networking::DownloadProgressChangedEventArgs;
using Networking::ZUZUvezeverev;

constexpr float kMillisPerSecond = 1000.0f;
constexpr int kPercent = 100;

// Telemetry takes 32-bit counts.
int32_t Clamp32(int64_t value) {
    // Negative values become 0 and large ones stop at 2147483647. Without the clamp, a total of
    // 3221225472 bytes would reach telemetry as -1073741824.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

UpdateHotFilesState::UpdateHotFilesState() = default;
UpdateHotFilesState::~UpdateHotFilesState() {
    // The downloader's own destructor stops a running batch without an event.
    Unsubscribe();
}

int64_t UpdateHotFilesState::RemainingBytes(const FileList& files, bool measureAgain) {
    int64_t remaining = 0;
    for (const std::shared_ptr<Networking::DownloadFile>& file : files) {
        // Null entries are tolerated and count as nothing, as in the total that Enter builds.
        if (!file) continue;
        // Putting the marker back makes GetSeekOffset measure the partial file again instead of
        // returning the remembered length.
        if (measureAgain) file->SeekOffset = Networking::DownloadFile::kNotMeasured;
        // A partial file longer than expected counts as 0. With size 100 and offset 120, a plain
        // difference of -20 would hide 20 bytes that another file still needs.
        remaining += std::max<int64_t>(file->FileBytes - file->GetSeekOffset(), 0);
    }
    return remaining;
}

int32_t UpdateHotFilesState::NeededMiB(int64_t bytes) {
    if (bytes <= 0) return 0;
    // Adding one byte less than a MiB before dividing rounds up: 1 byte and 1048576 bytes both
    // give 1, while 1048577 bytes give 2.
    return Clamp32((bytes + kBytesPerMiB - 1) / kBytesPerMiB);
}

bool UpdateHotFilesState::NeedsCarrierPrompt(int64_t remainingBytes, KilnEngine::NetworkReachability reachability) {
    // The comparison is strict, so exactly 5242880 bytes are fetched without asking, and other
    // kinds of connection do not prompt at any size.
    return reachability == KilnEngine::NetworkReachability::ReachableViaCarrierDataNetwork &&
           remainingBytes > CARRIER_DATA_UPDATE_BYTES_LIMIT;
}

std::string UpdateHotFilesState::CarrierPromptText(int64_t remainingBytes) {
    // Hundredths rounded to nearest, ties to even (the default rounding mode).
    const double hundredths = std::nearbyint(static_cast<double>(remainingBytes) * kPercent / kBytesPerMiB);
    // For 5295309 bytes the rounded value is 505: the whole part is 5, the fraction is 5, and the
    // padded ".0" yields "5.05". Without the padding it would read "5.5".
    const auto whole = static_cast<int64_t>(hundredths);
    const int64_t fraction = whole % kPercent;
    const std::string mib = std::to_string(whole / kPercent) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
    const std::string text = BootDbc::GetUILang(kWifiPromptKey);
    try {
        return System::Format(text, mib);
    } catch (...) {
        // A packaged text with stray braces is still worth showing.
        return text;
    }
}

std::string UpdateHotFilesState::ProgressText(int64_t received, int64_t total, int64_t bytesPerSecond) {
    const int64_t shown = std::min(received, total);
    // Integer division rounds down, so 1999 of 2000 bytes shows 99 and 100 appears only once
    // everything has arrived. A total of 0 shows 0 instead of dividing by zero.
    const int64_t percent = total > 0 ? shown * kPercent / total : 0;
    return System::Format(kProgressFormat, percent, Helper::Util::B2MB(shown), Helper::Util::B2MB(total),
                          Helper::Util::B2KBOrMB(bytesPerSecond));
}

void UpdateHotFilesState::Enter(std::string hotFilesInfo, FileList downloadFiles) {
    Entered(true);
    // A DNS answer still pending from an earlier entry no longer matches after this, so it cannot
    // start a download with the new list.
    ++m_Serial;
    m_HotFilesInfo = std::move(hotFilesInfo);
    m_DownloadFiles = std::move(downloadFiles);
    // Two sizes are kept: m_TotalBytes is the full size of the list and goes to telemetry, while
    // m_RemainingBytes leaves out what partial files already hold and drives the storage and
    // mobile-data questions.
    m_TotalBytes = 0;
    for (const auto& file : m_DownloadFiles)
        if (file) m_TotalBytes += file->FileBytes;
    if (Ref<UpdateUI> ui = UI()) ui->ShowTips(BootDbc::GetUILang(kUpdatingKey), true);
    m_RemainingBytes = RemainingBytes(m_DownloadFiles, false);
    if (m_DownloadFiles.empty()) {
        // Nothing to fetch (the downloader would refuse the batch): the list stands as it is.
        Commit();
        return;
    }
    if (AppConst::SdkMode()) {
        CheckStorage();
    } else {
        CheckCarrierData();
    }
}

void UpdateHotFilesState::CheckStorage() {
    // The alert's button calls this method again with the same m_RemainingBytes, so only a
    // different answer from the SDK lets the launch continue. Each refusal is reported again.
    const int32_t mbSize = NeededMiB(m_RemainingBytes);
    if (Foundation::Seams::SdkFacades::Current()->IsStorageEnough(mbSize)) {
        CheckCarrierData();
        return;
    }
    if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->DoStorageNotEnough(mbSize);
    UpdateHelper::ShowAlert(BootDbc::GetUILang(kHintKey), BootDbc::GetUILang(kStorageNotEnoughKey),
                            BootDbc::GetUILang(kConfirmKey), Guard<>([this] { CheckStorage(); }), std::nullopt,
                            System::Action<>(), false);
}

void UpdateHotFilesState::CheckCarrierData() {
    // Reachability is read when this step runs, so a connection changed while the storage alert
    // was open is taken into account.
    if (!NeedsCarrierPrompt(m_RemainingBytes, KilnEngine::Application::internetReachability())) {
        StartDownload(true);
        return;
    }
    UpdateHelper::ShowAlert(BootDbc::GetUILang(kUpdateKey), CarrierPromptText(m_RemainingBytes),
                            BootDbc::GetUILang(kConfirmKey), Guard<>([this] { StartDownload(true); }), std::nullopt,
                            System::Action<>(), false);
}

void UpdateHotFilesState::StartDownload(bool httpDnsMode) {
    // The local copy is captured by the DNS callback below and compared with the member when the
    // answer arrives.
    const uint64_t serial = ++m_Serial;
    if (Ref<ReportManager> telemetry = ReportMgr()) {
        telemetry->DoHotUpdateBegin(Clamp32(m_TotalBytes), Clamp32(static_cast<int64_t>(m_DownloadFiles.size())));
    }
    if (Ref<UpdateUI> ui = UI()) {
        ui->SetProgressBarActive(true);
        ui->ResetProgressBar();
    }
    // This must come before the members are replaced: it needs the old downloader together with
    // the very handlers that were attached to it.
    Unsubscribe();
    m_Downloader = std::make_unique<ZUZUvezeverev>();
    m_CompletedHandler = Guard<ZUZUvezeverev*, const DownloadCompletedEventArgs&>(
        [this](ZUZUvezeverev*, const DownloadCompletedEventArgs& e) { OnCompleted(e); });
    m_ProgressHandler = Guard<ZUZUvezeverev*, const DownloadProgressChangedEventArgs&>(
        [this](ZUZUvezeverev*, const DownloadProgressChangedEventArgs& e) { OnProgress(e); });
    // Both handlers are attached before Download can run, because a refused batch reports its
    // completion inside that call and the launch would otherwise wait for an event already gone.
    m_Downloader->DownloadCompleted += m_CompletedHandler;
    m_Downloader->DownloadProgressChanged += m_ProgressHandler;

    const std::vector<std::string> webAddr = AppConst::SortedWebAddr();
    // Both the caller and the global setting must agree. The retry after a failure passes false
    // and therefore downloads with an empty result list.
    if (httpDnsMode && AppConst::HttpDnsMode) {
        Networking::HttpHelper::ResolveUrls(
            webAddr,
            Guard<std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>>(
                [this, serial, webAddr](std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> results) {
                    if (serial == m_Serial) Download(webAddr, results);
                }),
            false);
    } else {
        Download(webAddr, {});
    }
}

void UpdateHotFilesState::Download(const std::vector<std::string>& webAddr,
                                   const std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>& dnsResults) {
    if (!m_Downloader) return;
    // A refusal raises the completion event inside this call.
    m_Downloader->Download(webAddr, dnsResults, m_DownloadFiles, AppConst::DownloadRequestTimeoutMillis(),
                           AppConst::DownloadReadWriteTimeoutMillis(), AppConst::DownloadNoSpeedTimeoutMillis());
}

void UpdateHotFilesState::OnProgress(const DownloadProgressChangedEventArgs& e) {
    Ref<UpdateUI> ui = UI();
    if (!ui) return;
    const int64_t total = e.TotalBytesToReceive();
    // Capping at the total keeps the bar's value from passing 1, and a total of 0 leaves it at 0.
    const int64_t received = std::min(e.BytesReceived(), total);
    const float value = total > 0 ? static_cast<float>(static_cast<double>(received) / static_cast<double>(total)) : 0.0f;
    ui->SetProgressBar(value, ProgressText(received, total, e.BytesSpeed()));
}

void UpdateHotFilesState::OnCompleted(const DownloadCompletedEventArgs& e) {
    // The run is closed off before its result is handled. Detaching ahead of Close means that an
    // event raised by Close could not enter this method a second time.
    ++m_Serial;
    Unsubscribe();
    if (m_Downloader) m_Downloader->Close();
    // A cancelled batch sends no end report, yet it still takes the failure branch below and shows
    // the alert.
    if (!e.Cancelled()) {
        if (Ref<ReportManager> telemetry = ReportMgr()) {
            telemetry->DoHotUpdateEnd(e.OK(), Clamp32(m_TotalBytes), Clamp32(static_cast<int64_t>(m_DownloadFiles.size())),
                                      Clamp32(e.BytesReceived()), static_cast<float>(e.TimeSpanMillis()) / kMillisPerSecond);
        }
    }
    if (!e.Cancelled() && e.OK()) {
        Commit();
    } else {
        if (!e.Error().empty()) KilnEngine::Debug::LogWarning("UpdateHotFilesState.OnCompleted> " + e.Error());
        ShowFailureAlert();
    }
}

void UpdateHotFilesState::Commit() {
    if (Ref<UpdateUI> ui = UI()) ui->SetProgressBarActive(false);
    Manager::SaveManager& saved = *Manager::SaveManager::Instance();
    try {
        // The list first, the version record last: the record marks the update as done.
        saved.set_HotInfoSaved(m_HotFilesInfo);
    } catch (...) {
        Foundation::Seams::CatchLog::DoCatchLog(System::Format(kSaveCatchLog, System::DescribeException(std::current_exception())));
        ShowFailureAlert();
        // Returning here leaves the previous version record in place, so an unsaved list is not
        // marked as done.
        return;
    }
    const std::shared_ptr<RemoteVersion> remote = AppConst::RemoteVer();
    // An absent remote version is passed on as null; otherwise SaveManager receives a clone and
    // not the shared object.
    saved.set_VersionSaved(remote ? remote->Clone() : nullptr);
    // The transition happens only in this callback, so GotoLuaState does not begin until Prepare
    // has called back.
    Seams::AssetsPreparation::Prepare(Guard<>([this] {
        if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->ResetVersion();
        KilnEngine::GC::Collect();
        Transit<GotoLuaState>();
    }));
}

void UpdateHotFilesState::ShowFailureAlert() {
    UpdateHelper::ShowAlert(BootDbc::GetUILang(kHintKey), BootDbc::GetUILang(kNetAbnormalKey),
                            BootDbc::GetUILang(kConfirmKey), Guard<>([this] {
                                // The failed batch may have changed the partial files, so their
                                // remembered offsets are dropped before the same DownloadFile
                                // objects go into the next batch. StartDownload itself does not
                                // read m_RemainingBytes.
                                m_RemainingBytes = RemainingBytes(m_DownloadFiles, true);
                                StartDownload(false);
                            }),
                            std::nullopt, System::Action<>(), false);
}

void UpdateHotFilesState::Unsubscribe() {
    // There is no downloader before the first start, for example when the list was empty. After a
    // completed batch, a retry or the destructor calls this again on the same downloader.
    if (!m_Downloader) return;
    m_Downloader->DownloadCompleted -= m_CompletedHandler;
    m_Downloader->DownloadProgressChanged -= m_ProgressHandler;
}

} // namespace Launch
