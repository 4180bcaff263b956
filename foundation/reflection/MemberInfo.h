#pragma once
// System::Reflection::MemberInfo: one described member (method, property,
// field, event, constructor) or type, with its name, kind, declaring type
// and attached attributes. Descriptions are immutable once registered, so
// any thread may read them.

#include "foundation/reflection/Attribute.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace System::Reflection {

class Type;

// Numbered as .NET numbers them.
enum class MemberTypes : int32_t {
    Constructor = 1,
    Event = 2,
    Field = 4,
    Method = 8,
    Property = 16,
    TypeInfo = 32,
    Custom = 64,
    NestedType = 128,
};

using AttributeList = std::vector<std::shared_ptr<const Attribute>>;

class MemberInfo {
public:
    MemberInfo(std::string name, MemberTypes memberType, const Type* declaringType, AttributeList attributes)
        : m_Name(std::move(name)), m_MemberType(memberType), m_DeclaringType(declaringType),
          m_Attributes(std::move(attributes)) {}
    virtual ~MemberInfo() = default;
    MemberInfo(const MemberInfo&) = delete;
    MemberInfo& operator=(const MemberInfo&) = delete;

    const std::string& Name() const noexcept { return m_Name; }
    MemberTypes MemberType() const noexcept { return m_MemberType; }
    // Null for a top-level type.
    const Type* DeclaringType() const noexcept { return m_DeclaringType; }

    // The member's own attributes in declaration order; with inherit, then
    // the inheritable ones of the base classes (for a type) or of the
    // members it overrides (same name and kind in a base class; methods,
    // properties and events).
    virtual AttributeList GetCustomAttributes(bool inherit) const;

    template <class TAttribute>
    std::vector<std::shared_ptr<const TAttribute>> GetCustomAttributes(bool inherit) const {
        std::vector<std::shared_ptr<const TAttribute>> matching;
        for (const auto& attribute : GetCustomAttributes(inherit))
            if (auto typed = std::dynamic_pointer_cast<const TAttribute>(attribute)) matching.push_back(std::move(typed));
        return matching;
    }

    // Own attributes only.
    const AttributeList& DeclaredAttributes() const noexcept { return m_Attributes; }

private:
    std::string m_Name;
    MemberTypes m_MemberType;
    const Type* m_DeclaringType;
    AttributeList m_Attributes;
};

} // namespace System::Reflection
