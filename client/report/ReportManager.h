#pragma once
// Manager::ReportManager: telemetry. Each event ("topic") is a custom-data
// form; the manager wraps it with the base data about the client and device
// into a procedure record, numbers it, queues it, and its per-frame step
// sends due records as HTTP GETs of the report address (at most three
// started per frame and three in flight, failures tried again every 1.5 s
// with the same number and client time). Exceptions logged anywhere become
// de-duplicated crash records once RegisterLogCallback ran.
//
// Nothing is recorded or sent until a report address is set. A component on
// the persistent "Manager" object (ManagerBuilder); HttpHelper::ReportMgr()
// hands it out. Main thread only, except DoMonitorForm (and the topic
// methods built on it), which any thread may call: off the main thread the
// record is made at the next drain of DelegateManager.

#include "client/report/LogData.h"
#include "client/report/ReportForm.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/pool/ObjectPool.h"

#include "kiln/base/ConcurrentQueue.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Manager {

class ReportManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.ReportManager";

    static constexpr bool NEED_RESOLVE_IP = false;
    static constexpr const char* NONE = "none";
    static constexpr int32_t PARAM_MAX_LENGTH = 10240;
    static constexpr const char* TIME_FORMAT = "yyyy-MM-dd HH:mm:sszzz";

    static constexpr const char* BASE_DATA_FIELD = "bdata";
    static constexpr const char* CUSTOM_DATA_FIELD = "cdata";
    static constexpr const char* RECORD_TIME_FIELD = "record_time";
    static constexpr const char* ROLE_ID_FIELD = "role_id";
    static constexpr const char* GAME_TIME_FIELD = "game_time";
    static constexpr const char* GAME_REALTIME_FIELD = "game_realtime";
    static constexpr const char* REGION_ID_FIELD = "logical_region_id";
    static constexpr const char* APP_VER_FIELD = "app_ver";
    static constexpr const char* COUNTRY_CODE_FIELD = "country_code";
    static constexpr const char* DEVICE_TYPE_FIELD = "device_type";
    static constexpr const char* DEVICE_OS_FIELD = "device_os";
    static constexpr const char* DEVICE_NO_FIELD = "device_no";
    static constexpr const char* OS_VER_FIELD = "os_ver";
    static constexpr const char* TOTAL_MEMORY_FIELD = "total_mem";
    static constexpr const char* NETWORK_TYPE_FIELD = "network_type";
    static constexpr const char* UNIQUE_MEMORY_FOOTPRINT_FIELD = "uni_mem_fp";
    static constexpr const char* TOTAL_MEMORY_FOOTPRINT_FIELD = "total_mem_fp";
    static constexpr const char* CARRIER_FIELD = "carrier";
    static constexpr const char* IS_EMULATOR_FIELD = "is_emulator";
    static constexpr const char* BRANCH_NAME = "branch";
    static constexpr const char* BUILD_TIME = "build_time";
    static constexpr const char* CHANNEL_ID = "channel_id";
    static constexpr const char* CHANNEL = "channel";
    static constexpr const char* SERVER_ID_FIELD = "server_id";
    static constexpr const char* PID = "pid";
    static constexpr const char* PROCEDURE_ID_FIELD = "procedure_id";
    static constexpr const char* PROCEDURE_DATA_FIELD = "procedure_data";
    static constexpr const char* CLIENT_PROCEDURE_MSG_TAG = "roredudur_client_procedure";
    static constexpr const char* NETWORK_TYPE_NO = "NETWORK_NO";

    // Base data texts outside SDK mode.
    static constexpr const char* kCarrierNetworkType = "Carrier";
    static constexpr const char* kWifiNetworkType = "WIFI";
    static constexpr const char* kMemorySuffix = "MB";
    static constexpr const char* kEmptyData = "{}";
    static constexpr const char* kEmptyCrashMessage = "empty message and stacktrace";
    static constexpr int32_t kLogDataPoolCapacity = 100;
    // Forms handed back through DoMonitorForm are kept for reuse up to this many.
    static constexpr size_t kFormCacheCapacity = 100;

    // Lua-visible settings (main thread).
    static inline int32_t MAX_BACKLOG_COUNT = 200;
    static inline int32_t MAX_EXCEPTION_COUNT = 50;
    static inline int32_t REPORT_COUNT_ONCE = 3;
    static inline std::optional<std::string> ChannelId;
    static inline std::optional<std::string> Channel;
    static inline float RE_REPORT_INTERVAL = 1.5f;
    static inline bool isEnable = true;

    // How one upload goes out: a GET of the url whose `done(ok)` runs once on
    // the main thread (possibly inside the call). The default is
    // HttpHelper::Report with HTTP-DNS off; tests install a fake.
    using UploadFunction = std::function<void(const std::string& url, int32_t requestTimeoutMillis,
                                              int32_t readWriteTimeoutMillis, std::function<void(bool ok)> done)>;
    static void SetUpload(UploadFunction upload);

    // Statics back to their defaults (settings, caches, upload).
    static void ResetForTests();

    ReportManager();
    ~ReportManager() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- recording ---
    void DoMonitorForm(std::string topic, std::shared_ptr<ReportForm> customData);
    // Unparsable or empty text gives no custom data.
    void MonitorJson(std::string topic, const std::string& customDataJson);
    void MonitorSdk(const std::string& msgTag, const std::string& dataJson);
    void ReportRaw(int32_t no, std::string appKey, std::string deviceId, int32_t clientUtc, std::string msgTag,
                   std::string data);
    void AddRequiredField(const std::string& field, const std::string& value);
    std::shared_ptr<ReportForm> GetFreeForm();
    void RegisterLogCallback();
    void ResetVersion();
    // Caught failures of the shell end here and are discarded.
    static void DoCatchLog(const std::string& message);

    // Null or empty stays; else the first `len` UTF-16 units with every "&"
    // and "#" replaced by "_".
    static std::string NormalizeString(const std::string& value, int32_t len);
    static std::string GetDeviceFamily();
    static std::string GetDeviceOsVersion();

    // Resolves the report address's host (forced, through HttpHelper) and
    // sends records to the first address from then on; a failure is reported
    // once (topic "dns") and the resolution starts over after the delay.
    // Nothing starts it while NEED_RESOLVE_IP is false.
    KilnEngine::Routine ResolveIp(int32_t delayMillis);

    // --- properties ---
    // Empty, or equal to the current address: ignored.
    void set_ReportUrl(const std::optional<std::string>& value);
    const std::string& UserId() const noexcept { return m_UserId; }
    void set_UserId(std::string value) { m_UserId = std::move(value); }
    int32_t ServerId() const noexcept { return m_ServerId; }
    void set_ServerId(int32_t value) { m_ServerId = value; }
    int32_t pid() const noexcept { return m_Pid; }
    std::string DeviceNO() const;

    // --- topics ---
    void DoStart();
    void DoLaunchBegin();
    void DoLaunchState(const std::string& state);
    void DoShowIDFABegin(int32_t status, const std::string& msg);
    void DoShowIDFAEnd(bool result, int32_t status, int32_t count, const std::string& msg);
    void DoReqPrimaryConfBegin(const std::string& url);
    void DoReqPrimaryConfEnd(const std::string& url, bool result, float time, const std::string& err);
    void DoParsePrimaryConfFailed(const std::string& url, const std::string& content);
    void DoReqVersionFileBegin(const std::string& url);
    void DoReqVersionFileEnd(const std::string& url, bool result, float time, const std::string& err);
    void DoParseVersionFileFailed(const std::string& url, const std::string& content);
    void DoRetrieveHotVerFileBegin();
    void DoRetrieveHotVerFileEnd(bool result, float time, const std::string& err);
    void DoRetrieveHotInfoFileBegin();
    void DoRetrieveHotInfoFileEnd(bool result, float time, const std::string& err);
    void DoReqHotInfoFileBegin(const std::string& url);
    void DoReqHotInfoFileEnd(const std::string& url, bool result, float time, const std::string& err);
    void DoStorageNotEnough(int32_t mbSize);
    void DoHotUpdateBegin(int32_t totalBytes, int32_t fileCount);
    void DoHotUpdateEnd(bool result, int32_t totalBytes, int32_t fileCount, int32_t downloadedBytes, float time);
    void DoHotUpdateDownload(int32_t totalBytes, int32_t fileCount, int32_t downloadedBytes, float time);
    void DoLaunchEnd();
    void DoLuaStateBegin();
    void DoLuaStateEnd(bool result, float time);
    void DoDns(bool result, float time, const std::string& host, const std::string& ip, const std::string& err);
    void DoHttpDns(bool result, float time, const std::string& host, const std::string& ip, const std::string& err,
                   const std::string& sessionId);
    void DoDownload(bool result, float time, int32_t fileBytes, const std::string& host, const std::string& ip,
                    const std::string& url);
    void DoAppPauseBeginLaunch();
    void DoAppPauseEndLaunch(float timeSpan);
    void DoAppLostFocusBeginLaunch();
    void DoAppLostFocusEndLaunch(float timeSpan);
    void DoCrashLog(std::string message, std::string stackTrace);
    void DoCustomLog(const std::string& message);
    void DoMemLog(const std::string& message);
    void DoSdkLog(const std::string& message);
    void DoTokenLog(const std::string& message);

    // --- inspection (tests, diagnostics) ---
    int32_t LastNo() const noexcept { return m_No; }
    size_t QueuedCount() const noexcept { return m_CachedLogsData.size() + m_LogsData.size(); }
    int32_t SendingCount() const noexcept { return m_SendingCount; }
    const std::string& ReportIpUrl() const noexcept { return m_ReportIpUrl; }
    // The base data as it stands (members in the order first set).
    const std::vector<std::pair<std::string, std::string>>& BaseData() const noexcept { return m_BaseData; }

private:
    using Record = std::unique_ptr<CustomSdk::LogData>;
    // Lets queued work (log handler, worker-thread topics) find a live
    // manager on the main thread; dropped when the manager goes.
    struct Alive {
        ReportManager* owner;
    };

    void BuildRecord(const std::string& topic, const std::shared_ptr<ReportForm>& customData);
    void Report(const std::string& msgTag, const std::string& data);
    void Add(Record record);
    void Send(Record record);
    void OnUploaded(uint64_t flight, bool ok);
    void RefreshBaseData(const std::string& topic);
    bool RefreshSdkBaseData(const std::string& topic);
    void RecycleForm(const std::shared_ptr<ReportForm>& form);
    std::string AppKey();
    std::string DeviceId();
    std::string AppVersionText() const;
    // Serialized compactly, or the fallback text when that fails.
    static std::string SerializeOrFallback(const System::Json::ordered_json& value);
    static void ResetDeviceCaches();

    const std::string* FindBaseData(std::string_view key) const;
    void SetBaseData(std::string_view key, std::string value);
    bool IsMissingOrNone(std::string_view key) const;

    // Topic helpers.
    void MonitorNone(const char* topic);
    // Form with "msg" = the normalized message and "stack_trace" (null when absent).
    void MonitorLog(const char* topic, const std::string& message, const std::optional<std::string>& stackTrace);
    std::shared_ptr<ReportForm> FormFor();
    static std::string UrlAndError(const std::string& url, const std::string& err);

    int32_t m_No = 0;
    int64_t m_LogCallbackId = 0;
    std::string m_ReportHost;
    std::string m_ReportIp;
    std::string m_ReportIpUrl;
    std::string m_currentNetworkType;
    Pool::ObjectPool<CustomSdk::LogData> m_LogDataPool;
    std::vector<Record> m_CachedLogsData;
    std::vector<Record> m_LogsData;
    std::vector<std::pair<std::string, std::string>> m_BaseData;
    std::map<std::string, int32_t> m_ExceptionToCount;
    System::Json::ordered_json m_tempDict;
    System::Threading::ConcurrentQueue<std::shared_ptr<ReportForm>> m_cacheForms;
    int32_t m_SendingCount = 0;
    std::string m_AppKey;
    std::string m_DeviceId;
    KilnEngine::Ref<DelegateManager> m_DelegateMgr;
    std::string m_ReportUrl;
    std::string m_UserId;
    int32_t m_ServerId = 0;
    int32_t m_Pid = 0;

    std::shared_ptr<Alive> m_Alive;
    uint64_t m_NextFlight = 0;
    std::map<uint64_t, Record> m_InFlight;
};

} // namespace Manager
