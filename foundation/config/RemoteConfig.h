#pragma once
// RemoteConfig: one region's primary configuration, as the primary
// configuration files, the saved copy and the boot file's local list hold
// it. Its JSON member names are its field names. Nullable texts and lists
// are std::optional (the Lua game tells nil from an empty text).
//
// ToRemoteConf makes the record the current configuration (AppConst::
// RemoteConf), adjusting it first: the previous report address when it has
// none, SDK and pay mode only outside the editor, report mode only with an
// address, download time-out floors, HTTP-DNS only with SDK mode. It then
// re-initialises HTTP-DNS and sets the telemetry's report address. It lives
// in RemoteConfigApply.cpp, above AppConst: the record knows nothing of the
// holder of the current one. Main thread only.

#include "foundation/config/SharedRecordJson.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
public:
    static constexpr const char* TypeName = "RemoteConfig";

    static constexpr int32_t kDefaultDownloadNoSpeedTimeoutMillis = 15000;
    static constexpr int32_t kDefaultDownloadRequestTimeoutMillis = 5000;
    static constexpr int32_t kDefaultDownloadReadWriteTimeoutMillis = 20000;
    // Floors applied by ToRemoteConf.
    static constexpr int32_t kMinDownloadNoSpeedTimeoutMillis = 10000;
    static constexpr int32_t kMinDownloadRequestTimeoutMillis = 4000;
    static constexpr int32_t kMinDownloadReadWriteTimeoutMillis = 15000;

    RemoteConfig() = default;
    RemoteConfig(const RemoteConfig&) = default;
    RemoteConfig& operator=(const RemoteConfig&) = default;
    virtual ~RemoteConfig() = default;

    int32_t region_id = 0;
    bool ad_mode = false;
    bool can_skip_guide = false;
    bool guide_mode = false;
    bool pay_mode = false;
    bool report_mode = false;
    bool debug_mode = false;
    bool develop_mode = false;
    bool gm_mode = false;
    bool sdk_mode = false;
    bool is_abroad = false;
    int32_t download_nospeed_timeout_millis = kDefaultDownloadNoSpeedTimeoutMillis;
    int32_t download_request_timeout_millis = kDefaultDownloadRequestTimeoutMillis;
    int32_t download_readwrite_timeout_millis = kDefaultDownloadReadWriteTimeoutMillis;
    std::optional<std::string> encrypt_key;
    std::optional<std::string> bug_report_url;
    std::optional<std::string> login_server;
    std::optional<std::string> out_notice_addr;
    std::optional<std::string> playback_addr;
    std::optional<std::string> social_bucket;
    std::optional<std::string> social_endpoint;
    std::optional<std::string> social_server;
    std::optional<std::string> social_video_addr;
    std::optional<std::vector<std::string>> time_server;
    std::optional<std::string> uid_save_addr;
    std::optional<std::string> video_addr;
    std::optional<std::vector<std::string>> web_addr;
    std::optional<std::string> community_addr;
    std::optional<std::string> pay_callback_url;
    std::optional<std::string> buy_check_url;

    // Indented JSON; the type name when the record can't be written (a text
    // that is not UTF-8).
    virtual std::string ToString() const;

    // Makes this record the current configuration (see the file comment).
    // A record not held by a shared_ptr is applied as a shared copy.
    void ToRemoteConf();
};

using RemoteConfigList = std::vector<std::shared_ptr<RemoteConfig>>;

KILN_JSON_SCHEMA(RemoteConfig, KeepDefault,
                 Field("region_id", &RemoteConfig::region_id), Field("ad_mode", &RemoteConfig::ad_mode),
                 Field("can_skip_guide", &RemoteConfig::can_skip_guide),
                 Field("guide_mode", &RemoteConfig::guide_mode), Field("pay_mode", &RemoteConfig::pay_mode),
                 Field("report_mode", &RemoteConfig::report_mode), Field("debug_mode", &RemoteConfig::debug_mode),
                 Field("develop_mode", &RemoteConfig::develop_mode), Field("gm_mode", &RemoteConfig::gm_mode),
                 Field("sdk_mode", &RemoteConfig::sdk_mode), Field("is_abroad", &RemoteConfig::is_abroad),
                 Field("download_nospeed_timeout_millis", &RemoteConfig::download_nospeed_timeout_millis),
                 Field("download_request_timeout_millis", &RemoteConfig::download_request_timeout_millis),
                 Field("download_readwrite_timeout_millis", &RemoteConfig::download_readwrite_timeout_millis),
                 Field("encrypt_key", &RemoteConfig::encrypt_key),
                 Field("bug_report_url", &RemoteConfig::bug_report_url),
                 Field("login_server", &RemoteConfig::login_server),
                 Field("out_notice_addr", &RemoteConfig::out_notice_addr),
                 Field("playback_addr", &RemoteConfig::playback_addr),
                 Field("social_bucket", &RemoteConfig::social_bucket),
                 Field("social_endpoint", &RemoteConfig::social_endpoint),
                 Field("social_server", &RemoteConfig::social_server),
                 Field("social_video_addr", &RemoteConfig::social_video_addr),
                 Field("time_server", &RemoteConfig::time_server),
                 Field("uid_save_addr", &RemoteConfig::uid_save_addr),
                 Field("video_addr", &RemoteConfig::video_addr), Field("web_addr", &RemoteConfig::web_addr),
                 Field("community_addr", &RemoteConfig::community_addr),
                 Field("pay_callback_url", &RemoteConfig::pay_callback_url),
                 Field("buy_check_url", &RemoteConfig::buy_check_url));
