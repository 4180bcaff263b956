/*
 * Routes a resolution's answer from Java to the C++ callback stored for it. Invoke decodes the
 * three arguments and picks the list path or the single-address path; each path copies its
 * callback under m_Lock and runs the copy after release. The setters and ClearCallbacks change the
 * two slots under the same lock, so an answer that arrives after clearing finds an empty slot and
 * is dropped.
 */
#include "client/httpdns/android/HttpDnsCallback.h"

#include "platform/android/AndroidJavaObject.h"
#include "platform/android/LegacyHttpDnsJava.h"

namespace CustomSdk {

void HttpDnsCallback::set_ResolveIpCallback(IpCallback callback) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ResolveIpCallback = std::move(callback);
}

void HttpDnsCallback::set_ResolveIpsCallback(IpsCallback callback) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ResolveIpsCallback = std::move(callback);
}

bool HttpDnsCallback::HasCallbacks() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_ResolveIpCallback || m_ResolveIpsCallback;
}

void HttpDnsCallback::ResolveIpResult(bool ok, const std::string& err, const std::string& ip) {
    IpCallback callback;
    {
        // Only the copy is made under the lock. The callback may then call ClearCallbacks or a
        // setter on this object, which would deadlock on the non-recursive mutex otherwise. An
        // answer that already has its copy still runs if the slot is cleared meanwhile.
        std::lock_guard<std::mutex> guard(m_Lock);
        callback = m_ResolveIpCallback;
    }
    if (callback) callback(ok, err, ip);
}

void HttpDnsCallback::ResolveIpsResult(bool ok, const std::string& err, const std::vector<std::string>& ips) {
    IpsCallback callback;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        callback = m_ResolveIpsCallback;
    }
    if (callback) callback(ok, err, ips);
}

void HttpDnsCallback::ClearCallbacks() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ResolveIpCallback = nullptr;
    m_ResolveIpsCallback = nullptr;
}

KilnEngine::JavaValue HttpDnsCallback::Invoke(const std::string& methodName, KilnEngine::JavaArgs args) {
    namespace Java = KilnEngine::LegacyHttpDnsJava;
    using KilnEngine::JavaConvert::Return;
    // Name and count must both match: a result method with two arguments goes to the base proxy
    // like an unknown name, so args[2] is not read past the end.
    if (args.size() == 3 && (methodName == Java::IpsResultMethod || methodName == Java::IpResultMethod)) {
        const bool ok = args[0].AsBoolean();
        const std::string err = Return<std::string>::From(args[1]);
        if (methodName == Java::IpsResultMethod) {
            ResolveIpsResult(ok, err, Return<std::vector<std::string>>::From(args[2]));
        } else {
            ResolveIpResult(ok, err, Return<std::string>::From(args[2]));
        }
        return {};
    }
    return AndroidJavaProxy::Invoke(methodName, args);
}

} // namespace CustomSdk
