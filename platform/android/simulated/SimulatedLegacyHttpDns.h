#pragma once
// KilnEngine::SimulatedLegacyHttpDns: the client's own Java HTTP-DNS class
// (LegacyHttpDnsJava.h) on the simulated device. Resolutions answer through
// the given callback proxy, at once or, after SetAnswerLater(true), when a
// test calls AnswerPending (from any thread, as the Java side would).

#include "platform/android/SimulatedJavaClass.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace KilnEngine {

class SimulatedLegacyHttpDns final : public SimulatedJavaClass {
public:
    static constexpr const char* DefaultSessionId = "sim-legacy-session";
    // The error text of a resolution with no address.
    static constexpr const char* NoAddressError = "no address for host";

    SimulatedLegacyHttpDns();

    void SetIpv4s(const std::string& host, std::vector<std::string> addresses);
    void SetIpv6s(const std::string& host, std::vector<std::string> addresses);
    void SetAnswerLater(bool later);
    // Runs the held answers in order; returns how many ran.
    size_t AnswerPending();
    // Instances made so far.
    int InstanceCount() const;
    // The plug-in writing a log line to the logger given with setLogEnabled;
    // false when there is none.
    bool EmitLog(const std::string& line);

private:
    void Answer(const JavaValue& callback, const std::string& method, const std::string& host, bool single,
                const std::map<std::string, std::vector<std::string>>& table);

    mutable std::mutex m_StateLock;
    std::map<std::string, std::vector<std::string>> m_Ipv4s;
    std::map<std::string, std::vector<std::string>> m_Ipv6s;
    bool m_AnswerLater = false;
    std::vector<std::function<void()>> m_Pending;
    int m_Instances = 0;
    JavaReference m_Logger;
};

} // namespace KilnEngine
