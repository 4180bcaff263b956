#pragma once
// KilnEngine::JavaInstance: a Java object on the simulated Java side, and
// the two built-in kinds every program meets: java.lang.String and arrays.
// Simulated classes (SimulatedJavaClass.h) and proxies (AndroidJavaProxy.h)
// make the other kinds. Instances are shared; calls may come from any
// thread (a Java library calls its listeners from its own threads).

#include "platform/android/AndroidJavaException.h"
#include "platform/android/JavaValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class SimulatedJavaClass;

class JavaInstance : public std::enable_shared_from_this<JavaInstance> {
public:
    virtual ~JavaInstance() = default;

    virtual std::string ClassName() const = 0;
    // Own class, declared super types, java.lang.Object.
    virtual bool IsInstanceOf(std::string_view type) const;
    // The simulated class behind the object; null for strings, arrays and proxies.
    virtual std::shared_ptr<SimulatedJavaClass> Class() const { return nullptr; }

    // A method call by name; `returnType` is what the caller takes (a
    // JavaTypes name). No such method: AndroidJavaException.
    virtual JavaValue Call(std::string_view method, JavaArgs args, std::string_view returnType);
    virtual JavaValue GetField(std::string_view field, std::string_view type);
    virtual void SetField(std::string_view field, const JavaValue& value);
};

class JavaString final : public JavaInstance {
public:
    explicit JavaString(std::string text) : m_Text(std::move(text)) {}
    const std::string& Text() const noexcept { return m_Text; }

    std::string ClassName() const override { return std::string(JavaTypes::String); }
    // "toString"(), "length"() (UTF-16 units), "isEmpty"().
    JavaValue Call(std::string_view method, JavaArgs args, std::string_view returnType) override;

private:
    const std::string m_Text;
};

// A Java array; its elements are fixed when it is made.
class JavaArray final : public JavaInstance {
public:
    JavaArray(std::string elementType, std::vector<JavaValue> elements);

    const std::string& ElementType() const noexcept { return m_ElementType; }
    const std::vector<JavaValue>& Elements() const noexcept { return m_Elements; }
    size_t Length() const noexcept { return m_Elements.size(); }

    std::string ClassName() const override { return m_ElementType + "[]"; }
    // Also passes for "X[]" when every element is an X (an Object[] of items).
    bool IsInstanceOf(std::string_view type) const override;
    // The field "length".
    JavaValue GetField(std::string_view field, std::string_view type) override;

private:
    const std::string m_ElementType;
    const std::vector<JavaValue> m_Elements;
};

// The failures a Java lookup raises, with texts that name what was asked.
namespace JavaErrors {

// java.lang.NoSuchMethodError: no [static ]method name(arg types) returning
// type in class C.
AndroidJavaException NoSuchMethod(std::string_view className, std::string_view method, JavaArgs args,
                                  std::string_view returnType, bool isStatic);
// java.lang.NoSuchFieldError: no [static ]field name of type T in class C.
AndroidJavaException NoSuchField(std::string_view className, std::string_view field, std::string_view type,
                                 bool isStatic);

} // namespace JavaErrors

} // namespace KilnEngine
