#pragma once
// Query field names of one telemetry upload.

namespace CustomSdk {

class LogFieldsName {
public:
    static constexpr const char* TOPIC_FIELD = "__topic__"; // not sent
    static constexpr const char* NO_FIELD = "no";
    static constexpr const char* APP_KEY_FIELD = "app_key";
    static constexpr const char* MSG_TAG_FIELD = "msg_tag";
    static constexpr const char* CLIENT_TIME_FIELD = "client_time";
    static constexpr const char* DEVICE_ID_FIELD = "device_id";
    static constexpr const char* DATA_FIELD = "data";
};

} // namespace CustomSdk
