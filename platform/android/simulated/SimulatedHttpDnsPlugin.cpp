/*
 * Plays the HTTP-DNS plug-in's Java class from tables held in memory. The constructor declares the
 * Java methods; their handlers and the test-side setters and getters meet in the state guarded by
 * m_StateLock. An address query first asks the installed degradation filter and only then reads
 * the table for its address family. Logger and filter are called with the lock released, so they
 * may call back into the plug-in.
 */
#include "platform/android/simulated/SimulatedHttpDnsPlugin.h"

#include "platform/android/AndroidJavaException.h"
#include "platform/android/HttpDnsPluginJava.h"
#include "platform/android/JavaInstance.h"

namespace KilnEngine {

namespace {

namespace Names = HttpDnsPluginJava;

const std::string kString(JavaTypes::String);
const std::string kStringArray(JavaTypes::StringArray);
const std::string kBoolean(JavaTypes::Boolean);
const std::string kVoid(JavaTypes::Void);

// The label names the argument in the exception text, for instance "host is null".
std::string RequireText(const JavaValue& value, const char* what) {
    if (value.IsNull()) throw AndroidJavaException::Of("java.lang.NullPointerException", std::string(what) + " is null");
    return value.AsString();
}

} // namespace

SimulatedHttpDnsPlugin::SimulatedHttpDnsPlugin() : SimulatedJavaClass(Names::PluginClass) {
    // Shared by the settings below, which change no state here; their arguments still have to
    // match the declared types.
    const auto ignore = [](JavaArgs) { return JavaValue(); };
    StaticMethod("init", {kString, kString}, kVoid, [this](JavaArgs args) {
        // Both texts are checked before anything is stored, so an init that throws leaves the
        // count and the earlier pair untouched.
        std::string account = RequireText(args[0], "accountId");
        std::string secret = RequireText(args[1], "secretKey");
        std::lock_guard<std::mutex> guard(m_StateLock);
        ++m_InitCount;
        m_AccountId = std::move(account);
        m_SecretKey = std::move(secret);
        return JavaValue();
    });
    StaticMethod("getSessionId", {}, kString, [this](JavaArgs) {
        std::lock_guard<std::mutex> guard(m_StateLock);
        return JavaValue(m_SessionId);
    });
    StaticMethod("getIpsByHostAsync", {kString}, kStringArray, [this](JavaArgs args) {
        // The table is only passed by reference here, without the lock; Addresses locks before it
        // reads it.
        return Addresses(m_Ipv4s, RequireText(args[0], "host"));
    });
    StaticMethod("getIpv6sByHostAsync", {kString}, kStringArray, [this](JavaArgs args) {
        return Addresses(m_Ipv6s, RequireText(args[0], "host"));
    });
    StaticMethod("setRegion", {kString}, kVoid, ignore);
    StaticMethod("setCachedIpEnabled", {kBoolean}, kVoid, ignore);
    // Overloads are told apart by their parameter types, so each form the client may call needs
    // its own declaration.
    StaticMethod("setCachedIpEnabled", {kBoolean, kBoolean}, kVoid, ignore);
    StaticMethod("setExpiredIpEnabled", {kBoolean}, kVoid, ignore);
    StaticMethod("setHttpsRequestEnabled", {kBoolean}, kVoid, ignore);
    StaticMethod("setTimeout", {std::string(JavaTypes::Int)}, kVoid, ignore);
    StaticMethod("setPreResolveHosts", {kStringArray}, kVoid, ignore);
    StaticMethod("setPreResolveHosts", {kStringArray, std::string(JavaTypes::Int)}, kVoid, ignore);
    StaticMethod("setPreResolveAfterNetworkChanged", {kBoolean}, kVoid, ignore);
    StaticMethod("setAuthCurrentTime", {std::string(JavaTypes::Long)}, kVoid, ignore);
    StaticMethod("setIpProbeList", {JavaTypes::ArrayOf(Names::ProbeItemClass)}, kVoid, ignore);
    StaticMethod("enableLog", {kBoolean}, kVoid, ignore);
    StaticMethod("setLogger", {Names::LoggerInterface}, kVoid, [this](JavaArgs args) {
        std::lock_guard<std::mutex> guard(m_StateLock);
        // A later call replaces the earlier logger; only one is held.
        m_Logger = args[0].AsReference();
        return JavaValue();
    });
    StaticMethod("setDegradationFilter", {Names::DegradationFilterInterface}, kVoid, [this](JavaArgs args) {
        std::lock_guard<std::mutex> guard(m_StateLock);
        m_Filter = args[0].AsReference();
        return JavaValue();
    });
}

JavaValue SimulatedHttpDnsPlugin::Addresses(const std::map<std::string, std::vector<std::string>>& table,
                                            const std::string& host) {
    std::vector<JavaValue> addresses;
    // Has to come before the lock below: ShouldDegrade takes the same mutex, which is not
    // recursive, so asking while holding it would deadlock. No filter counts as "do not degrade".
    if (ShouldDegrade(host).value_or(false)) {
        // Left to ordinary resolution: the plug-in holds nothing for it.
    } else {
        std::lock_guard<std::mutex> guard(m_StateLock);
        auto found = table.find(host);
        // A host without an entry is no error; the list just stays empty.
        if (found != table.end())
            for (const std::string& address : found->second) addresses.emplace_back(address);
    }
    // The result is an array in every case, never null: two stored addresses give a String[2], an
    // unknown or degraded host a String[0].
    return JavaValue(std::make_shared<JavaArray>(std::string(JavaTypes::String), std::move(addresses)));
}

void SimulatedHttpDnsPlugin::SetIpv4s(const std::string& host, std::vector<std::string> addresses) {
    std::lock_guard<std::mutex> guard(m_StateLock);
    // Replaces the host's whole list and does not add to it; an empty list makes queries answer as
    // if the host were unknown.
    m_Ipv4s[host] = std::move(addresses);
}

void SimulatedHttpDnsPlugin::SetIpv6s(const std::string& host, std::vector<std::string> addresses) {
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Ipv6s[host] = std::move(addresses);
}

void SimulatedHttpDnsPlugin::SetSessionId(std::string sessionId) {
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_SessionId = std::move(sessionId);
}

int SimulatedHttpDnsPlugin::InitCount() const {
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_InitCount;
}

// Returned by value, so the caller's text stays valid when a later init replaces the member.
std::string SimulatedHttpDnsPlugin::AccountId() const {
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_AccountId;
}

std::string SimulatedHttpDnsPlugin::SecretKey() const {
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_SecretKey;
}

bool SimulatedHttpDnsPlugin::HasLogger() const {
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_Logger != nullptr;
}

bool SimulatedHttpDnsPlugin::HasDegradationFilter() const {
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_Filter != nullptr;
}

bool SimulatedHttpDnsPlugin::EmitLog(const std::string& line) {
    // The reference is copied under the lock and called after its release. A logger that calls
    // setLogger would otherwise deadlock, and the copy keeps it alive if it is replaced meanwhile.
    JavaReference logger;
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        logger = m_Logger;
    }
    if (!logger) return false;
    const JavaValue args[] = {JavaValue(line)};
    // Nothing is caught here, so an exception from the logger reaches the caller of EmitLog.
    logger->Call(Names::LoggerMethod, args, JavaTypes::Void);
    return true;
}

// Copies the filter under the lock and calls it outside, for the same reasons as EmitLog. Tests
// can tell "no filter" (nullopt) from "the filter said no" (false), a difference that Addresses
// drops.
std::optional<bool> SimulatedHttpDnsPlugin::ShouldDegrade(const std::string& host) {
    JavaReference filter;
    {
        std::lock_guard<std::mutex> guard(m_StateLock);
        filter = m_Filter;
    }
    if (!filter) return std::nullopt;
    const JavaValue args[] = {JavaValue(host)};
    return filter->Call(Names::DegradationMethod, args, JavaTypes::Boolean).AsBoolean();
}

std::shared_ptr<SimulatedJavaClass> SimulatedHttpDnsPlugin::MakeProbeItemClass() {
    auto cls = std::make_shared<SimulatedJavaClass>(Names::ProbeItemClass);
    cls->Field("host", kString).Field("port", std::string(JavaTypes::Int), 0);
    // Declaring this constructor takes away the implicit parameterless one, so an item can only be
    // constructed from Java with a host and a port.
    cls->Constructor({kString, std::string(JavaTypes::Int)}, [](SimulatedJavaObject& self, JavaArgs args) {
        self.SetFieldValue("host", args[0]);
        self.SetFieldValue("port", args[1]);
    });
    return cls;
}

} // namespace KilnEngine
