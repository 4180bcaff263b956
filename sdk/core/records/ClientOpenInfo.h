/*
 * Defines a flat reporting record and a small second record for its reserve entry. The two are not
 * linked by type: a ClientOpenReserveBean has to be serialized first, and the resulting text is
 * then stored in ClientOpenInfo::Reserve. A reader therefore parses twice, once for the record and
 * once for that string.
 */
#pragma once
// The big-data record of one application open ("client_open"), and the
// reserve text it carries (a JSON text, not a nested object).

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

// An OpenTimes of 3 contributes "open_times":3 to the inner text. Inside the outer JSON string its
// quotes are escaped, giving \"open_times\":3.
struct ClientOpenReserveBean {
    std::optional<std::string> Platform;
    int32_t OpenTimes = 0;
};

struct ClientOpenInfo {
    static constexpr const char* DeviceIdTypeUuid = "uuid";
    static constexpr const char* EngineTypeKiln = "Kiln";

    std::optional<std::string> Tz;
    std::optional<std::string> EventTime;
    // Stays 0 until filled in. EventTime is a separate text, and nothing here keeps the two in
    // step.
    int64_t ClientTime = 0;
    std::optional<std::string> Language;
    std::optional<std::string> DeviceOs;
    std::optional<std::string> DeviceOsVersion;
    std::optional<std::string> DeviceId;
    // Holds a value from construction, unlike the unset texts around it, so a record whose creator
    // leaves it alone still says uuid. EngineType works the same way.
    std::optional<std::string> DeviceIdType = std::string(DeviceIdTypeUuid);
    bool InstallType = false;
    std::optional<std::string> SdkVersion;
    std::optional<std::string> AppKey;
    std::optional<std::string> Ip;
    std::optional<std::string> EngineType = std::string(EngineTypeKiln);
    std::optional<std::string> EngineVersion;
    std::optional<std::string> Reserve;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::ClientOpenReserveBean> {
    static constexpr const char* Name = "ClientOpenReserveBean";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::ClientOpenReserveBean;
        return std::tuple{Field("platform", &T::Platform), Field("open_times", &T::OpenTimes)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::ClientOpenInfo> {
    static constexpr const char* Name = "ClientOpenInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::ClientOpenInfo;
        // These strings are the wire names and differ from the member names: DeviceOsVersion
        // travels as device_os_version. Renaming a member must leave its string unchanged.
        return std::tuple{
            Field("tz", &T::Tz),
            Field("event_time", &T::EventTime),
            Field("client_time", &T::ClientTime),
            Field("language", &T::Language),
            Field("device_os", &T::DeviceOs),
            Field("device_os_version", &T::DeviceOsVersion),
            Field("device_id", &T::DeviceId),
            Field("device_id_type", &T::DeviceIdType),
            Field("install_type", &T::InstallType),
            Field("sdk_version", &T::SdkVersion),
            Field("app_key", &T::AppKey),
            Field("ip", &T::Ip),
            Field("engine_type", &T::EngineType),
            Field("engine_version", &T::EngineVersion),
            Field("reserve", &T::Reserve),
        };
    }
};
