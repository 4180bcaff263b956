#pragma once
// KilnEngine::AndroidJavaObject: a handle on a Java object, the way engine
// code talks to Android: calls by method name with typed arguments, object
// and static fields, arrays and strings, and Dispose to release the
// reference early. Behind it sits the registry of simulated Java classes
// (AndroidJavaRegistry.h).
//
// Arguments map to Java as JavaValue does (bool -> boolean, up to 32-bit
// integers -> int, 64-bit -> long, float, double, strings -> String, another
// handle -> its object, a proxy -> its interface object, vectors of
// int64_t/int32_t/strings/handles -> long[]/int[]/String[]/Object[]). The
// return type R picks the Java signature: void, bool, int32_t, int64_t,
// float, double, std::string (null reads as empty), std::optional<std::string>,
// AndroidJavaObject (any reference; a Java null gives a null handle),
// JavaValue (anything), and vectors of int64_t/int32_t/strings (a null array
// reads as empty). A method whose return type does not fit, or whose
// parameters do not take the arguments, is java.lang.NoSuchMethodError.
//
// Java failures surface as AndroidJavaException with the Java text; using a
// null handle is System::NullReferenceException, a disposed one
// System::ObjectDisposedException. Copies share the handle (as references
// to one object do): Dispose through one disposes them all. One thread at a
// time per handle.

#include "platform/android/AndroidJNI.h"
#include "platform/android/JavaValue.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace KilnEngine {

class AndroidJavaObject;
class AndroidJavaProxy;
class SimulatedJavaClass;

namespace JavaConvert {

inline JavaValue ToJava(JavaValue value) { return value; }
template <class T>
    requires std::is_arithmetic_v<std::remove_cvref_t<T>>
JavaValue ToJava(T value) {
    return JavaValue(value);
}
inline JavaValue ToJava(std::nullptr_t) { return {}; }
inline JavaValue ToJava(const char* text) { return JavaValue(text); }
inline JavaValue ToJava(const std::string& text) { return JavaValue(text); }
inline JavaValue ToJava(std::string_view text) { return JavaValue(text); }
// An empty optional is a Java null string.
JavaValue ToJava(const std::optional<std::string>& text);
JavaValue ToJava(const JavaReference& object);
JavaValue ToJava(const AndroidJavaObject& object);
JavaValue ToJavaProxy(const std::shared_ptr<AndroidJavaProxy>& proxy);
template <class P>
    requires std::derived_from<P, AndroidJavaProxy>
JavaValue ToJava(const std::shared_ptr<P>& proxy) {
    return ToJavaProxy(proxy);
}
JavaValue ToJava(const std::vector<int64_t>& values);
JavaValue ToJava(const std::vector<int32_t>& values);
JavaValue ToJava(const std::vector<std::string>& values);
JavaValue ToJava(const std::vector<std::optional<std::string>>& values);
JavaValue ToJava(const std::vector<AndroidJavaObject>& values);

// What a caller takes back, by C++ type (see the file comment).
template <class R>
struct Return;

} // namespace JavaConvert

class AndroidJavaObject {
public:
    using IntPtr = AndroidJNI::IntPtr;

    AndroidJavaObject() noexcept = default;
    AndroidJavaObject(std::nullptr_t) noexcept {}
    // new className(args...) on the Java side; an unknown class is
    // java.lang.ClassNotFoundException.
    template <class... Args>
    explicit AndroidJavaObject(std::string_view className, Args&&... args);
    // A handle on an object the Java side handed out (null gives a null handle).
    explicit AndroidJavaObject(JavaReference object);
    // A new handle on the object behind a live raw reference.
    static AndroidJavaObject FromRawObject(IntPtr reference);

    explicit operator bool() const noexcept { return m_Handle != nullptr; }
    bool IsNull() const noexcept { return m_Handle == nullptr; }
    bool IsDisposed() const noexcept;
    // The object's class name ("" for a null handle).
    std::string ClassName() const;
    // The object itself (null for a null handle and for class handles).
    JavaReference Object() const;

    template <class R = void, class... Args>
    R Call(std::string_view method, Args&&... args) const;
    template <class R = void, class... Args>
    R CallStatic(std::string_view method, Args&&... args) const;
    template <class R>
    R Get(std::string_view field) const;
    template <class T>
    void Set(std::string_view field, T&& value) const;
    template <class R>
    R GetStatic(std::string_view field) const;
    template <class T>
    void SetStatic(std::string_view field, T&& value) const;

    // The untyped forms the templates go through; `type` is a JavaTypes name.
    JavaValue CallValue(std::string_view method, std::vector<JavaValue> args, std::string_view returnType) const;
    JavaValue CallStaticValue(std::string_view method, std::vector<JavaValue> args,
                              std::string_view returnType) const;
    JavaValue GetValue(std::string_view field, std::string_view type) const;
    void SetValue(std::string_view field, const JavaValue& value) const;
    JavaValue GetStaticValue(std::string_view field, std::string_view type) const;
    void SetStaticValue(std::string_view field, const JavaValue& value) const;

    // The object's raw (global) reference, valid until Dispose; made on first
    // request. Null for a class handle.
    IntPtr GetRawObject() const;

    // Releases the reference; later use throws ObjectDisposedException.
    // Disposing twice does nothing.
    void Dispose();

protected:
    struct Handle;
    explicit AndroidJavaObject(std::shared_ptr<Handle> handle) noexcept : m_Handle(std::move(handle)) {}
    static AndroidJavaObject Construct(std::string_view className, std::vector<JavaValue> args);
    static std::shared_ptr<Handle> ClassHandle(std::string_view className);
    // The live handle; throws for a null or disposed one.
    const Handle& Live(std::string_view member) const;

    std::shared_ptr<Handle> m_Handle;
};

namespace JavaConvert {

template <>
struct Return<void> {
    static constexpr std::string_view Type = JavaTypes::Void;
    static void From(const JavaValue&) {}
};
template <>
struct Return<bool> {
    static constexpr std::string_view Type = JavaTypes::Boolean;
    static bool From(const JavaValue& value) { return value.AsBoolean(); }
};
template <>
struct Return<int32_t> {
    static constexpr std::string_view Type = JavaTypes::Int;
    static int32_t From(const JavaValue& value) { return value.AsInt(); }
};
template <>
struct Return<int64_t> {
    static constexpr std::string_view Type = JavaTypes::Long;
    static int64_t From(const JavaValue& value) { return value.AsLong(); }
};
template <>
struct Return<float> {
    static constexpr std::string_view Type = JavaTypes::Float;
    static float From(const JavaValue& value) { return value.AsFloat(); }
};
template <>
struct Return<double> {
    static constexpr std::string_view Type = JavaTypes::Double;
    static double From(const JavaValue& value) { return value.AsDouble(); }
};
template <>
struct Return<std::string> {
    static constexpr std::string_view Type = JavaTypes::String;
    static std::string From(const JavaValue& value) { return value.IsNull() ? std::string() : value.AsString(); }
};
template <>
struct Return<std::optional<std::string>> {
    static constexpr std::string_view Type = JavaTypes::String;
    static std::optional<std::string> From(const JavaValue& value) {
        if (value.IsNull()) return std::nullopt;
        return value.AsString();
    }
};
template <>
struct Return<JavaValue> {
    static constexpr std::string_view Type = JavaTypes::AnyValue;
    static JavaValue From(const JavaValue& value) { return value; }
};
template <>
struct Return<AndroidJavaObject> {
    static constexpr std::string_view Type = JavaTypes::AnyReference;
    static AndroidJavaObject From(const JavaValue& value) { return AndroidJavaObject(value.AsReference()); }
};
// Arrays: the elements of a Java array value (empty for null).
std::vector<JavaValue> ArrayElements(const JavaValue& value);
template <>
struct Return<std::vector<int64_t>> {
    static constexpr std::string_view Type = JavaTypes::LongArray;
    static std::vector<int64_t> From(const JavaValue& value);
};
template <>
struct Return<std::vector<int32_t>> {
    static constexpr std::string_view Type = JavaTypes::IntArray;
    static std::vector<int32_t> From(const JavaValue& value);
};
template <>
struct Return<std::vector<std::string>> {
    static constexpr std::string_view Type = JavaTypes::StringArray;
    static std::vector<std::string> From(const JavaValue& value);
};
template <>
struct Return<std::vector<std::optional<std::string>>> {
    static constexpr std::string_view Type = JavaTypes::StringArray;
    static std::vector<std::optional<std::string>> From(const JavaValue& value);
};

} // namespace JavaConvert

template <class... Args>
AndroidJavaObject::AndroidJavaObject(std::string_view className, Args&&... args)
    : AndroidJavaObject(Construct(className, std::vector<JavaValue>{JavaConvert::ToJava(std::forward<Args>(args))...})) {}

template <class R, class... Args>
R AndroidJavaObject::Call(std::string_view method, Args&&... args) const {
    using Return = JavaConvert::Return<std::remove_cvref_t<R>>;
    JavaValue result =
        CallValue(method, std::vector<JavaValue>{JavaConvert::ToJava(std::forward<Args>(args))...}, Return::Type);
    return Return::From(result);
}

template <class R, class... Args>
R AndroidJavaObject::CallStatic(std::string_view method, Args&&... args) const {
    using Return = JavaConvert::Return<std::remove_cvref_t<R>>;
    JavaValue result = CallStaticValue(
        method, std::vector<JavaValue>{JavaConvert::ToJava(std::forward<Args>(args))...}, Return::Type);
    return Return::From(result);
}

template <class R>
R AndroidJavaObject::Get(std::string_view field) const {
    using Return = JavaConvert::Return<std::remove_cvref_t<R>>;
    return Return::From(GetValue(field, Return::Type));
}

template <class T>
void AndroidJavaObject::Set(std::string_view field, T&& value) const {
    SetValue(field, JavaConvert::ToJava(std::forward<T>(value)));
}

template <class R>
R AndroidJavaObject::GetStatic(std::string_view field) const {
    using Return = JavaConvert::Return<std::remove_cvref_t<R>>;
    return Return::From(GetStaticValue(field, Return::Type));
}

template <class T>
void AndroidJavaObject::SetStatic(std::string_view field, T&& value) const {
    SetStaticValue(field, JavaConvert::ToJava(std::forward<T>(value)));
}

} // namespace KilnEngine
