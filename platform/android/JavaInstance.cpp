/*
 * Gives Java objects their default behaviour: each member lookup on the base class fails with the
 * matching Java error. Strings and arrays answer the few members they have and pass the rest down
 * to the base, so a wrong name, argument list or requested type ends in the same NoSuchMethodError
 * or NoSuchFieldError. The JavaErrors builders only return the exception; the caller throws it.
 */
#include "platform/android/JavaInstance.h"

#include "kiln/base/Utf.h"

namespace KilnEngine {

namespace JavaErrors {

AndroidJavaException NoSuchMethod(std::string_view className, std::string_view method, JavaArgs args,
                                  std::string_view returnType, bool isStatic) {
    std::string text = isStatic ? "no static method " : "no method ";
    text += std::string(method) + "(" + DescribeJavaTypes(args) + ")";
    // The wildcards "*" and "?" name no type, so the text leaves them out. Asking for void on
    // setTimeout with a string gives "no method setTimeout(java.lang.String) returning void",
    // followed by the class.
    if (returnType != JavaTypes::AnyValue && returnType != JavaTypes::AnyReference)
        text += " returning " + std::string(returnType);
    text += " in class " + std::string(className);
    return AndroidJavaException::Of(AndroidJavaException::NoSuchMethodError, text);
}

AndroidJavaException NoSuchField(std::string_view className, std::string_view field, std::string_view type,
                                 bool isStatic) {
    std::string text = isStatic ? "no static field " : "no field ";
    text += std::string(field);
    if (type != JavaTypes::AnyValue && type != JavaTypes::AnyReference) text += " of type " + std::string(type);
    text += " in class " + std::string(className);
    return AndroidJavaException::Of(AndroidJavaException::NoSuchFieldError, text);
}

} // namespace JavaErrors

bool JavaInstance::IsInstanceOf(std::string_view type) const {
    return type == JavaTypes::Object || type == ClassName();
}

JavaValue JavaInstance::Call(std::string_view method, JavaArgs args, std::string_view returnType) {
    throw JavaErrors::NoSuchMethod(ClassName(), method, args, returnType, false);
}

JavaValue JavaInstance::GetField(std::string_view field, std::string_view type) {
    throw JavaErrors::NoSuchField(ClassName(), field, type, false);
}

void JavaInstance::SetField(std::string_view field, const JavaValue& value) {
    throw JavaErrors::NoSuchField(ClassName(), field, value.TypeName(), false);
}

JavaValue JavaString::Call(std::string_view method, JavaArgs args, std::string_view returnType) {
    if (args.empty()) {
        if (method == "toString" && JavaTypes::ReturnFits(JavaTypes::String, returnType)) return m_Text;
        if (method == "length" && JavaTypes::ReturnFits(JavaTypes::Int, returnType))
            return static_cast<int32_t>(System::Text::Utf16Length(m_Text));
        if (method == "isEmpty" && JavaTypes::ReturnFits(JavaTypes::Boolean, returnType)) return m_Text.empty();
    }
    return JavaInstance::Call(method, args, returnType);
}

JavaArray::JavaArray(std::string elementType, std::vector<JavaValue> elements)
    : m_ElementType(std::move(elementType)), m_Elements(std::move(elements)) {}

bool JavaArray::IsInstanceOf(std::string_view type) const {
    if (JavaInstance::IsInstanceOf(type)) return true;
    if (!JavaTypes::IsArray(type)) return false;
    const std::string_view wanted = JavaTypes::ElementType(type);
    // Arrays of references are covariant; arrays of primitives only match themselves.
    if (JavaTypes::IsPrimitive(wanted) || JavaTypes::IsPrimitive(m_ElementType)) return false;
    if (wanted == JavaTypes::Object) return true;
    // Each element is tested at run time, and null fits. An Object[] holding "a" and null passes
    // for java.lang.String[], and an empty reference array passes for any reference array type.
    for (const JavaValue& element : m_Elements)
        if (!element.Matches(wanted)) return false;
    return true;
}

JavaValue JavaArray::GetField(std::string_view field, std::string_view type) {
    // The cast keeps the result a Java int; a 64-bit size_t would become a Java long, which AsInt
    // refuses.
    if (field == "length" && JavaTypes::ReturnFits(JavaTypes::Int, type)) return static_cast<int32_t>(m_Elements.size());
    return JavaInstance::GetField(field, type);
}

} // namespace KilnEngine
