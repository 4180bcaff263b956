#pragma once
// The telemetry's caught-error entry (ReportManager.DoCatchLog). The shell
// hands caught failures to it and the telemetry discards them, so the
// default sink does nothing; the telemetry step installs the real entry and
// tests install a recorder. Any thread may report.

#include <memory>
#include <string>

namespace Foundation::Seams {

class ICatchLog {
public:
    virtual ~ICatchLog() = default;
    virtual void DoCatchLog(const std::string& message) = 0;
};

class CatchLog {
public:
    static void DoCatchLog(const std::string& message);
    // Null goes back to the discarding default.
    static void Set(std::shared_ptr<ICatchLog> sink);
    static void Reset();
};

} // namespace Foundation::Seams
