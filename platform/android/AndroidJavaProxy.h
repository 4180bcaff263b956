#pragma once
// KilnEngine::AndroidJavaProxy: a C++ object that implements a Java
// interface, so Java code can call back (listeners, loggers, filters).
// Pass a shared_ptr to it as an argument of a Java call; the Java side sees
// one object of the interface per proxy and calls Invoke with the method
// name and its arguments, possibly from its own threads, so overrides must
// be thread-safe. Unknown methods are java.lang.NoSuchMethodError.

#include "platform/android/JavaInstance.h"
#include "platform/android/JavaValue.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace KilnEngine {

class AndroidJavaProxy : public std::enable_shared_from_this<AndroidJavaProxy> {
public:
    explicit AndroidJavaProxy(std::string javaInterface) : m_JavaInterface(std::move(javaInterface)) {}
    virtual ~AndroidJavaProxy() = default;
    AndroidJavaProxy(const AndroidJavaProxy&) = delete;
    AndroidJavaProxy& operator=(const AndroidJavaProxy&) = delete;

    const std::string& javaInterface() const noexcept { return m_JavaInterface; }

    // A call of the Java side on the interface.
    virtual JavaValue Invoke(const std::string& methodName, JavaArgs args);

    // The Java object standing for this proxy (the same one every time it is
    // passed while the Java side holds it).
    JavaReference JavaObject();

private:
    const std::string m_JavaInterface;
    std::mutex m_Lock;
    std::weak_ptr<JavaInstance> m_JavaObject;
};

// The Java side of a proxy: forwards calls to the C++ object it keeps alive.
class JavaProxyInstance final : public JavaInstance {
public:
    explicit JavaProxyInstance(std::shared_ptr<AndroidJavaProxy> proxy) : m_Proxy(std::move(proxy)) {}

    const std::shared_ptr<AndroidJavaProxy>& Proxy() const noexcept { return m_Proxy; }
    std::string ClassName() const override;
    bool IsInstanceOf(std::string_view type) const override;
    JavaValue Call(std::string_view method, JavaArgs args, std::string_view returnType) override;

private:
    const std::shared_ptr<AndroidJavaProxy> m_Proxy;
};

} // namespace KilnEngine
