/*
 * Puts a descriptor's Parts to work and settles what a part left out means: a missing codec,
 * constructor or implementation factory throws, while missing bases, methods, fields or aliases
 * count as empty. The lazy vectors are filled once and not changed again, so the spans handed out
 * by Methods and Fields stay valid as long as the descriptor. The list of closed types does grow,
 * and is read and written under its mutex.
 */
#include "sdk/bridge/types/TypeDescriptor.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/types/Boxed.h"

#include <algorithm>

namespace Wendal::Cross::Api {

TypeDescriptor::TypeDescriptor(Parts parts) : m_Parts(std::move(parts)) {
    // The definition stores this address, so the descriptor must stay in place and outlive
    // lookups. m_Parts is already filled, so a thread that finds it at once sees its arguments.
    if (m_Parts.Definition != nullptr) m_Parts.Definition->RegisterClosedType(this);
}

TypeDescriptor::Parts TypeDescriptor::DefinitionParts(std::string name) {
    Parts parts;
    parts.Name = std::move(name);
    parts.TypeFlags = GenericDefinition;
    return parts;
}

void TypeDescriptor::RegisterClosedType(Type closed) const {
    std::lock_guard<std::mutex> guard(m_ClosedLock);
    m_Closed.push_back(closed);
}

Type TypeDescriptor::MakeGenericType(std::span<const Type> arguments) const {
    if (!IsGenericTypeDefinition()) {
        throw System::InvalidOperationException(FullName() + " is not a generic type definition");
    }
    {
        std::lock_guard<std::mutex> guard(m_ClosedLock);
        for (Type closed : m_Closed) {
            std::span<const Type> own = closed->GetGenericArguments();
            // Descriptors are compared by address and in order. The four-iterator form also
            // compares lengths, so a type closed over {A} does not match a request for {A, B}.
            if (std::equal(own.begin(), own.end(), arguments.begin(), arguments.end())) return closed;
        }
    }
    throw System::InvalidOperationException(FullName() + " has not been closed over [" + DescribeTypes(arguments) +
                                            "]: no such type is described");
}

nlohmann::ordered_json TypeDescriptor::ToJson(const Boxed& value) const {
    if (!m_Parts.ToJson) throw System::NotSupportedException(FullName() + " has no JSON form");
    return m_Parts.ToJson(value);
}

Boxed TypeDescriptor::FromJson(const nlohmann::ordered_json& json) const {
    if (!m_Parts.FromJson) throw System::NotSupportedException(FullName() + " cannot be read from JSON");
    return m_Parts.FromJson(json);
}

Boxed TypeDescriptor::DefaultValue() const {
    if (m_Parts.DefaultValue) return m_Parts.DefaultValue();
    // The null keeps this type, unlike the untyped box CastTo returns on failure.
    return Boxed::Null(this);
}

Boxed TypeDescriptor::Construct(std::span<const Boxed> arguments) const {
    if (!m_Parts.Construct) throw System::MissingMethodException("No constructor defined for type '" + FullName() + "'.");
    return m_Parts.Construct(arguments);
}

Boxed TypeDescriptor::Implement(std::shared_ptr<IErasedReceiver> receiver) const {
    if (!m_Parts.Implement) throw System::NotSupportedException(FullName() + " cannot be implemented from erased parts");
    return m_Parts.Implement(std::move(receiver));
}

bool TypeDescriptor::IsAssignableTo(Type target) const {
    if (target == this) return true;
    // If Bases throws, the flag stays unset and the next caller tries again. Methods and Fields
    // behave the same way.
    std::call_once(m_BasesOnce, [this] {
        if (m_Parts.Bases) m_Bases = m_Parts.Bases();
    });
    // Only the listed bases are searched, not the bases of those bases, so a trait must list each
    // indirect base itself.
    return std::any_of(m_Bases.begin(), m_Bases.end(), [target](const BaseCast& base) { return base.Target == target; });
}

Boxed TypeDescriptor::CastTo(const Boxed& value, Type target) const {
    // This call also fills m_Bases, which the loop below reads directly; it must come first.
    if (!IsAssignableTo(target)) return {};
    if (target == this) return value;
    for (const BaseCast& base : m_Bases) {
        if (base.Target == target) return base.Cast(value);
    }
    return {};
}

std::span<const MethodInfo> TypeDescriptor::Methods() const {
    std::call_once(m_MethodsOnce, [this] {
        if (m_Parts.Methods) m_Methods = m_Parts.Methods();
    });
    return m_Methods;
}

std::span<const FieldInfo> TypeDescriptor::Fields() const {
    std::call_once(m_FieldsOnce, [this] {
        if (m_Parts.Fields) m_Fields = m_Parts.Fields();
    });
    return m_Fields;
}

std::vector<std::pair<std::string, std::string>> TypeDescriptor::NativeAliases() const {
    return m_Parts.NativeAliases ? m_Parts.NativeAliases() : std::vector<std::pair<std::string, std::string>>{};
}

std::string DescribeTypes(std::span<const Type> types) {
    std::string text;
    for (Type type : types) {
        if (!text.empty()) text += ",";
        // Null entries are printed rather than dereferenced: {A, null} gives "A,null".
        text += type ? type->FullName() : "null";
    }
    return text;
}

void Boxed::ThrowNullValue(Type from, Type to) {
    // A default-constructed box has no type, so the message then says "A null value".
    throw System::NullReferenceException("A null " + (from ? from->FullName() : std::string("value")) +
                                         " cannot be read as the value type " + to->FullName());
}

void Boxed::ThrowInvalidCast(Type from, Type to) {
    // "?" stands for a box that holds a value but was given a null type through WithType.
    throw System::InvalidCastException("Unable to cast object of type '" + (from ? from->FullName() : std::string("?")) +
                                       "' to type '" + to->FullName() + "'.");
}

} // namespace Wendal::Cross::Api
