#pragma once
// KilnEngine::SimulatedHttpDnsPlugin: the vendor HTTP-DNS plug-in's Java
// class (HttpDnsPluginJava.h) on the simulated device. It answers address
// queries at once from the addresses a test gave it (none by default), and
// leaves a host alone (no addresses) when the installed degradation filter
// says so. Settings only land in the call log. The test side can play the
// plug-in's own threads: EmitLog and ShouldDegrade call the installed
// logger and filter from the calling thread.

#include "platform/android/SimulatedJavaClass.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine {

class SimulatedHttpDnsPlugin final : public SimulatedJavaClass {
public:
    static constexpr const char* DefaultSessionId = "sim-session-0001";

    SimulatedHttpDnsPlugin();

    void SetIpv4s(const std::string& host, std::vector<std::string> addresses);
    void SetIpv6s(const std::string& host, std::vector<std::string> addresses);
    void SetSessionId(std::string sessionId);

    int InitCount() const;
    // The pair of the last "init".
    std::string AccountId() const;
    std::string SecretKey() const;

    bool HasLogger() const;
    bool HasDegradationFilter() const;
    // The plug-in writing a log line; false when no logger is installed.
    bool EmitLog(const std::string& line);
    // The plug-in asking the filter; nullopt when none is installed.
    std::optional<bool> ShouldDegrade(const std::string& host);

    // The item class the probe list is made of.
    static std::shared_ptr<SimulatedJavaClass> MakeProbeItemClass();

private:
    JavaValue Addresses(const std::map<std::string, std::vector<std::string>>& table, const std::string& host);

    mutable std::mutex m_StateLock;
    std::map<std::string, std::vector<std::string>> m_Ipv4s;
    std::map<std::string, std::vector<std::string>> m_Ipv6s;
    std::string m_SessionId = DefaultSessionId;
    int m_InitCount = 0;
    std::string m_AccountId;
    std::string m_SecretKey;
    JavaReference m_Logger;
    JavaReference m_Filter;
};

} // namespace KilnEngine
