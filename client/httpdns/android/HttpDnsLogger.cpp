/*
 * Hands a one-argument "log" call from Java to the stored callback, which is copied under m_Lock
 * and run unlocked so that it may replace itself without deadlock; other calls go to the base
 * proxy.
 */
#include "client/httpdns/android/HttpDnsLogger.h"

#include "platform/android/AndroidJavaObject.h"

namespace CustomSdk {

void HttpDnsLogger::set_LogCallback(Callback callback) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_LogCallback = std::move(callback);
}

void HttpDnsLogger::log(const std::string& value) {
    Callback callback;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        callback = m_LogCallback;
    }
    if (callback) callback(value);
}

KilnEngine::JavaValue HttpDnsLogger::Invoke(const std::string& methodName, KilnEngine::JavaArgs args) {
    if (methodName == "log" && args.size() == 1) {
        log(KilnEngine::JavaConvert::Return<std::string>::From(args[0]));
        return {};
    }
    return AndroidJavaProxy::Invoke(methodName, args);
}

} // namespace CustomSdk
