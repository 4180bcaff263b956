#pragma once
// What the whitelist test needs of the SDK facades: the platform SDK's
// device id (the MarloSdk service SdkDeviceService.GetDeviceId(), null on
// failure). With no platform SDK present the default answers null, so SDK
// mode can be switched on later without touching the caller.

#include <memory>
#include <optional>
#include <string>

namespace Foundation::Seams {

class ISdkDeviceId {
public:
    virtual ~ISdkDeviceId() = default;
    virtual std::optional<std::string> GetDeviceId() = 0;
};

class SdkDeviceId {
public:
    // Null when the SDK gives none; a throwing source also reads as null.
    static std::optional<std::string> GetDeviceId();
    // Null goes back to the default.
    static void Set(std::shared_ptr<ISdkDeviceId> source);
    static void Reset();
};

} // namespace Foundation::Seams
