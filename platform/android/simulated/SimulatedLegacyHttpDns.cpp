/*
 * Builds a scripted Java class out of C++ lambdas, so code that calls the Java side by method name
 * gets its DNS answers from tables a test fills. The four resolve methods funnel into Answer,
 * which copies the host's addresses and then calls the callback or queues that call for
 * AnswerPending. One mutex guards the tables, the mode flag, the queue, the logger and the
 * instance count. It is not recursive, so it is released before a callback or logger runs; those
 * may then call back into this object.
 */
#include "platform/android/simulated/SimulatedLegacyHttpDns.h"

#include "platform/android/AndroidJavaException.h"
#include "platform/android/HttpDnsPluginJava.h"
#include "platform/android/JavaInstance.h"
#include "platform/android/LegacyHttpDnsJava.h"

namespace KilnEngine {

namespace {

namespace Names = LegacyHttpDnsJava;

const std::string kString(JavaTypes::String);
const std::string kStringArray(JavaTypes::StringArray);
const std::string kBoolean(JavaTypes::Boolean);
const std::string kVoid(JavaTypes::Void);

} // namespace

// The lambdas registered here capture this, so the object has to outlive every Java call that can
// reach them.
SimulatedLegacyHttpDns::SimulatedLegacyHttpDns() : SimulatedJavaClass(Names::SdkClass) {
    // Shared body of the setters whose values nothing here reads: the call is accepted and its
    // arguments are dropped.
    const auto ignore = [](SimulatedJavaObject&, JavaArgs) { return JavaValue(); };
    Field("accountId", kString).Field("secretKey", kString);
    Constructor({kString, kString}, [this](SimulatedJavaObject& self, JavaArgs args) {
        // Checked before the fields are set and the count is raised, so a rejected construction
        // does not show in InstanceCount.
        if (args[0].IsNull() || args[1].IsNull())
            throw AndroidJavaException::Of("java.lang.IllegalArgumentException", "account is null");
        self.SetFieldValue("accountId", args[0]);
        self.SetFieldValue("secretKey", args[1]);
        std::lock_guard<std::mutex> guard(m_StateLock);
        ++m_Instances;
    });
    const std::vector<std::string> resolveParameters{kString, Names::CallbackInterface};
    // The tables are handed over by reference without the lock; Answer reads them only once it
    // holds it.
    Method("resolveIpv4s", resolveParameters, kVoid, [this](SimulatedJavaObject&, JavaArgs args) {
        Answer(args[1], Names::IpsResultMethod, args[0].AsString(), false, m_Ipv4s);
        return JavaValue();
    });
    Method("resolveIpv6s", resolveParameters, kVoid, [this](SimulatedJavaObject&, JavaArgs args) {
        Answer(args[1], Names::IpsResultMethod, args[0].AsString(), false, m_Ipv6s);
        return JavaValue();
    });
    // The singular forms read the same tables as the plural ones: with "a" and "b" set for a host,
    // resolveIpv4s reports both and resolveIpv4 just "a".
    Method("resolveIpv4", resolveParameters, kVoid, [this](SimulatedJavaObject&, JavaArgs args) {
        Answer(args[1], Names::IpResultMethod, args[0].AsString(), true, m_Ipv4s);
        return JavaValue();
    });
    Method("resolveIpv6", resolveParameters, kVoid, [this](SimulatedJavaObject&, JavaArgs args) {
        Answer(args[1], Names::IpResultMethod, args[0].AsString(), true, m_Ipv6s);
        return JavaValue();
    });
    Method("getSessionId", {}, kString, [](SimulatedJavaObject&, JavaArgs) { return JavaValue(DefaultSessionId); });
    Method("setCachedIpEnabled", {kBoolean}, kVoid, ignore);
    Method("setExpiredIpEnabled", {kBoolean}, kVoid, ignore);
    Method("setHttpsRequestEnabled", {kBoolean}, kVoid, ignore);
    Method("setPreResolveAfterNetworkChanged", {kBoolean}, kVoid, ignore);
    Method("setDegradationFilter", {kStringArray}, kVoid, ignore);
    Method("setIpProbeUrls", {kStringArray}, kVoid, ignore);
    Method("setPreResolveHosts", {kStringArray}, kVoid, ignore);
    Method("setRegion", {kString}, kVoid, ignore);
    Method("setTimeout", {std::string(JavaTypes::Int)}, kVoid, ignore);
    Method("setLogEnabled", {kBoolean, HttpDnsPluginJava::LoggerInterface}, kVoid,
           [this](SimulatedJavaObject&, JavaArgs args) {
               std::lock_guard<std::mutex> guard(m_StateLock);
               // The flag in args[0] is not read, so EmitLog writes to the latest logger whatever
               // flag came with it.
               m_Logger = args[1].AsReference();
               return JavaValue();
           });
}

void SimulatedLegacyHttpDns::Answer(const JavaValue& callback, const std::string& method, const std::string& host,
                                    bool single, const std::map<std::string, std::vector<std::string>>& table) {
    JavaReference target = callback.AsReference();
    // Tested before the mode is looked at, so a missing callback fails inside the resolve call
    // itself and not later in AnswerPending.
    if (!target) throw AndroidJavaException::Of("java.lang.NullPointerException", "callback is null");
    std::vector<std::string> addresses;
    bool later;
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        auto found = table.find(host);
        // The copy fixes the answer at request time: a SetIpv4s made while the answer is held does
        // not change it. An unknown host and a host set to an empty list both end up with no
        // addresses.
        if (found != table.end()) addresses = found->second;
        later = m_AnswerLater;
    }
    auto answer = [target, method, single, addresses = std::move(addresses)] {
        const bool ok = !addresses.empty();
        const JavaValue error = ok ? JavaValue() : JavaValue(NoAddressError);
        JavaValue payload;
        if (single) {
            if (ok) payload = JavaValue(addresses.front());
        } else {
            std::vector<JavaValue> elements(addresses.begin(), addresses.end());
            payload = JavaValue(std::make_shared<JavaArray>(std::string(JavaTypes::String), std::move(elements)));
        }
        // Success passes true, an empty error and the addresses. Failure passes false,
        // NoAddressError and, for the plural forms, an empty array instead of an empty value.
        const JavaValue args[] = {JavaValue(ok), error, payload};
        target->Call(method, args, JavaTypes::Void);
    };
    if (!later) {
        answer();
        return;
    }
    std::lock_guard<std::mutex> guard(m_StateLock);
    // Turning the later mode off does not release what is queued here; that still takes a call of
    // AnswerPending.
    m_Pending.push_back(std::move(answer));
}

void SimulatedLegacyHttpDns::SetIpv4s(const std::string& host, std::vector<std::string> addresses) {
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Ipv4s[host] = std::move(addresses);
}

void SimulatedLegacyHttpDns::SetIpv6s(const std::string& host, std::vector<std::string> addresses) {
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Ipv6s[host] = std::move(addresses);
}

void SimulatedLegacyHttpDns::SetAnswerLater(bool later) {
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_AnswerLater = later;
}

size_t SimulatedLegacyHttpDns::AnswerPending() {
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        // Swapping the queue out lets callbacks resolve again while the answers run. With two held
        // answers, one of which queues a third, this call returns 2 and the third waits for the
        // next call.
        pending.swap(m_Pending);
    }
    for (auto& answer : pending) answer();
    return pending.size();
}

int SimulatedLegacyHttpDns::InstanceCount() const {
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_Instances;
}

bool SimulatedLegacyHttpDns::EmitLog(const std::string& line) {
    JavaReference logger;
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        // A local copy of the reference, so a setLogEnabled from another thread can replace
        // m_Logger during the call below.
        logger = m_Logger;
    }
    if (!logger) return false;
    const JavaValue args[] = {JavaValue(line)};
    logger->Call(HttpDnsPluginJava::LoggerMethod, args, JavaTypes::Void);
    return true;
}

} // namespace KilnEngine
