#pragma once
// KilnEngine::JavaValue: one value as it crosses the Java interop: null, a
// Java primitive (boolean, int, long, float, double), a string, or a
// reference to a Java object (arrays and proxies are objects too).
//
// Java types are named as Java source spells them: "boolean", "long",
// "java.lang.String", "long[]", "android.os.Vibrator". A value matches a
// declared parameter type the way a JNI signature lookup does: primitives
// only their own kind (an int is not a long), references by class, super
// types and java.lang.Object, null any reference type.

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace KilnEngine {

class JavaInstance;
using JavaReference = std::shared_ptr<JavaInstance>;

namespace JavaTypes {

inline constexpr std::string_view Void = "void";
inline constexpr std::string_view Boolean = "boolean";
inline constexpr std::string_view Int = "int";
inline constexpr std::string_view Long = "long";
inline constexpr std::string_view Float = "float";
inline constexpr std::string_view Double = "double";
inline constexpr std::string_view String = "java.lang.String";
inline constexpr std::string_view Object = "java.lang.Object";
inline constexpr std::string_view IntArray = "int[]";
inline constexpr std::string_view LongArray = "long[]";
inline constexpr std::string_view StringArray = "java.lang.String[]";
inline constexpr std::string_view ObjectArray = "java.lang.Object[]";
// Return types a caller may ask for when it takes what comes: any value, or
// any reference (an object handle).
inline constexpr std::string_view AnyValue = "*";
inline constexpr std::string_view AnyReference = "?";

bool IsPrimitive(std::string_view type);
bool IsArray(std::string_view type);
// "long" for "long[]"; empty for a type that is not an array.
std::string_view ElementType(std::string_view arrayType);
std::string ArrayOf(std::string_view elementType);
// Whether a method declared to return `declared` serves a caller that asks for `requested`.
bool ReturnFits(std::string_view declared, std::string_view requested);

} // namespace JavaTypes

class JavaValue {
public:
    enum class Kind { Null, Boolean, Int, Long, Float, Double, String, Reference };

    JavaValue() noexcept = default;
    JavaValue(std::nullptr_t) noexcept {}
    JavaValue(bool value) noexcept : m_Value(value) {}
    // Integers of up to 32 bits are Java ints, wider ones Java longs.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JavaValue(T value) noexcept {
        if constexpr (sizeof(T) <= sizeof(int32_t)) {
            m_Value = static_cast<int32_t>(value);
        } else {
            m_Value = static_cast<int64_t>(value);
        }
    }
    JavaValue(float value) noexcept : m_Value(value) {}
    JavaValue(double value) noexcept : m_Value(value) {}
    JavaValue(std::string value) : m_Value(std::move(value)) {}
    JavaValue(std::string_view value) : m_Value(std::string(value)) {}
    // A null pointer is Java null.
    JavaValue(const char* value);
    // A null reference is Java null.
    template <class T>
        requires std::derived_from<T, JavaInstance>
    JavaValue(std::shared_ptr<T> reference) {
        if (reference) m_Value = JavaReference(std::move(reference));
    }

    Kind kind() const noexcept { return static_cast<Kind>(m_Value.index()); }
    bool IsNull() const noexcept { return kind() == Kind::Null; }
    bool IsString() const;

    // Readers: a value of another kind is a java.lang.ClassCastException
    // (AndroidJavaException).
    bool AsBoolean() const;
    int32_t AsInt() const;
    int64_t AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    // Text of a string value or of a java.lang.String object.
    std::string AsString() const;
    // The object; a string value becomes a new java.lang.String object. Null stays null.
    JavaReference AsReference() const;

    // The value's Java type ("int", "java.lang.String", the object's class); "null" for null.
    std::string TypeName() const;
    // Whether the value can be passed where `type` is declared (see the file comment).
    bool Matches(std::string_view type) const;

    // Rendering for call logs: null, true, 5, 5L, 1.5f, 1.5, "text",
    // long[]{1,2}, and objects as their class name.
    std::string ToString() const;

    // Primitives and strings by value, objects by identity.
    friend bool operator==(const JavaValue& a, const JavaValue& b);

private:
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaReference> m_Value;
};

using JavaArgs = std::span<const JavaValue>;

// "a, b, c" of the values' renderings.
std::string DescribeJavaValues(JavaArgs values);
// "int, java.lang.String" of the values' types.
std::string DescribeJavaTypes(JavaArgs values);

} // namespace KilnEngine
