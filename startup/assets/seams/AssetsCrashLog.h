#pragma once
// Where the asset layer's crash records go: ReportManager.DoCrashLog of the
// telemetry component on the managers' object. Tests install a recorder.

#include <memory>
#include <string>

namespace Assets::Seams {

class IAssetsCrashLog {
public:
    virtual ~IAssetsCrashLog() = default;
    virtual void DoCrashLog(const std::string& message, const std::string& stackTrace) = 0;
};

class AssetsCrashLog {
public:
    static void DoCrashLog(const std::string& message, const std::string& stackTrace);
    // Null goes back to the telemetry component.
    static void Set(std::shared_ptr<IAssetsCrashLog> sink);
    static void Reset();
};

} // namespace Assets::Seams
