/*
 * Brings the packaged file list and version record into the saved state when the saved pair does
 * not fit this installation. Enter starts two reads that run independently, and each handler
 * stores its own result and then calls TryGoOn, which acts as the meeting point and lets only the
 * second arrival through. The version record waits in m_ExportedVersion until the list's outcome
 * is known, since IsExported takes a saved record as proof of a finished export. m_Serial ties
 * each answer to the entry that asked for it, so late answers are dropped.
 */
#include "startup/launch/states/ExportDatabaseState.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "client/web/KWRManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/helper/Util.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/WebRequest.h"
#include "startup/launch/HotFileListParser.h"
#include "startup/launch/UpdateUI.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/ReqPrimaryConfState.h"

#include <exception>
#include <optional>

namespace Launch {

namespace {

using KilnEngine::Debug;
using KilnEngine::Ref;
using KilnEngine::Networking::WebRequest;
using Manager::ReportManager;

// Reported whenever a handler is given a null request, which also covers an address that could not
// be built.
constexpr const char* kNoRequestError = "no web request";

// The subtraction is done in double and only the difference is narrowed. At an uptime of 100000
// seconds a float moves in steps of about 0.008, so narrowing first would blur short reads.
float SecondsSince(double startSeconds) {
    return static_cast<float>(KilnEngine::Time::realtimeSinceStartupAsDouble() - startSeconds);
}

// A read counts when there is a request, its error text is empty and it has a download handler;
// the handlers rely on this before they dereference downloadHandler().
bool Succeeded(const std::shared_ptr<WebRequest>& request) {
    return request && request->error().empty() && request->downloadHandler();
}

// Gives telemetry a non-empty reason for each way Succeeded can fail; "no body" means the request
// had no error but also no download handler.
std::string ErrorOf(const std::shared_ptr<WebRequest>& request) {
    if (!request) return kNoRequestError;
    return request->error().empty() ? std::string("no body") : request->error();
}

} // namespace

ExportDatabaseState::ExportDatabaseState() = default;

// Needs both halves: a record whose app_ver matches, and the list file. With application version
// 1.2.0 and no CDN mapping version, a saved 1.1.0 gives false and the export runs; a matching
// record without its list gives false too.
bool ExportDatabaseState::IsExported() {
    Manager::SaveManager& saved = *Manager::SaveManager::Instance();
    const std::shared_ptr<RemoteVersion> local = saved.VersionSaved();
    if (!local || !local->app_ver) return false;
    const bool sameApp = *local->app_ver == KilnEngine::Application::version() ||
                         (AppConst::CDNMappingVersion && *local->app_ver == *AppConst::CDNMappingVersion);
    return sameApp && saved.IsHotInfoFileExists();
}

void ExportDatabaseState::Enter() {
    Entered(true);
    // Raised before the results are reset, so an answer still under way from an earlier entry
    // carries an older number and can't fill in this entry's results.
    ++m_Serial;
    m_HotInfoFileExportResult = kNotFinished;
    m_VersionFileExportResult = kNotFinished;
    m_ExportedVersion.reset();
    bool exported = false;
    try {
        exported = IsExported();
    } catch (...) {
        // The exception leaves exported false, so a saved state that can't be examined is replaced
        // by the packaged one instead of stopping the launch.
        Debug::LogError("ExportDatabaseState.Enter, Exception:" + System::DescribeException(std::current_exception()));
    }
    if (exported) {
        if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->ResetVersion();
        GoOn();
        return;
    }
    if (Ref<UpdateUI> ui = UI()) ui->ShowTips(BootDbc::GetUILang(kExportingKey), true);
    ExportHotInfoFile();
    ExportVersionFile();
    // Without a web manager both handlers have already run inside the two calls above, so GoOn may
    // have requested the next state by the time this line is reached.
    if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->ResetVersion();
}

void ExportDatabaseState::ExportHotInfoFile() {
    const double start = KilnEngine::Time::realtimeSinceStartupAsDouble();
    if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->DoRetrieveHotInfoFileBegin();
    Ref<Manager::KWRManager> web = Networking::HttpHelper::KwrMgr();
    std::string url;
    try {
        url = Helper::Util::GetStreamingAssetsURL(AppConst::HotInfoFileName);
    } catch (...) {
        // The address stays empty after an exception, and the check below turns that into a failed
        // read.
        Debug::LogError("ExportDatabaseState.ExportHotInfoFile, Exception:" +
                        System::DescribeException(std::current_exception()));
    }
    // A read that can't start goes through the normal handler with a null request, so telemetry
    // gets its end event and TryGoOn still counts this half as finished.
    if (!web || url.empty()) {
        OnHotInfoFile(nullptr, start);
        return;
    }
    // The callback holds its own copy of the number. It is compared with the member when the
    // answer comes, and GoOn has raised the member by then if the state has moved on.
    const uint64_t serial = m_Serial;
    web->Get(url, Guard<std::shared_ptr<WebRequest>>([this, serial, start](std::shared_ptr<WebRequest> request) {
                 if (serial == m_Serial) OnHotInfoFile(request, start);
             }),
             kRequestTimeoutMillis, kReadWriteTimeoutMillis, kRetryCount, kRetryIntervalMs);
}

void ExportDatabaseState::ExportVersionFile() {
    const double start = KilnEngine::Time::realtimeSinceStartupAsDouble();
    if (Ref<ReportManager> telemetry = ReportMgr()) telemetry->DoRetrieveHotVerFileBegin();
    Ref<Manager::KWRManager> web = Networking::HttpHelper::KwrMgr();
    std::string url;
    try {
        url = Helper::Util::GetStreamingAssetsURL(AppConst::VerFileName);
    } catch (...) {
        Debug::LogError("ExportDatabaseState.ExportVersionFile, Exception:" +
                        System::DescribeException(std::current_exception()));
    }
    if (!web || url.empty()) {
        OnVersionFile(nullptr, start);
        return;
    }
    // The same number as the list's read, since both belong to one entry; either answer may come
    // first.
    const uint64_t serial = m_Serial;
    web->Get(url, Guard<std::shared_ptr<WebRequest>>([this, serial, start](std::shared_ptr<WebRequest> request) {
                 if (serial == m_Serial) OnVersionFile(request, start);
             }),
             kRequestTimeoutMillis, kReadWriteTimeoutMillis, kRetryCount, kRetryIntervalMs);
}

void ExportDatabaseState::OnHotInfoFile(const std::shared_ptr<WebRequest>& request, double startSeconds) {
    const float seconds = SecondsSince(startSeconds);
    Ref<ReportManager> telemetry = ReportMgr();
    if (!Succeeded(request)) {
        if (telemetry) telemetry->DoRetrieveHotInfoFileEnd(false, seconds, ErrorOf(request));
        m_HotInfoFileExportResult = kFailed;
        TryGoOn();
        return;
    }
    // Telemetry is told about the read alone. A list that is refused or can't be saved below is
    // still reported here as retrieved, although the export result becomes kFailed.
    if (telemetry) telemetry->DoRetrieveHotInfoFileEnd(true, seconds, std::string());
    m_HotInfoFileExportResult = kSucceeded;
    // Takes the raw bytes, not text(), because the packaged list may be gzip data. What gets
    // checked and saved afterwards is the decoded text.
    HotFileListParser::DecodedText decoded = HotFileListParser::Decode(request->downloadHandler()->data());
    if (decoded.plain) Debug::LogError(kPlainListLog);
    std::string why;
    if (!HotFileListParser::TryParse(decoded.text, &why)) {
        // Saved, a list the launcher can't read would vouch for files it never checks.
        Foundation::Seams::CatchLog::DoCatchLog(kRefusedListText + why);
        m_HotInfoFileExportResult = kFailed;
    } else {
        try {
            Manager::SaveManager::Instance()->set_HotInfoSaved(decoded.text);
        } catch (...) {
            // Caught here so that the result changes to kFailed and TryGoOn still runs. Left at
            // kSucceeded, it would let the version record be saved beside a list that was not.
            Foundation::Seams::CatchLog::DoCatchLog(kSaveFailedText + System::DescribeException(std::current_exception()));
            m_HotInfoFileExportResult = kFailed;
        }
    }
    TryGoOn();
}

void ExportDatabaseState::OnVersionFile(const std::shared_ptr<WebRequest>& request, double startSeconds) {
    const float seconds = SecondsSince(startSeconds);
    Ref<ReportManager> telemetry = ReportMgr();
    if (!Succeeded(request)) {
        if (telemetry) telemetry->DoRetrieveHotVerFileEnd(false, seconds, ErrorOf(request));
        m_VersionFileExportResult = kFailed;
        TryGoOn();
        return;
    }
    const std::string text = request->downloadHandler()->text();
    std::optional<RemoteVersion> record;
    // An unparsable record counts as a failed read, and its text goes into the telemetry reason.
    if (!Helper::Util::TryFromJson<RemoteVersion>(text, record)) {
        if (telemetry) telemetry->DoRetrieveHotVerFileEnd(false, seconds, kParseFailedText + text);
        m_VersionFileExportResult = kFailed;
        TryGoOn();
        return;
    }
    if (telemetry) telemetry->DoRetrieveHotVerFileEnd(true, seconds, std::string());
    // Replaces whatever app_ver the packaged file carried; this is the value IsExported compares
    // at the next start.
    record->app_ver = AppConst::GetHotfixCNDVersionName();
    // Saved once the list is: the record marks the export as done.
    m_ExportedVersion = std::make_shared<RemoteVersion>(std::move(*record));
    m_VersionFileExportResult = kSucceeded;
    TryGoOn();
}

void ExportDatabaseState::TryGoOn() {
    // Each handler ends here. If the list succeeds first, the results are 0 and -1 and the call
    // returns; if the version read then fails, they are 0 and 1 and both saved items are cleared.
    if (m_HotInfoFileExportResult == kNotFinished || m_VersionFileExportResult == kNotFinished) return;
    Manager::SaveManager& saved = *Manager::SaveManager::Instance();
    if (m_HotInfoFileExportResult == kSucceeded && m_VersionFileExportResult == kSucceeded) {
        saved.set_VersionSaved(std::move(m_ExportedVersion));
    } else {
        // The record is cleared before the list, so even if clearing the list throws, IsExported
        // finds no record and the next start exports again.
        saved.set_VersionSaved(nullptr);
        try {
            saved.set_HotInfoSaved(std::string());
        } catch (...) {
            Foundation::Seams::CatchLog::DoCatchLog(kSaveFailedText + System::DescribeException(std::current_exception()));
        }
    }
    GoOn();
}

void ExportDatabaseState::GoOn() {
    // Makes any answer that still arrives for this entry stale before the state is left.
    ++m_Serial;
    // Drops a packaged record that was read but not saved because the list failed.
    m_ExportedVersion.reset();
    if (AppConst::UpdateMode) {
        Transit<ReqPrimaryConfState>();
        return;
    }
    // After a failed export the saved record has just been set to null, so the current record is
    // taken from that cleared state.
    AppConst::set_RemoteVer(Manager::SaveManager::Instance()->VersionSaved());
    Transit<GotoLuaState>();
}

} // namespace Launch
