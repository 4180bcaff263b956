#pragma once
// KilnEngine::AndroidJavaException: a Java exception that crossed into C++.
// The message is the Java side's own text, "<exception class>: <message>"
// (e.g. "java.lang.SecurityException: vibrate needs VIBRATE"), so logs read
// as they would on a device.

#include "kiln/base/Exceptions.h"

#include <string>
#include <string_view>

namespace KilnEngine {

class AndroidJavaException : public System::Exception {
public:
    // Java class names of the failures the interop raises itself.
    static constexpr const char* NoSuchMethodError = "java.lang.NoSuchMethodError";
    static constexpr const char* NoSuchFieldError = "java.lang.NoSuchFieldError";
    static constexpr const char* ClassNotFoundException = "java.lang.ClassNotFoundException";
    static constexpr const char* ClassCastException = "java.lang.ClassCastException";
    static constexpr const char* RuntimeException = "java.lang.RuntimeException";

    // `javaText` is the whole Java text ("java.lang.RuntimeException: boom").
    explicit AndroidJavaException(std::string javaText) : System::Exception(std::move(javaText)) {}
    // Builds "<javaClass>: <message>" (just the class when the message is empty).
    static AndroidJavaException Of(std::string_view javaClass, std::string_view message);

    const char* TypeName() const noexcept override { return "KilnEngine.AndroidJavaException"; }
};

inline AndroidJavaException AndroidJavaException::Of(std::string_view javaClass, std::string_view message) {
    std::string text(javaClass);
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    return AndroidJavaException(std::move(text));
}

} // namespace KilnEngine
