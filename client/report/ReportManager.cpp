/*
 * Turns telemetry events into numbered records and carries them through build, queue, upload and
 * retry. DoMonitorForm moves to the main thread, BuildRecord serializes the form, and Report and
 * ReportRaw fill a pooled record and hand it to Add. New and returned records collect in
 * m_LogsData; Update moves them to m_CachedLogsData and passes due ones to Send, which parks a
 * started upload in m_InFlight until OnUploaded frees the record or queues it again. Callbacks
 * hold m_Alive weakly, so they do nothing once OnDestroy has dropped it.
 */
#include "client/report/ReportManager.h"

#include "client/networking/HttpHelper.h"
#include "client/report/CallStack.h"
#include "client/report/ReportUpload.h"
#include "client/report/TopicConst.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/StringUtil.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace Manager {

namespace {

using System::Json::ordered_json;

struct UploadSlot {
    std::mutex lock;
    ReportManager::UploadFunction upload;
};

UploadSlot& Upload() {
    static UploadSlot s_Slot;
    return s_Slot;
}

// Returns a copy taken under the lock. The caller runs it after the lock is released, so an upload
// that calls SetUpload can't deadlock.
ReportManager::UploadFunction CurrentUpload() {
    UploadSlot& slot = Upload();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.upload ? slot.upload : ReportUpload::ViaHttpHelper();
}

// Tests and tools run without a recorded main thread; the caller is the main thread then.
bool OnMainThread() {
    return !System::Threading::MainThread::IsSet() || System::Threading::MainThread::IsMainThread();
}

// The text as the content of a JSON string: quotes, backslashes and control
// characters escaped, ill-formed UTF-8 replaced, so the result always parses.
std::string JsonStringContent(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    size_t pos = 0;
    while (pos < text.size()) {
        // DecodeUtf8 moves pos past the character it read; the loop has no other step.
        const char32_t cp = System::Text::DecodeUtf8(text, pos);
        switch (cp) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\b': out += "\\b"; break;
        case U'\f': out += "\\f"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        default:
            if (cp < 0x20) {
                out += "\\u00";
                out.push_back(kHex[cp >> 4]);
                out.push_back(kHex[cp & 0x0F]);
            } else {
                System::Text::AppendUtf8(out, cp);
            }
        }
    }
    return out;
}

} // namespace

// --- statics ---

void ReportManager::SetUpload(UploadFunction upload) {
    UploadSlot& slot = Upload();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.upload = std::move(upload);
}

// These values repeat the initializers in the class and must be changed together with them.
void ReportManager::ResetForTests() {
    MAX_BACKLOG_COUNT = 200;
    MAX_EXCEPTION_COUNT = 50;
    REPORT_COUNT_ONCE = 3;
    ChannelId.reset();
    Channel.reset();
    RE_REPORT_INTERVAL = 1.5f;
    isEnable = true;
    ResetDeviceCaches();
    SetUpload(nullptr);
}

// --- life cycle ---

ReportManager::ReportManager()
    : m_LogDataPool(kLogDataPoolCapacity, nullptr, [](CustomSdk::LogData& record) { record.Reset(); }),
      m_tempDict(ordered_json::object()), m_Alive(std::make_shared<Alive>(Alive{this})) {}

ReportManager::~ReportManager() {
    // Covers a manager that goes without OnDestroy; an id of 0 means no handler is registered.
    if (m_LogCallbackId != 0) KilnEngine::Debug::RemoveLogHandler(m_LogCallbackId);
}

void ReportManager::Awake() {
    m_DelegateMgr = ManagerBuilder::Get<DelegateManager>();
    m_Pid = 1;
}

void ReportManager::OnDestroy() {
    if (m_LogCallbackId != 0) {
        KilnEngine::Debug::RemoveLogHandler(m_LogCallbackId);
        m_LogCallbackId = 0;
    }
    // From here on, lock() fails in pending uploads, log handlers and queued topics, so none of
    // them reaches this manager.
    m_Alive.reset();
    m_InFlight.clear();
}

void ReportManager::Update() {
    // Draining first keeps the two lists apart: Send may put a record back at once, and it then
    // lands in m_LogsData instead of the list the loop below is indexing.
    for (Record& record : m_LogsData) m_CachedLogsData.push_back(std::move(record));
    m_LogsData.clear();

    const float now = KilnEngine::Time::time();
    int32_t started = 0;
    for (size_t i = 0; i < m_CachedLogsData.size() && started < REPORT_COUNT_ONCE;) {
        if (m_CachedLogsData[i]->StartTime < now) {
            Record record = std::move(m_CachedLogsData[i]);
            // The next record slides into position i, so i is not advanced here.
            m_CachedLogsData.erase(m_CachedLogsData.begin() + static_cast<std::ptrdiff_t>(i));
            // A record that Send only postpones counts too, which bounds the work of one frame.
            ++started;
            Send(std::move(record));
        } else {
            ++i;
        }
    }
}

// --- address ---

void ReportManager::set_ReportUrl(const std::optional<std::string>& value) {
    if (!value || value->empty() || *value == m_ReportUrl) return;
    m_ReportHost.clear();
    m_ReportIp.clear();
    m_ReportUrl = *value;
    // The address as given serves until a resolution replaces it, so Send can work without one.
    m_ReportIpUrl = *value;
    if (NEED_RESOLVE_IP) StartCoroutine(ResolveIp(0));
}

KilnEngine::Routine ReportManager::ResolveIp(int32_t delayMillis) {
    struct Answer {
        bool arrived = false;
        std::shared_ptr<CustomSdk::HttpDnsResult> result;
    };
    std::string host;
    std::string err;
    if (!Networking::HttpHelper::TryGetHost(m_ReportUrl, host, err) || host.empty()) co_return;
    bool reported = false;
    while (true) {
        if (delayMillis > 0) co_await KilnEngine::WaitForSeconds{static_cast<float>(delayMillis) / 1000.0f};
        // Shared with the callback, so an answer that comes after this routine is gone still has a
        // place to write to.
        auto answer = std::make_shared<Answer>();
        Networking::HttpHelper::ResolveHost(
            host,
            [answer](std::shared_ptr<CustomSdk::HttpDnsResult> result) {
                answer->result = std::move(result);
                answer->arrived = true;
            },
            true);
        // At least one frame, so a failing resolution never spins within a frame.
        // By reference: an owning capture in a co_await temporary is not safe with g++ 12.
        co_await KilnEngine::WaitUntil{[&answer] { return answer->arrived; }};
        const std::shared_ptr<CustomSdk::HttpDnsResult>& result = answer->result;
        if (result && result->OK && !result->Ips.empty()) {
            m_ReportHost = host;
            m_ReportIp = result->Ips.front();
            m_ReportIpUrl = System::StringUtil::Replace(m_ReportUrl, m_ReportHost, m_ReportIp);
            co_return;
        }
        if (!reported) {
            reported = true;
            // The topic takes seconds: 1500 ms is reported as 1.5.
            DoDns(false, result ? static_cast<float>(result->DurationMillis) / 1000.0f : 0.0f, host, {},
                  result ? result->Err : std::string());
        }
    }
}

std::string ReportManager::DeviceNO() const {
    return SaveManager::Instance()->DeviceNoSaved();
}

// --- recording ---

void ReportManager::DoMonitorForm(std::string topic, std::shared_ptr<ReportForm> customData) {
    if (!OnMainThread()) {
        // Settings and the queue belong to the main thread; everything is decided there.
        std::weak_ptr<Alive> alive = m_Alive;
        DelegateManager::Add([alive, topic = std::move(topic), customData = std::move(customData)]() mutable {
            // The second call runs on the main thread and so passes the check above; isEnable and
            // the address are read then, not when the topic was raised.
            if (std::shared_ptr<Alive> live = alive.lock()) live->owner->DoMonitorForm(std::move(topic), customData);
        });
        return;
    }
    if (!isEnable || m_ReportUrl.empty()) return;
    BuildRecord(topic, customData);
}

// Works in two layers. Base and custom data are serialized first, and that text becomes a single
// string member of the outer object, so a reader has to parse procedure_data a second time.
// m_tempDict holds each layer in turn and is emptied at the end.
void ReportManager::BuildRecord(const std::string& topic, const std::shared_ptr<ReportForm>& customData) {
    RefreshBaseData(topic);

    ordered_json& dict = m_tempDict;
    dict = ordered_json::object();
    ordered_json& baseData = dict[BASE_DATA_FIELD] = ordered_json::object();
    for (const auto& [key, value] : m_BaseData) baseData[key] = value;
    dict[CUSTOM_DATA_FIELD] = customData ? customData->Json() : ordered_json(nullptr);
    std::string procedureData = SerializeOrFallback(dict);
    // The form is cleared and may be handed out again by GetFreeForm, so a caller must not keep
    // using it after DoMonitorForm.
    if (customData && !customData->Empty()) RecycleForm(customData);

    dict = ordered_json::object();
    dict[REGION_ID_FIELD] = AppConst::RegionId();
    dict[PID] = m_Pid;
    dict[PROCEDURE_ID_FIELD] = topic;
    dict[DEVICE_NO_FIELD] = SaveManager::Instance()->DeviceNoSaved();
    dict[PROCEDURE_DATA_FIELD] = std::move(procedureData);
    // A channel set at run time wins over the packaged one. With neither, the member is written as
    // null, whereas channel_id below is left out when unset.
    if (Channel && !Channel->empty()) {
        dict[CHANNEL] = *Channel;
    } else {
        const std::optional<std::string>& packaged = RuntimeChannelInfo::current()->channelName;
        dict[CHANNEL] = packaged ? ordered_json(*packaged) : ordered_json(nullptr);
    }
    dict[SERVER_ID_FIELD] = m_ServerId;
    if (ChannelId && !ChannelId->empty()) dict[CHANNEL_ID] = *ChannelId;
    std::string data = SerializeOrFallback(dict);
    dict = ordered_json::object();

    Report(CLIENT_PROCEDURE_MSG_TAG, data);
}

// Gives text even when serializing throws, for example on ill-formed UTF-8, so BuildRecord still
// queues a record, with the description of the failure in it.
std::string ReportManager::SerializeOrFallback(const ordered_json& value) {
    try {
        return System::Json::SerializeValue(value);
    } catch (...) {
        // The shape of the old client's fallback, kept parseable as a member.
        std::string text = "\"";
        text += CLIENT_PROCEDURE_MSG_TAG;
        text += "\":\"";
        text += JsonStringContent(System::DescribeException(std::current_exception()));
        text += "\"";
        return text;
    }
}

void ReportManager::RecycleForm(const std::shared_ptr<ReportForm>& form) {
    form->Clear();
    // Beyond the capacity the form is not kept and goes when its last owner lets go.
    if (m_cacheForms.Count() < kFormCacheCapacity) m_cacheForms.Enqueue(form);
}

void ReportManager::MonitorJson(std::string topic, const std::string& customDataJson) {
    std::shared_ptr<ReportForm> form;
    if (!customDataJson.empty()) {
        std::optional<ordered_json> parsed = System::Json::TryParseValue(customDataJson);
        // An array or a plain value is dropped like unparsable text; the topic itself is still
        // recorded, with null custom data.
        if (parsed && parsed->is_object()) {
            form = GetFreeForm();
            form->AdoptJson(std::move(*parsed));
        }
    }
    DoMonitorForm(std::move(topic), std::move(form));
}

void ReportManager::MonitorSdk(const std::string& msgTag, const std::string& dataJson) {
    // The data goes out as given, without the procedure wrapping of BuildRecord.
    if (m_ReportUrl.empty() || dataJson.empty()) return;
    Report(msgTag, dataJson);
}

void ReportManager::Report(const std::string& msgTag, const std::string& data) {
    if (!isEnable) return;
    // Counted after the isEnable test, so disabled periods leave no gaps in the numbers; the first
    // record is 1.
    ++m_No;
    std::string appKey = AppKey();
    std::string deviceId = DeviceId();
    ReportRaw(m_No, appKey.empty() ? NONE : std::move(appKey), deviceId.empty() ? NONE : std::move(deviceId),
              static_cast<int32_t>(System::Clock::UtcNowSeconds()), msgTag, data.empty() ? kEmptyData : data);
}

void ReportManager::ReportRaw(int32_t no, std::string appKey, std::string deviceId, int32_t clientUtc,
                              std::string msgTag, std::string data) {
    // Tested here as well because ReportRaw can be called directly, with a number of the caller's
    // own that leaves m_No alone.
    if (!isEnable) return;
    Record record = m_LogDataPool.Get();
    record->No = no;
    record->AppKey = std::move(appKey);
    record->DeviceId = std::move(deviceId);
    record->ClientUtc = clientUtc;
    record->MsgTag = std::move(msgTag);
    record->Data = std::move(data);
    Add(std::move(record));
}

void ReportManager::AddRequiredField(const std::string& field, const std::string& value) {
    if (field.empty() || value.empty()) return;
    SetBaseData(field, value);
}

std::shared_ptr<ReportForm> ReportManager::GetFreeForm() {
    std::shared_ptr<ReportForm> form;
    // Forms in the cache were emptied by RecycleForm, so both paths return an empty form.
    if (m_cacheForms.TryDequeue(form) && form) return form;
    return std::make_shared<ReportForm>();
}

void ReportManager::DoCatchLog(const std::string&) {}

// --- queue and sending ---

void ReportManager::Add(Record record) {
    m_LogsData.push_back(std::move(record));
    // A negative setting would turn into a huge size_t and lift the limit; it counts as 0, which
    // keeps nothing.
    const auto limit = static_cast<size_t>(std::max(MAX_BACKLOG_COUNT, 0));
    if (m_LogsData.size() <= limit) return;
    // Retried records come back behind newer ones, so position does not tell age. Sorting by
    // number makes the oldest go first: with a limit of 200 and 201 records, the one with the
    // lowest No is dropped.
    std::stable_sort(m_LogsData.begin(), m_LogsData.end(),
                     [](const Record& a, const Record& b) { return a->No < b->No; });
    m_LogsData.erase(m_LogsData.begin(), m_LogsData.begin() + static_cast<std::ptrdiff_t>(m_LogsData.size() - limit));
}

void ReportManager::Send(Record record) {
    // Without an address or a free slot the record waits: at time 10 with the default interval it
    // becomes due after 11.5.
    if (m_ReportIpUrl.empty() || m_SendingCount >= REPORT_COUNT_ONCE) {
        record->StartTime = KilnEngine::Time::time() + RE_REPORT_INTERVAL;
        Add(std::move(record));
        return;
    }
    ++m_SendingCount;
    // Parameters starts without a separator, so the address must already hold a query. The text is
    // taken before the record is moved away below.
    const std::string url = m_ReportIpUrl + "&" + record->Parameters();
    const uint64_t flight = ++m_NextFlight;
    // Stored before the upload starts, because done may run inside that call and OnUploaded must
    // find the record.
    m_InFlight.emplace(flight, std::move(record));

    std::weak_ptr<Alive> alive = m_Alive;
    auto done = [alive, flight](bool ok) {
        if (std::shared_ptr<Alive> live = alive.lock()) live->owner->OnUploaded(flight, ok);
    };
    try {
        CurrentUpload()(url, AppConst::HttpRequestTimeoutMillis, AppConst::HttpReadWriteTimeoutMillis, done);
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
        // If done already ran before the throw, the flight is gone from the map and this call
        // changes nothing, so the slot is not released twice.
        OnUploaded(flight, false);
    }
}

void ReportManager::OnUploaded(uint64_t flight, bool ok) {
    auto found = m_InFlight.find(flight);
    if (found == m_InFlight.end()) return; // a second answer for the same upload
    Record record = std::move(found->second);
    m_InFlight.erase(found);
    --m_SendingCount;
    if (ok) {
        m_LogDataPool.Free(std::move(record));
        // A success disproves a remembered NETWORK_NO, and the failure path below drops any other
        // remembered type, since the connection may have changed.
        if (m_currentNetworkType == NETWORK_TYPE_NO) m_currentNetworkType.clear();
        return;
    }
    record->StartTime = KilnEngine::Time::time() + RE_REPORT_INTERVAL;
    // Goes to m_LogsData because this can run inside the loop of Update. The record keeps its
    // query text, and with it the number and time.
    m_LogsData.push_back(std::move(record));
    if (!m_currentNetworkType.empty() && m_currentNetworkType != NETWORK_TYPE_NO) m_currentNetworkType.clear();
}

// --- log capture and crashes ---

void ReportManager::RegisterLogCallback() {
    if (m_ReportUrl.empty()) return;
    // Registering again replaces the handler; two of them would queue every exception twice.
    if (m_LogCallbackId != 0) KilnEngine::Debug::RemoveLogHandler(m_LogCallbackId);
    std::weak_ptr<Alive> alive = m_Alive;
    m_LogCallbackId = KilnEngine::Debug::AddLogHandler(
        [alive](const std::string& condition, const std::string& stackTrace, KilnEngine::LogType type) {
            if (type != KilnEngine::LogType::Exception) return;
            // The handler only queues, so the counting map and the record are touched on the main
            // thread alone.
            DelegateManager::Add([alive, condition, stackTrace] {
                if (std::shared_ptr<Alive> live = alive.lock()) live->owner->DoCrashLog(condition, stackTrace);
            });
        });
}

// Records a crash once per distinct message; the stack is not compared, so the same message from
// another place is only counted. A crash with a stack but no message skips both the count and the
// limit.
void ReportManager::DoCrashLog(std::string message, std::string stackTrace) {
    if (m_ReportUrl.empty()) return;
    if (message.empty() && stackTrace.empty()) {
        message = kEmptyCrashMessage;
        // This is the stack of the present call, not of the failure, which left none.
        stackTrace = CallStack::Current();
    }
    if (!message.empty()) {
        auto found = m_ExceptionToCount.find(message);
        if (found != m_ExceptionToCount.end()) {
            ++found->second;
            return;
        }
        // With the default of 50, the 51st distinct message is ignored, while known ones above are
        // still counted.
        if (static_cast<int32_t>(m_ExceptionToCount.size()) >= MAX_EXCEPTION_COUNT) return;
        m_ExceptionToCount.emplace(message, 1);
    }
    MonitorLog(TopicConst::CRASH_LOG, message, stackTrace);
}

// --- texts ---

std::string ReportManager::NormalizeString(const std::string& value, int32_t len) {
    if (value.empty()) return value;
    // Cutting comes first, and the replacements swap one unit for one, so the length holds:
    // "a&b#c" with len 4 becomes "a_b_". A negative len counts as 0.
    std::string text = System::Text::Utf16Substring(value, 0, static_cast<size_t>(std::max(len, 0)));
    std::replace(text.begin(), text.end(), '&', '_');
    std::replace(text.begin(), text.end(), '#', '_');
    return text;
}

std::string ReportManager::UrlAndError(const std::string& url, const std::string& err) {
    if (err.empty()) return url;
    // Only the error is normalized; the URL keeps its own "&" and "#". The URL "u" with the error
    // "a&b" gives "u-a_b".
    return url + "-" + NormalizeString(err, PARAM_MAX_LENGTH);
}

} // namespace Manager
