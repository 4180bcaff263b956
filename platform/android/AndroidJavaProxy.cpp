/*
 * Connects C++ callbacks to the Java side: a call on the Java object is forwarded to the proxy's
 * Invoke, which throws NoSuchMethodError unless overridden.
 */
#include "platform/android/AndroidJavaProxy.h"

namespace KilnEngine {

JavaValue AndroidJavaProxy::Invoke(const std::string& methodName, JavaArgs args) {
    throw JavaErrors::NoSuchMethod(m_JavaInterface, methodName, args, JavaTypes::AnyValue, false);
}

JavaReference AndroidJavaProxy::JavaObject() {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Only a weak pointer is kept, because the Java object owns the proxy and a strong one would
    // keep both alive forever.
    if (JavaReference existing = m_JavaObject.lock()) return existing;
    auto created = std::make_shared<JavaProxyInstance>(shared_from_this());
    m_JavaObject = created;
    return created;
}

std::string JavaProxyInstance::ClassName() const {
    return "$Proxy(" + m_Proxy->javaInterface() + ")";
}

bool JavaProxyInstance::IsInstanceOf(std::string_view type) const {
    return JavaInstance::IsInstanceOf(type) || type == m_Proxy->javaInterface();
}

JavaValue JavaProxyInstance::Call(std::string_view method, JavaArgs args, std::string_view returnType) {
    (void)returnType; // the interface's declaration is the Java side's business
    return m_Proxy->Invoke(std::string(method), args);
}

} // namespace KilnEngine
