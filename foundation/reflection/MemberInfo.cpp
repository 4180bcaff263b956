/*
 * Collects the attributes of a described member, its own first and then those of the base class
 * members it overrides. GetCustomAttributes climbs from the declaring type through BaseType and
 * matches by name and kind, as descriptions hold no link between an override and its original.
 */
#include "foundation/reflection/MemberInfo.h"

#include "foundation/reflection/Type.h"

namespace System::Reflection {

namespace {

// Bounds the walk over a hand-written table that might describe a cycle.
constexpr int kMaxHierarchyDepth = 256;

bool CanOverride(MemberTypes kind) {
    return kind == MemberTypes::Method || kind == MemberTypes::Property || kind == MemberTypes::Event;
}

const MemberInfo* FirstOfKind(const Type& type, const std::string& name, MemberTypes kind) {
    for (const MemberInfo* member : type.GetMember(name))
        if (member->MemberType() == kind) return member;
    return nullptr;
}

} // namespace

AttributeList MemberInfo::GetCustomAttributes(bool inherit) const {
    AttributeList result = m_Attributes;
    if (!inherit || !CanOverride(m_MemberType) || m_DeclaringType == nullptr) return result;
    int depth = 0;
    for (const Type* base = m_DeclaringType->BaseType(); base && depth <= kMaxHierarchyDepth;
         base = base->BaseType(), ++depth) {
        const MemberInfo* overridden = FirstOfKind(*base, m_Name, m_MemberType);
        // A base class that doesn't declare the member is passed over, since one further up still
        // may.
        if (!overridden) continue;
        for (const auto& attribute : overridden->DeclaredAttributes())
            if (attribute->Inherited()) result.push_back(attribute);
    }
    return result;
}

} // namespace System::Reflection
