#pragma once
// What applying a primary configuration needs of the telemetry: setting its
// report address (HttpHelper.ReportMgr.ReportUrl; null switches reporting
// off). The telemetry step installs the real manager; the default only
// remembers the last address, so the shell runs without telemetry.

#include <memory>
#include <optional>
#include <string>

namespace Foundation::Seams {

class IReportAddress {
public:
    virtual ~IReportAddress() = default;
    virtual void SetReportUrl(const std::optional<std::string>& url) = 0;
};

class ReportAddress {
public:
    static void SetReportUrl(const std::optional<std::string>& url);
    // Null goes back to the default.
    static void Set(std::shared_ptr<IReportAddress> target);
    static void Reset();
};

} // namespace Foundation::Seams
