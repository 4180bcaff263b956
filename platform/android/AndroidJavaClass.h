#pragma once
// KilnEngine::AndroidJavaClass: a handle on a Java class by its fully
// qualified name, for static calls and static fields. An unknown class is
// java.lang.ClassNotFoundException (AndroidJavaException), raised here.

#include "platform/android/AndroidJavaObject.h"

#include <string_view>

namespace KilnEngine {

class AndroidJavaClass : public AndroidJavaObject {
public:
    AndroidJavaClass() noexcept = default;
    AndroidJavaClass(std::nullptr_t) noexcept {}
    explicit AndroidJavaClass(std::string_view className) : AndroidJavaObject(ClassHandle(className)) {}
};

} // namespace KilnEngine
