// ReportManager: one method per telemetry topic. Each fills a form with its
// members in a fixed order and hands it to DoMonitorForm.

#include "client/report/ReportManager.h"

#include "client/report/TopicConst.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Time.h"

#include <cmath>
#include <limits>

namespace Manager {

namespace {

constexpr const char* kResult = "result";
constexpr const char* kTime = "time";
constexpr const char* kMsg = "msg";
constexpr const char* kStatus = "status";
constexpr const char* kCount = "count";
constexpr const char* kSubprocess = "subprocess";
constexpr const char* kFileSize = "filesize";
constexpr const char* kFileNum = "filenum";
constexpr const char* kDownloadedBytes = "downloadedbytes";
constexpr const char* kSpeed = "speed";
constexpr const char* kHost = "host";
constexpr const char* kIp = "ip";
constexpr const char* kSessionId = "sessionid";
constexpr const char* kStackTrace = "stack_trace";

int32_t ResultValue(bool result) {
    return result ? 1 : 0;
}

// Bytes per second, truncated; 0 without a positive time.
int32_t Speed(int32_t downloadedBytes, float time) {
    if (!(time > 0.0f)) return 0;
    const double speed = std::trunc(static_cast<double>(downloadedBytes) / static_cast<double>(time));
    if (speed >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (speed <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(speed);
}

} // namespace

// Null while telemetry is off. Off the main thread the address is not read
// here (it belongs to the main thread); DoMonitorForm decides there.
std::shared_ptr<ReportForm> ReportManager::FormFor() {
    const bool onMain =
        !System::Threading::MainThread::IsSet() || System::Threading::MainThread::IsMainThread();
    if (onMain && m_ReportUrl.empty()) return nullptr;
    return GetFreeForm();
}

void ReportManager::MonitorNone(const char* topic) {
    DoMonitorForm(topic, nullptr);
}

void ReportManager::MonitorLog(const char* topic, const std::string& message,
                               const std::optional<std::string>& stackTrace) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, NormalizeString(message, PARAM_MAX_LENGTH));
    if (stackTrace && !stackTrace->empty()) {
        form->SetText(kStackTrace, NormalizeString(*stackTrace, PARAM_MAX_LENGTH));
    } else {
        form->SetNull(kStackTrace);
    }
    DoMonitorForm(topic, std::move(form));
}

void ReportManager::DoStart() { MonitorNone(TopicConst::INIT); }
void ReportManager::DoLaunchBegin() { MonitorNone(TopicConst::LAUNCH_BEGIN); }

void ReportManager::DoLaunchState(const std::string& state) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kSubprocess, state);
    DoMonitorForm(TopicConst::INIT_STATE, std::move(form));
}

void ReportManager::DoShowIDFABegin(int32_t status, const std::string& msg) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kStatus, status);
    form->AddString(kMsg, msg);
    DoMonitorForm(TopicConst::SHOW_IDFA_BEGIN, std::move(form));
}

void ReportManager::DoShowIDFAEnd(bool result, int32_t status, int32_t count, const std::string& msg) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddInt(kStatus, status);
    form->AddInt(kCount, count);
    form->AddString(kMsg, msg);
    DoMonitorForm(TopicConst::SHOW_IDFA_END, std::move(form));
}

void ReportManager::DoReqPrimaryConfBegin(const std::string& url) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, url);
    DoMonitorForm(TopicConst::REQUEST_INITCONFIG_BEGIN, std::move(form));
}

void ReportManager::DoReqPrimaryConfEnd(const std::string& url, bool result, float time, const std::string& err) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kMsg, UrlAndError(url, err));
    DoMonitorForm(TopicConst::REQUEST_INITCONFIG_END, std::move(form));
}

void ReportManager::DoParsePrimaryConfFailed(const std::string& url, const std::string& content) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, url + "-" + content);
    DoMonitorForm(TopicConst::PAR_INITCONFIG_FAILED, std::move(form));
}

void ReportManager::DoReqVersionFileBegin(const std::string& url) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, url);
    DoMonitorForm(TopicConst::REQUEST_VER_BEGIN, std::move(form));
}

void ReportManager::DoReqVersionFileEnd(const std::string& url, bool result, float time, const std::string& err) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kMsg, UrlAndError(url, err));
    DoMonitorForm(TopicConst::REQUEST_VER_END, std::move(form));
}

void ReportManager::DoParseVersionFileFailed(const std::string& url, const std::string& content) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, url + "-" + content);
    DoMonitorForm(TopicConst::PAR_VER_FAILED, std::move(form));
}

void ReportManager::DoRetrieveHotVerFileBegin() { MonitorNone(TopicConst::RETRIEVE_HOTVERFILE_BEGIN); }

void ReportManager::DoRetrieveHotVerFileEnd(bool result, float time, const std::string& err) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kMsg, NormalizeString(err, PARAM_MAX_LENGTH));
    DoMonitorForm(TopicConst::RETRIEVE_HOTVERFILE_END, std::move(form));
}

void ReportManager::DoRetrieveHotInfoFileBegin() { MonitorNone(TopicConst::RETRIEVE_HOTINFOFILE_BEGIN); }

void ReportManager::DoRetrieveHotInfoFileEnd(bool result, float time, const std::string& err) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kMsg, NormalizeString(err, PARAM_MAX_LENGTH));
    DoMonitorForm(TopicConst::RETRIEVE_HOTINFOFILE_END, std::move(form));
}

void ReportManager::DoReqHotInfoFileBegin(const std::string& url) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, url);
    DoMonitorForm(TopicConst::REQUEST_HOTINFOFILE_BEGIN, std::move(form));
}

void ReportManager::DoReqHotInfoFileEnd(const std::string& url, bool result, float time, const std::string& err) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kMsg, UrlAndError(url, err));
    DoMonitorForm(TopicConst::REQUEST_HOTINFOFILE_END, std::move(form));
}

void ReportManager::DoStorageNotEnough(int32_t mbSize) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddString(kMsg, std::to_string(mbSize) + kMemorySuffix);
    DoMonitorForm(TopicConst::STORAGE_NOT_ENOUGH, std::move(form));
}

void ReportManager::DoHotUpdateBegin(int32_t totalBytes, int32_t fileCount) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kFileSize, totalBytes);
    form->AddInt(kFileNum, fileCount);
    DoMonitorForm(TopicConst::HOT_UPDATE_BEGIN, std::move(form));
}

void ReportManager::DoHotUpdateEnd(bool result, int32_t totalBytes, int32_t fileCount, int32_t downloadedBytes,
                                   float time) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddInt(kFileSize, totalBytes);
    form->AddInt(kFileNum, fileCount);
    form->AddInt(kDownloadedBytes, downloadedBytes);
    form->AddInt(kSpeed, Speed(downloadedBytes, time));
    DoMonitorForm(TopicConst::HOT_UPDATE_END, std::move(form));
}

void ReportManager::DoHotUpdateDownload(int32_t totalBytes, int32_t fileCount, int32_t downloadedBytes, float time) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddFloat(kTime, time);
    form->AddInt(kFileSize, totalBytes);
    form->AddInt(kFileNum, fileCount);
    form->AddInt(kDownloadedBytes, downloadedBytes);
    form->AddInt(kSpeed, Speed(downloadedBytes, time));
    DoMonitorForm(TopicConst::HOT_UPDATE_DOWNLOAD, std::move(form));
}

void ReportManager::DoLaunchEnd() {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddFloat(kTime, KilnEngine::Time::time());
    DoMonitorForm(TopicConst::LAUNCH_END, std::move(form));
}

void ReportManager::DoLuaStateBegin() { MonitorNone(TopicConst::LUA_STATE_BEGIN); }

void ReportManager::DoLuaStateEnd(bool result, float time) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    DoMonitorForm(TopicConst::LUA_STATE_END, std::move(form));
}

void ReportManager::DoDns(bool result, float time, const std::string& host, const std::string& ip,
                          const std::string& err) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kHost, host);
    form->AddString(kIp, ip);
    form->AddString(kMsg, NormalizeString(err, PARAM_MAX_LENGTH));
    DoMonitorForm(TopicConst::DNS, std::move(form));
}

void ReportManager::DoHttpDns(bool result, float time, const std::string& host, const std::string& ip,
                              const std::string& err, const std::string& sessionId) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddString(kHost, host);
    form->AddString(kIp, ip);
    form->AddString(kMsg, NormalizeString(err, PARAM_MAX_LENGTH));
    form->AddString(kSessionId, sessionId);
    DoMonitorForm(TopicConst::HTTP_DNS, std::move(form));
}

void ReportManager::DoDownload(bool result, float time, int32_t fileBytes, const std::string& host,
                               const std::string& ip, const std::string& url) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddInt(kResult, ResultValue(result));
    form->AddFloat(kTime, time);
    form->AddInt(kFileSize, fileBytes);
    form->AddString(kHost, host);
    form->AddString(kIp, ip);
    form->AddString(kMsg, url);
    DoMonitorForm(TopicConst::DOWNLOAD, std::move(form));
}

void ReportManager::DoAppPauseBeginLaunch() { MonitorNone(TopicConst::APPLICATION_PAUSEBEGIN_LAUNCH); }

void ReportManager::DoAppPauseEndLaunch(float timeSpan) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddFloat(kTime, timeSpan);
    DoMonitorForm(TopicConst::APPLICATION_PAUSEEND_LAUNCH, std::move(form));
}

void ReportManager::DoAppLostFocusBeginLaunch() { MonitorNone(TopicConst::APPLICATION_LOSTFOCUSBEGIN_LAUNCH); }

void ReportManager::DoAppLostFocusEndLaunch(float timeSpan) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    form->AddFloat(kTime, timeSpan);
    DoMonitorForm(TopicConst::APPLICATION_LOSTFOCUSEND_LAUNCH, std::move(form));
}

void ReportManager::DoCustomLog(const std::string& message) { MonitorLog(TopicConst::CUSTOM_LOG, message, std::nullopt); }
void ReportManager::DoMemLog(const std::string& message) { MonitorLog(TopicConst::MEM_LOG, message, std::nullopt); }
void ReportManager::DoSdkLog(const std::string& message) { MonitorLog(TopicConst::SDK_LOG, message, std::nullopt); }
void ReportManager::DoTokenLog(const std::string& message) { MonitorLog(TopicConst::TOKEN_LOG, message, std::nullopt); }

} // namespace Manager
