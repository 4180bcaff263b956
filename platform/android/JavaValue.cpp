/*
 * Holds one interop value as a tagged variant and answers what Java type it has, where it may be
 * passed and how it prints. Types are compared as plain name strings, so spelling must match
 * exactly. The readers never convert one primitive into another; a wrong kind ends in ThrowCast.
 * Text exists in two forms, a plain string value and a JavaString object, and IsString, AsString
 * and equality treat both alike. kind() casts the variant's index, so the Kind enumerators and the
 * variant's alternatives must keep the same order.
 */
#include "platform/android/JavaValue.h"

#include "platform/android/AndroidJavaException.h"
#include "platform/android/JavaInstance.h"

#include <cstdio>

namespace KilnEngine {

namespace JavaTypes {

// void counts as primitive, which keeps a void method from serving a caller that asks for any
// reference.
bool IsPrimitive(std::string_view type) {
    return type == Boolean || type == Int || type == Long || type == Float || type == Double || type == Void;
}

bool IsArray(std::string_view type) {
    return type.size() > 2 && type.substr(type.size() - 2) == "[]";
}

// Strips one level, so "long[][]" gives "long[]". The view points into the argument's characters
// and must not outlive them.
std::string_view ElementType(std::string_view arrayType) {
    return IsArray(arrayType) ? arrayType.substr(0, arrayType.size() - 2) : std::string_view();
}

std::string ArrayOf(std::string_view elementType) {
    return std::string(elementType) + "[]";
}

// Apart from the wildcards the names must be equal, without regard to super types: a method
// declared java.lang.String does not serve a request for java.lang.Object. AnyValue takes void
// too.
bool ReturnFits(std::string_view declared, std::string_view requested) {
    if (requested == AnyValue) return true;
    if (requested == AnyReference) return !IsPrimitive(declared);
    return declared == requested;
}

} // namespace JavaTypes

namespace {

[[noreturn]] void ThrowCast(const JavaValue& value, std::string_view wanted) {
    throw AndroidJavaException::Of(AndroidJavaException::ClassCastException,
                                   value.TypeName() + " cannot be cast to " + std::string(wanted));
}

std::string FormatFloating(double value, const char* suffix) {
    char buffer[64];
    // %g keeps six significant digits and drops trailing zeros: 1234567.0 prints as 1.23457e+06,
    // and the double 2.0 prints as 2, like an int.
    std::snprintf(buffer, sizeof buffer, "%g%s", value, suffix);
    return buffer;
}

} // namespace

JavaValue::JavaValue(const char* value) {
    // std::string must not be built from a null pointer, so null leaves the variant in its empty
    // first state.
    if (value) m_Value = std::string(value);
}

bool JavaValue::IsString() const {
    if (kind() == Kind::String) return true;
    if (kind() != Kind::Reference) return false;
    return dynamic_cast<const JavaString*>(std::get<JavaReference>(m_Value).get()) != nullptr;
}

bool JavaValue::AsBoolean() const {
    if (const bool* value = std::get_if<bool>(&m_Value)) return *value;
    ThrowCast(*this, JavaTypes::Boolean);
}

int32_t JavaValue::AsInt() const {
    if (const int32_t* value = std::get_if<int32_t>(&m_Value)) return *value;
    ThrowCast(*this, JavaTypes::Int);
}

int64_t JavaValue::AsLong() const {
    if (const int64_t* value = std::get_if<int64_t>(&m_Value)) return *value;
    ThrowCast(*this, JavaTypes::Long);
}

float JavaValue::AsFloat() const {
    if (const float* value = std::get_if<float>(&m_Value)) return *value;
    ThrowCast(*this, JavaTypes::Float);
}

double JavaValue::AsDouble() const {
    if (const double* value = std::get_if<double>(&m_Value)) return *value;
    ThrowCast(*this, JavaTypes::Double);
}

std::string JavaValue::AsString() const {
    if (const std::string* text = std::get_if<std::string>(&m_Value)) return *text;
    if (const JavaReference* reference = std::get_if<JavaReference>(&m_Value)) {
        if (const auto* string = dynamic_cast<const JavaString*>(reference->get())) return string->Text();
    }
    // Null lands here as well, so a caller that expects null must test IsNull first.
    ThrowCast(*this, JavaTypes::String);
}

JavaReference JavaValue::AsReference() const {
    switch (kind()) {
    case Kind::Null:
        return nullptr;
    case Kind::String:
        // Each call makes a new object, so two references taken from one string value differ by
        // pointer, while JavaValues made from them still compare equal by text.
        return std::make_shared<JavaString>(std::get<std::string>(m_Value));
    case Kind::Reference:
        return std::get<JavaReference>(m_Value);
    default:
        ThrowCast(*this, JavaTypes::Object);
    }
}

std::string JavaValue::TypeName() const {
    switch (kind()) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return std::string(JavaTypes::Boolean);
    case Kind::Int:
        return std::string(JavaTypes::Int);
    case Kind::Long:
        return std::string(JavaTypes::Long);
    case Kind::Float:
        return std::string(JavaTypes::Float);
    case Kind::Double:
        return std::string(JavaTypes::Double);
    case Kind::String:
        return std::string(JavaTypes::String);
    case Kind::Reference:
        return std::get<JavaReference>(m_Value)->ClassName();
    }
    return "null";
}

bool JavaValue::Matches(std::string_view type) const {
    if (type == JavaTypes::AnyValue) return true;
    // An int 5 does not match "long", and null matches no primitive.
    if (JavaTypes::IsPrimitive(type)) return !IsNull() && TypeName() == type;
    switch (kind()) {
    case Kind::Null:
        return true;
    case Kind::String:
        return type == JavaTypes::String || type == JavaTypes::Object || type == JavaTypes::AnyReference;
    case Kind::Reference:
        return type == JavaTypes::AnyReference || std::get<JavaReference>(m_Value)->IsInstanceOf(type);
    // Primitives are not boxed, so they do not match java.lang.Object or "?".
    default:
        return false;
    }
}

std::string JavaValue::ToString() const {
    switch (kind()) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return std::get<bool>(m_Value) ? "true" : "false";
    case Kind::Int:
        return std::to_string(std::get<int32_t>(m_Value));
    case Kind::Long:
        return std::to_string(std::get<int64_t>(m_Value)) + "L";
    case Kind::Float:
        return FormatFloating(std::get<float>(m_Value), "f");
    case Kind::Double:
        return FormatFloating(std::get<double>(m_Value), "");
    case Kind::String:
        return "\"" + std::get<std::string>(m_Value) + "\"";
    case Kind::Reference: {
        const JavaInstance* instance = std::get<JavaReference>(m_Value).get();
        if (const auto* string = dynamic_cast<const JavaString*>(instance)) return "\"" + string->Text() + "\"";
        if (const auto* array = dynamic_cast<const JavaArray*>(instance)) {
            std::string text = array->ClassName() + "{";
            for (size_t i = 0; i < array->Length(); ++i) {
                if (i) text += ",";
                // Elements render recursively, so a String[] of "a" and null prints
                // java.lang.String[]{"a",null}.
                text += array->Elements()[i].ToString();
            }
            return text + "}";
        }
        return instance->ClassName();
    }
    }
    return "null";
}

bool operator==(const JavaValue& a, const JavaValue& b) {
    // A string value and a String object with the same text are the same text.
    if (a.IsString() && b.IsString()) return a.AsString() == b.AsString();
    // The variant compares its kind first, so int 5 and long 5 are unequal.
    return a.m_Value == b.m_Value;
}

std::string DescribeJavaValues(JavaArgs values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += values[i].ToString();
    }
    return text;
}

std::string DescribeJavaTypes(JavaArgs values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += values[i].TypeName();
    }
    return text;
}

} // namespace KilnEngine
