#pragma once
// CustomSdk::HttpDnsLogger: a Java logger proxy for the HTTP-DNS plug-in's
// logger interface; its "log"(value) forwards to LogCallback when one is
// set. Called from the plug-in's threads.

#include "platform/android/AndroidJavaProxy.h"

#include <functional>
#include <mutex>
#include <string>

namespace CustomSdk {

class HttpDnsLogger final : public KilnEngine::AndroidJavaProxy {
public:
    using Callback = std::function<void(const std::string& value)>;

    explicit HttpDnsLogger(std::string javaInterface) : AndroidJavaProxy(std::move(javaInterface)) {}

    void set_LogCallback(Callback callback);
    void log(const std::string& value);

    KilnEngine::JavaValue Invoke(const std::string& methodName, KilnEngine::JavaArgs args) override;

private:
    std::mutex m_Lock;
    Callback m_LogCallback;
};

} // namespace CustomSdk
