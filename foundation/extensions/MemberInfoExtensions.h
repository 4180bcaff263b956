#pragma once
// Attribute lookups on described members (foundation/reflection). They never
// throw for a member without attributes: the answer is false. Any thread.
//
// TryGetAttributes asks the member for its attributes of the kind (with
// inherit, those of base classes and overridden members count too). When it
// has none and inherit is set, the interfaces of the member's declaring type
// are searched: for each, the first member of the same name and kind, and
// its attributes (looked up the same way) are gathered.

#include "foundation/reflection/MemberInfo.h"
#include "foundation/reflection/Type.h"

#include <memory>
#include <vector>

namespace System::Reflection {

class MemberInfoExtensions {
public:
    template <class TAttribute>
    static bool TryGetAttributes(const MemberInfo& member, std::vector<std::shared_ptr<const TAttribute>>& attributes,
                                 bool inherit) {
        return TryGetAttributesAt(member, attributes, inherit, 0);
    }

    // The first attribute found; left empty on failure.
    template <class TAttribute>
    static bool TryGetAttribute(const MemberInfo& member, std::shared_ptr<const TAttribute>& attribute, bool inherit) {
        // An out value: a failed lookup must not leave the caller's old attribute behind.
        attribute = nullptr;
        std::vector<std::shared_ptr<const TAttribute>> attributes;
        if (!TryGetAttributes(member, attributes, inherit)) return false;
        attribute = attributes.front();
        return true;
    }

    template <class TAttribute>
    static bool HasAttribute(const MemberInfo& member, bool inherit) {
        std::shared_ptr<const TAttribute> attribute;
        return TryGetAttribute(member, attribute, inherit);
    }

private:
    // Interfaces extending interfaces could, in a bad table, loop.
    static constexpr int kMaxInterfaceDepth = 64;

    template <class TAttribute>
    static bool TryGetAttributesAt(const MemberInfo& member,
                                   std::vector<std::shared_ptr<const TAttribute>>& attributes, bool inherit,
                                   int depth) {
        attributes.clear();
        std::vector<std::shared_ptr<const TAttribute>> own = member.template GetCustomAttributes<TAttribute>(inherit);
        if (!own.empty()) {
            attributes = std::move(own);
            return true;
        }
        if (!inherit || depth >= kMaxInterfaceDepth) return false;
        const Type* declaring = member.DeclaringType();
        if (declaring == nullptr) return false;

        std::vector<std::shared_ptr<const TAttribute>> gathered;
        for (const Type* face : declaring->GetInterfaces()) {
            const MemberInfo* match = nullptr;
            for (const MemberInfo* candidate : face->GetMember(member.Name())) {
                if (candidate->MemberType() == member.MemberType()) {
                    match = candidate;
                    break;
                }
            }
            std::vector<std::shared_ptr<const TAttribute>> found;
            if (match && TryGetAttributesAt(*match, found, true, depth + 1))
                gathered.insert(gathered.end(), found.begin(), found.end());
        }
        if (gathered.empty()) return false;
        attributes = std::move(gathered);
        return true;
    }
};

} // namespace System::Reflection
