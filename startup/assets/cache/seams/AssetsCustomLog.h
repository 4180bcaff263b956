#pragma once
// Where the asset layer's custom telemetry records go: ReportManager.DoCustomLog
// of the telemetry component on the managers' object. Tests install a recorder.

#include <memory>
#include <string>

namespace Assets::Seams {

class IAssetsCustomLog {
public:
    virtual ~IAssetsCustomLog() = default;
    virtual void DoCustomLog(const std::string& message) = 0;
};

class AssetsCustomLog {
public:
    static void DoCustomLog(const std::string& message);
    // Null goes back to the telemetry component.
    static void Set(std::shared_ptr<IAssetsCustomLog> sink);
    static void Reset();
};

} // namespace Assets::Seams
