#pragma once
// CustomSdk::LogData: one queued telemetry record. Its query text is made on
// first use and kept, so a record that is sent again goes out with the same
// number and client time.

#include <cstdint>
#include <string>

namespace CustomSdk {

class LogData {
public:
    static constexpr const char* TypeName = "CustomSdk.LogData";

    int32_t No = 0;
    std::string AppKey;
    int32_t ClientUtc = 0;
    std::string DeviceId;
    std::string Data;
    std::string MsgTag;
    // Game time in seconds after which the record may be sent; 0: at once.
    float StartTime = 0.0f;

    // "no=..&msg_tag=..&client_time=..&app_key=..&device_id=..&data=..";
    // every value is percent-encoded, since the tag and the texts may come
    // from scripts and must not add query fields.
    const std::string& Parameters();
    // Clears every field (the record goes back to its pool).
    void Reset();

private:
    std::string m_Parameters;
};

} // namespace CustomSdk
