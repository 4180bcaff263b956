/*
 * Turns each operation into a static call on the plug-in's Java class, reached through a fresh
 * Plugin() object so that no class handle is held between calls. Two proxies carry calls the other
 * way: PluginLogger queues log lines through DelegateManager, and PluginDegradationFilter answers
 * from a shared host set. Both get their state at construction and keep it const, which is why
 * neither has a lock.
 */
#include "client/httpdns/android/HttpDnsPlugin.h"

#include "foundation/manager/DelegateManager.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaProxy.h"
#include "platform/android/HttpDnsPluginJava.h"

namespace CustomSdk {

namespace {

namespace Java = KilnEngine::HttpDnsPluginJava;
using KilnEngine::AndroidJavaClass;
using KilnEngine::AndroidJavaObject;
using KilnEngine::JavaArgs;
using KilnEngine::JavaValue;

AndroidJavaClass Plugin() {
    return AndroidJavaClass(Java::PluginClass);
}

class PluginLogger final : public KilnEngine::AndroidJavaProxy {
public:
    explicit PluginLogger(HttpDnsLogCallback sink) : AndroidJavaProxy(Java::LoggerInterface), m_Sink(std::move(sink)) {}

    JavaValue Invoke(const std::string& methodName, JavaArgs args) override {
        if (methodName != Java::LoggerMethod || args.size() != 1) return AndroidJavaProxy::Invoke(methodName, args);
        if (!m_Sink) return {};
        // The text is copied into a C++ string before queuing, so the queued call does not depend
        // on the Java argument. A null line becomes an empty one and is still delivered.
        std::string line = args[0].IsNull() ? std::string() : args[0].AsString();
        // The lambda captures its own copy of the sink rather than this proxy, so a line already
        // queued can be delivered after the proxy is gone.
        HttpDnsLogCallback sink = m_Sink;
        DelegateManager::Add([sink, line = std::move(line)] { sink(line); });
        return {};
    }

private:
    const HttpDnsLogCallback m_Sink;
};

class PluginDegradationFilter final : public KilnEngine::AndroidJavaProxy {
public:
    explicit PluginDegradationFilter(std::shared_ptr<const std::set<std::string>> hosts)
        : AndroidJavaProxy(Java::DegradationFilterInterface), m_Hosts(std::move(hosts)) {}

    JavaValue Invoke(const std::string& methodName, JavaArgs args) override {
        if (methodName != Java::DegradationMethod || args.size() != 1)
            return AndroidJavaProxy::Invoke(methodName, args);
        // A null host answers false, as does a host outside the set. The match is exact and
        // case-sensitive: with "a.test" in the set, "A.test" answers false.
        if (args[0].IsNull()) return false;
        return m_Hosts->contains(args[0].AsString());
    }

private:
    // Lookups may run on several threads at once without a lock because they only read. Whoever
    // built the set must not change it through another pointer after handing it over.
    const std::shared_ptr<const std::set<std::string>> m_Hosts;
};

// Both address families share this path and differ only in the Java method name; the template
// argument asks CallStatic for a list of strings.
std::vector<std::string> Addresses(const char* method, const std::string& host) {
    return Plugin().CallStatic<std::vector<std::string>>(method, host);
}

} // namespace

void HttpDnsPlugin::Init(const std::string& accountId, const std::string& secretKey) {
    Plugin().CallStatic("init", accountId, secretKey);
}

std::string HttpDnsPlugin::GetSessionId() {
    return Plugin().CallStatic<std::string>("getSessionId");
}

std::vector<std::string> HttpDnsPlugin::GetIpv4sByHostAsync(const std::string& host) {
    return Addresses("getIpsByHostAsync", host);
}

std::vector<std::string> HttpDnsPlugin::GetIpv6sByHostAsync(const std::string& host) {
    return Addresses("getIpv6sByHostAsync", host);
}

void HttpDnsPlugin::SetRegion(const std::string& region) {
    Plugin().CallStatic("setRegion", region);
}

void HttpDnsPlugin::SetCachedIpEnabled(bool enable) {
    Plugin().CallStatic("setCachedIpEnabled", enable);
}

// The Java name is the same as in the one-flag form, so the argument list alone tells the two
// calls apart.
void HttpDnsPlugin::SetCachedIpEnabled(bool enable, bool autoClean) {
    Plugin().CallStatic("setCachedIpEnabled", enable, autoClean);
}

void HttpDnsPlugin::SetExpiredIpEnabled(bool enable) {
    Plugin().CallStatic("setExpiredIpEnabled", enable);
}

void HttpDnsPlugin::SetHttpsRequestEnabled(bool enable) {
    Plugin().CallStatic("setHttpsRequestEnabled", enable);
}

void HttpDnsPlugin::SetTimeout(int32_t millis) {
    Plugin().CallStatic("setTimeout", millis);
}

void HttpDnsPlugin::SetPreResolveHosts(const std::vector<std::string>& hosts) {
    Plugin().CallStatic("setPreResolveHosts", hosts);
}

void HttpDnsPlugin::SetPreResolveHosts(const std::vector<std::string>& hosts, int32_t type) {
    Plugin().CallStatic("setPreResolveHosts", hosts, type);
}

void HttpDnsPlugin::SetPreResolveAfterNetworkChanged(bool enable) {
    Plugin().CallStatic("setPreResolveAfterNetworkChanged", enable);
}

void HttpDnsPlugin::SetAuthCurrentTime(int64_t time) {
    Plugin().CallStatic("setAuthCurrentTime", time);
}

void HttpDnsPlugin::SetIpProbeList(const std::vector<HttpDnsProbeItem>& items) {
    // The Java items must stay alive until setIpProbeList has returned; they are then disposed one
    // by one instead of waiting for the vector to be destroyed. An empty input still makes the
    // call, with an empty list.
    std::vector<AndroidJavaObject> javaItems;
    javaItems.reserve(items.size());
    for (const HttpDnsProbeItem& item : items) javaItems.emplace_back(Java::ProbeItemClass, item.host, item.port);
    Plugin().CallStatic("setIpProbeList", javaItems);
    for (AndroidJavaObject& item : javaItems) item.Dispose();
}

void HttpDnsPlugin::EnableLog(bool enable) {
    Plugin().CallStatic("enableLog", enable);
}

void HttpDnsPlugin::SetLogger(HttpDnsLogCallback sink) {
    Plugin().CallStatic("setLogger", std::make_shared<PluginLogger>(std::move(sink)));
}

void HttpDnsPlugin::SetDegradationFilter(std::shared_ptr<const std::set<std::string>> hosts) {
    // The filter dereferences its set unchecked, so null is turned into an empty set here. The
    // filter installed that way answers false for each host.
    if (!hosts) hosts = std::make_shared<const std::set<std::string>>();
    Plugin().CallStatic("setDegradationFilter", std::make_shared<PluginDegradationFilter>(std::move(hosts)));
}

} // namespace CustomSdk
