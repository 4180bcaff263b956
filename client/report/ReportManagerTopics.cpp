// ReportManager: one method per telemetry topic. Each names its members in a
// fixed order; SendTopic fills a form with them and hands it to DoMonitorForm.

#include "client/report/ReportManager.h"

#include "client/report/TopicConst.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Time.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Manager {

namespace {

// These are the member names as they go into the form, so changing a text here changes the record
// and not just the code.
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

// One member of a topic's form. Texts go in through AddString, so a null or
// empty text leaves its member out.
struct Field {
    // Only the pointer is kept, so the key must outlive the SendTopic call; the constants above
    // do.
    const char* key;
    // The alternative held decides which Add method SendTopic calls. A new alternative needs its
    // own branch there, because the last branch treats whatever is left as text.
    std::variant<int32_t, float, std::string_view> value;
};

// The parameter type of each of these helpers fixes the variant alternative, so a topic method
// cannot pick the wrong one through an implicit conversion at the call.
Field Int(const char* key, int32_t value) {
    return {key, value};
}

Field Float(const char* key, float value) {
    return {key, value};
}

// The view must outlive the SendTopic call; temporaries of the calling
// expression do.
Field Text(const char* key, std::string_view value) {
    return {key, value};
}

// Booleans travel as the integers 1 and 0, since Field has no boolean alternative.
Field Result(bool result) {
    return Int(kResult, result ? 1 : 0);
}

Field Time(float time) {
    return Float(kTime, time);
}

Field Msg(std::string_view msg) {
    return Text(kMsg, msg);
}

// Bytes per second, truncated; 0 without a positive time.
int32_t Speed(int32_t downloadedBytes, float time) {
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also
    // returns 0 along with zero and negative times.
    if (!(time > 0.0f)) return 0;
    // The division is done in double because a float cannot hold every int32_t exactly. 1000 bytes
    // in 3 seconds give 333.33, truncated to 333.
    const double speed = std::trunc(static_cast<double>(downloadedBytes) / static_cast<double>(time));
    // Clamp before the cast, because converting a floating value outside the int32_t range is
    // undefined. 2,000,000,000 bytes in 0.5 seconds would be 4,000,000,000 and are reported as
    // 2,147,483,647.
    if (speed >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (speed <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(speed);
}

// Nothing is sent without a form (telemetry off).
void SendTopic(ReportManager& manager, const char* topic, std::shared_ptr<ReportForm> form,
               std::initializer_list<Field> fields) {
    // The topic methods build their fields before this check, so joined texts are made even when
    // the form is null and then dropped.
    if (!form) return;
    // Members are added in list order, so the order written in each topic method is the order in
    // which the form receives them.
    for (const Field& field : fields) {
        std::visit(
            [&](auto value) {
                using Value = decltype(value);
                // The lambda takes its argument by value, so Value is the bare type without const
                // or reference; is_same_v would not match otherwise.
                if constexpr (std::is_same_v<Value, int32_t>) {
                    form->AddInt(field.key, value);
                } else if constexpr (std::is_same_v<Value, float>) {
                    form->AddFloat(field.key, value);
                } else {
                    // The view is copied into a string here, so the form does not depend on the
                    // caller's text after this call.
                    form->AddString(field.key, std::string(value));
                }
            },
            field.value);
    }
    // The form is handed over and must not be touched afterwards.
    manager.DoMonitorForm(topic, std::move(form));
}

} // namespace

// Null while telemetry is off. Off the main thread the address is not read
// here (it belongs to the main thread); DoMonitorForm decides there.
std::shared_ptr<ReportForm> ReportManager::FormFor() {
    // Until the main thread has been registered, every caller is treated as being on it, so the
    // address check also works for early records.
    const bool onMain =
        !System::Threading::MainThread::IsSet() || System::Threading::MainThread::IsMainThread();
    if (onMain && m_ReportUrl.empty()) return nullptr;
    return GetFreeForm();
}

// Passes null on purpose: here it means a topic without members. SendTopic and MonitorLog stop at
// a null form, so their "telemetry off" null never reaches DoMonitorForm.
void ReportManager::MonitorNone(const char* topic) {
    DoMonitorForm(topic, nullptr);
}

// Does not use SendTopic because the stack trace needs an explicit null, which the Field list
// cannot express.
void ReportManager::MonitorLog(const char* topic, const std::string& message,
                               const std::optional<std::string>& stackTrace) {
    std::shared_ptr<ReportForm> form = FormFor();
    if (!form) return;
    // AddString leaves out an empty text, so a log with an empty normalized message has no msg
    // member.
    form->AddString(kMsg, NormalizeString(message, PARAM_MAX_LENGTH));
    if (stackTrace && !stackTrace->empty()) {
        form->SetText(kStackTrace, NormalizeString(*stackTrace, PARAM_MAX_LENGTH));
    } else {
        // Unlike msg, the stack trace member is set in both cases, with null standing for a
        // missing or empty trace.
        form->SetNull(kStackTrace);
    }
    DoMonitorForm(topic, std::move(form));
}

void ReportManager::DoStart() { MonitorNone(TopicConst::INIT); }
void ReportManager::DoLaunchBegin() { MonitorNone(TopicConst::LAUNCH_BEGIN); }

// The state text goes under "subprocess"; an empty state sends the topic without that member.
void ReportManager::DoLaunchState(const std::string& state) {
    SendTopic(*this, TopicConst::INIT_STATE, FormFor(), {Text(kSubprocess, state)});
}

void ReportManager::DoShowIDFABegin(int32_t status, const std::string& msg) {
    SendTopic(*this, TopicConst::SHOW_IDFA_BEGIN, FormFor(), {Int(kStatus, status), Msg(msg)});
}

void ReportManager::DoShowIDFAEnd(bool result, int32_t status, int32_t count, const std::string& msg) {
    SendTopic(*this, TopicConst::SHOW_IDFA_END, FormFor(),
              {Result(result), Int(kStatus, status), Int(kCount, count), Msg(msg)});
}

// The address travels in the general msg member, as in the other request topics, not under a key
// of its own.
void ReportManager::DoReqPrimaryConfBegin(const std::string& url) {
    SendTopic(*this, TopicConst::REQUEST_INITCONFIG_BEGIN, FormFor(), {Msg(url)});
}

// Address and error share the single msg member, so UrlAndError joins them before the form is
// filled.
void ReportManager::DoReqPrimaryConfEnd(const std::string& url, bool result, float time, const std::string& err) {
    SendTopic(*this, TopicConst::REQUEST_INITCONFIG_END, FormFor(),
              {Result(result), Time(time), Msg(UrlAndError(url, err))});
}

// Joins both texts with a hyphen: "u" and "c" become "u-c". The hyphen is there even if one side
// is empty, so msg is never left out.
void ReportManager::DoParsePrimaryConfFailed(const std::string& url, const std::string& content) {
    SendTopic(*this, TopicConst::PAR_INITCONFIG_FAILED, FormFor(), {Msg(url + "-" + content)});
}

void ReportManager::DoReqVersionFileBegin(const std::string& url) {
    SendTopic(*this, TopicConst::REQUEST_VER_BEGIN, FormFor(), {Msg(url)});
}

void ReportManager::DoReqVersionFileEnd(const std::string& url, bool result, float time, const std::string& err) {
    SendTopic(*this, TopicConst::REQUEST_VER_END, FormFor(), {Result(result), Time(time), Msg(UrlAndError(url, err))});
}

void ReportManager::DoParseVersionFileFailed(const std::string& url, const std::string& content) {
    SendTopic(*this, TopicConst::PAR_VER_FAILED, FormFor(), {Msg(url + "-" + content)});
}

void ReportManager::DoRetrieveHotVerFileBegin() { MonitorNone(TopicConst::RETRIEVE_HOTVERFILE_BEGIN); }

// There is no address to report for this topic, so msg holds the normalized error alone and is
// left out when that is empty.
void ReportManager::DoRetrieveHotVerFileEnd(bool result, float time, const std::string& err) {
    SendTopic(*this, TopicConst::RETRIEVE_HOTVERFILE_END, FormFor(),
              {Result(result), Time(time), Msg(NormalizeString(err, PARAM_MAX_LENGTH))});
}

void ReportManager::DoRetrieveHotInfoFileBegin() { MonitorNone(TopicConst::RETRIEVE_HOTINFOFILE_BEGIN); }

void ReportManager::DoRetrieveHotInfoFileEnd(bool result, float time, const std::string& err) {
    SendTopic(*this, TopicConst::RETRIEVE_HOTINFOFILE_END, FormFor(),
              {Result(result), Time(time), Msg(NormalizeString(err, PARAM_MAX_LENGTH))});
}

void ReportManager::DoReqHotInfoFileBegin(const std::string& url) {
    SendTopic(*this, TopicConst::REQUEST_HOTINFOFILE_BEGIN, FormFor(), {Msg(url)});
}

void ReportManager::DoReqHotInfoFileEnd(const std::string& url, bool result, float time, const std::string& err) {
    SendTopic(*this, TopicConst::REQUEST_HOTINFOFILE_END, FormFor(),
              {Result(result), Time(time), Msg(UrlAndError(url, err))});
}

// The size is sent as text with its unit suffix in msg, not as an integer member.
void ReportManager::DoStorageNotEnough(int32_t mbSize) {
    SendTopic(*this, TopicConst::STORAGE_NOT_ENOUGH, FormFor(), {Msg(std::to_string(mbSize) + kMemorySuffix)});
}

void ReportManager::DoHotUpdateBegin(int32_t totalBytes, int32_t fileCount) {
    SendTopic(*this, TopicConst::HOT_UPDATE_BEGIN, FormFor(), {Int(kFileSize, totalBytes), Int(kFileNum, fileCount)});
}

// Speed is worked out from the bytes actually downloaded, not from the planned total. With 1000
// total bytes, 500 downloaded and 2 seconds, the record carries speed 250.
void ReportManager::DoHotUpdateEnd(bool result, int32_t totalBytes, int32_t fileCount, int32_t downloadedBytes,
                                   float time) {
    SendTopic(*this, TopicConst::HOT_UPDATE_END, FormFor(),
              {Result(result), Time(time), Int(kFileSize, totalBytes), Int(kFileNum, fileCount),
               Int(kDownloadedBytes, downloadedBytes), Int(kSpeed, Speed(downloadedBytes, time))});
}

// Carries the same numbers as the end topic but no result, because the update is still running.
void ReportManager::DoHotUpdateDownload(int32_t totalBytes, int32_t fileCount, int32_t downloadedBytes, float time) {
    SendTopic(*this, TopicConst::HOT_UPDATE_DOWNLOAD, FormFor(),
              {Time(time), Int(kFileSize, totalBytes), Int(kFileNum, fileCount), Int(kDownloadedBytes, downloadedBytes),
               Int(kSpeed, Speed(downloadedBytes, time))});
}

// Takes the engine's time at the moment of the call, where the other timed topics report a span
// passed in by the caller.
void ReportManager::DoLaunchEnd() {
    SendTopic(*this, TopicConst::LAUNCH_END, FormFor(), {Time(KilnEngine::Time::time())});
}

void ReportManager::DoLuaStateBegin() { MonitorNone(TopicConst::LUA_STATE_BEGIN); }

void ReportManager::DoLuaStateEnd(bool result, float time) {
    SendTopic(*this, TopicConst::LUA_STATE_END, FormFor(), {Result(result), Time(time)});
}

// Host and address have their own members here, which leaves msg for the error; on success with an
// empty error msg is simply absent.
void ReportManager::DoDns(bool result, float time, const std::string& host, const std::string& ip,
                          const std::string& err) {
    SendTopic(*this, TopicConst::DNS, FormFor(),
              {Result(result), Time(time), Text(kHost, host), Text(kIp, ip),
               Msg(NormalizeString(err, PARAM_MAX_LENGTH))});
}

// Same members in the same order as DoDns, with the session id added last.
void ReportManager::DoHttpDns(bool result, float time, const std::string& host, const std::string& ip,
                              const std::string& err, const std::string& sessionId) {
    SendTopic(*this, TopicConst::HTTP_DNS, FormFor(),
              {Result(result), Time(time), Text(kHost, host), Text(kIp, ip),
               Msg(NormalizeString(err, PARAM_MAX_LENGTH)), Text(kSessionId, sessionId)});
}

// Here msg holds the download address and there is no error member, so a failure shows only as
// result 0.
void ReportManager::DoDownload(bool result, float time, int32_t fileBytes, const std::string& host,
                               const std::string& ip, const std::string& url) {
    SendTopic(*this, TopicConst::DOWNLOAD, FormFor(),
              {Result(result), Time(time), Int(kFileSize, fileBytes), Text(kHost, host), Text(kIp, ip), Msg(url)});
}

void ReportManager::DoAppPauseBeginLaunch() { MonitorNone(TopicConst::APPLICATION_PAUSEBEGIN_LAUNCH); }

// The caller measures the pause and passes its length; no start time is kept here.
void ReportManager::DoAppPauseEndLaunch(float timeSpan) {
    SendTopic(*this, TopicConst::APPLICATION_PAUSEEND_LAUNCH, FormFor(), {Time(timeSpan)});
}

void ReportManager::DoAppLostFocusBeginLaunch() { MonitorNone(TopicConst::APPLICATION_LOSTFOCUSBEGIN_LAUNCH); }

void ReportManager::DoAppLostFocusEndLaunch(float timeSpan) {
    SendTopic(*this, TopicConst::APPLICATION_LOSTFOCUSEND_LAUNCH, FormFor(), {Time(timeSpan)});
}

// These four differ only in topic. They pass no stack trace, so their records carry stack_trace as
// null.
void ReportManager::DoCustomLog(const std::string& message) { MonitorLog(TopicConst::CUSTOM_LOG, message, std::nullopt); }
// The topic matters beyond its name: RefreshSdkBaseData compares against it and adds the current
// memory footprint to the base data.
void ReportManager::DoMemLog(const std::string& message) { MonitorLog(TopicConst::MEM_LOG, message, std::nullopt); }
void ReportManager::DoSdkLog(const std::string& message) { MonitorLog(TopicConst::SDK_LOG, message, std::nullopt); }
void ReportManager::DoTokenLog(const std::string& message) { MonitorLog(TopicConst::TOKEN_LOG, message, std::nullopt); }

} // namespace Manager
