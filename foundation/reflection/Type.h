#pragma once
// System::Reflection::Type: the description of a C++ class as the run time
// sees it: full name, base class, implemented interfaces, members and
// attributes. C++ has none of this built in, so classes are described once
// in a registration table:
//
//   const Type& type = TypeBuilder<AndroidVibration>("CustomSdk.AndroidVibration")
//                          .Base<NativeServiceBase>()
//                          .Implements<INativeService>()
//                          .Attribute(std::make_shared<PlatformAttribute>("Android"))
//                          .Method("Vibrate", {std::make_shared<ObsoleteAttribute>()})
//                          .Register();
//
// Bases and interfaces are named by C++ type and resolved when asked, so the
// order of registration does not matter. The table only grows (like the
// engine's component types): a type is registered once per process, a
// second registration of a C++ type or a name is an ArgumentException.
// Any thread may register and look up.

#include "foundation/reflection/MemberInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace System::Reflection {

class Type final : public MemberInfo {
public:
    struct MemberDescription {
        std::string name;
        MemberTypes memberType;
        AttributeList attributes;
    };
    struct Description {
        std::string fullName;
        std::type_index cppType;
        bool isInterface = false;
        std::vector<std::type_index> bases{};      // at most one class; interfaces go below
        std::vector<std::type_index> interfaces{};
        AttributeList attributes{};
        std::vector<MemberDescription> members{};
    };

    explicit Type(Description description);

    const std::string& FullName() const noexcept { return Name(); }
    bool IsInterface() const noexcept { return m_IsInterface; }
    const std::type_index& CppType() const noexcept { return m_CppType; }

    // The registered base class, or null.
    const Type* BaseType() const;
    // Every registered interface this type implements, directly, through its
    // base classes or through other interfaces; each once, nearest first.
    std::vector<const Type*> GetInterfaces() const;
    // Members of that name declared on this type, in declaration order.
    std::vector<const MemberInfo*> GetMember(std::string_view name) const;
    const std::vector<std::unique_ptr<MemberInfo>>& GetMembers() const noexcept { return m_Members; }

    AttributeList GetCustomAttributes(bool inherit) const override;
    using MemberInfo::GetCustomAttributes;

    // Registered descriptions (null when unknown).
    static const Type* Find(std::string_view fullName);
    static const Type* Find(const std::type_info& cppType);
    static const Type* Find(std::type_index cppType);
    template <class T>
    static const Type* Of() {
        return Find(typeid(T));
    }

    // Adds a description to the table (see the file comment).
    static const Type& Register(Description description);

private:
    std::type_index m_CppType;
    bool m_IsInterface;
    std::type_index m_Base;
    bool m_HasBase;
    std::vector<std::type_index> m_Interfaces;
    std::vector<std::unique_ptr<MemberInfo>> m_Members;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string fullName) : m_Description{std::move(fullName), typeid(T)} {}

    template <class B>
    TypeBuilder& Base() {
        m_Description.bases.clear();
        m_Description.bases.emplace_back(typeid(B));
        return *this;
    }
    template <class I>
    TypeBuilder& Implements() {
        m_Description.interfaces.emplace_back(typeid(I));
        return *this;
    }
    TypeBuilder& Interface() {
        m_Description.isInterface = true;
        return *this;
    }
    TypeBuilder& Attribute(std::shared_ptr<const System::Attribute> attribute) {
        if (attribute) m_Description.attributes.push_back(std::move(attribute));
        return *this;
    }
    TypeBuilder& Member(std::string name, MemberTypes kind, AttributeList attributes = {}) {
        m_Description.members.push_back({std::move(name), kind, std::move(attributes)});
        return *this;
    }
    TypeBuilder& Method(std::string name, AttributeList attributes = {}) {
        return Member(std::move(name), MemberTypes::Method, std::move(attributes));
    }
    TypeBuilder& Property(std::string name, AttributeList attributes = {}) {
        return Member(std::move(name), MemberTypes::Property, std::move(attributes));
    }
    TypeBuilder& Field(std::string name, AttributeList attributes = {}) {
        return Member(std::move(name), MemberTypes::Field, std::move(attributes));
    }
    TypeBuilder& Event(std::string name, AttributeList attributes = {}) {
        return Member(std::move(name), MemberTypes::Event, std::move(attributes));
    }

    const Type& Register() { return Type::Register(std::move(m_Description)); }

private:
    Type::Description m_Description;
};

} // namespace System::Reflection
