/*
 * Keeps the process-wide table of type descriptions and answers questions about them. Register
 * turns a Description into a Type and indexes it by C++ type and by full name. A Type holds its
 * base and interfaces as type indexes, and BaseType and GetInterfaces look them up through Find at
 * each call. The results can therefore grow as more types are registered. One lock guards the
 * table; Find releases it before returning, and a registered Type is read without it.
 */
#include "foundation/reflection/Type.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace System::Reflection {

namespace {

// Bounds walks over a hand-written table that might describe a cycle.
constexpr int kMaxHierarchyDepth = 256;

// The vector owns the types and both maps point into it. Each Type has its own heap allocation, so
// the pointers handed out stay valid when the vector grows.
struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<Type>> types;
    std::unordered_map<std::type_index, const Type*> byCppType;
    std::unordered_map<std::string, const Type*> byName;
};

Registry& TheRegistry() {
    // Never destroyed: descriptions may be read during static teardown.
    static Registry* s_Registry = new Registry();
    return *s_Registry;
}

void AddInterfaceTree(const Type* type, std::vector<const Type*>& out, int depth) {
    if (type == nullptr || depth > kMaxHierarchyDepth) return;
    // An interface reached by two routes keeps its first place in the list.
    if (std::find(out.begin(), out.end(), type) != out.end()) return;
    out.push_back(type);
    for (const Type* inherited : type->GetInterfaces()) AddInterfaceTree(inherited, out, depth + 1);
}

} // namespace

// A type_index has no empty state, so a type without a base stores its own index and m_HasBase
// tells the two cases apart. Members keep a pointer to this Type as their declaring type, so it
// must stay at its address. Register runs this under the registry lock, so nothing here may call
// Find.
Type::Type(Description description)
    : MemberInfo(description.fullName, MemberTypes::TypeInfo, nullptr, std::move(description.attributes)),
      m_CppType(description.cppType),
      m_IsInterface(description.isInterface),
      m_Base(description.bases.empty() ? description.cppType : description.bases.front()),
      m_HasBase(!description.bases.empty()),
      m_Interfaces(std::move(description.interfaces)) {
    m_Members.reserve(description.members.size());
    for (auto& member : description.members)
        m_Members.push_back(
            std::make_unique<MemberInfo>(std::move(member.name), member.memberType, this, std::move(member.attributes)));
}

// Null also when the base is named but not registered yet, which ends any walk up the hierarchy at
// this type.
const Type* Type::BaseType() const {
    if (!m_HasBase || m_Base == m_CppType) return nullptr;
    return Find(m_Base);
}

std::vector<const Type*> Type::GetInterfaces() const {
    std::vector<const Type*> result;
    int depth = 0;
    for (const Type* type = this; type && depth <= kMaxHierarchyDepth; type = type->BaseType(), ++depth) {
        for (const std::type_index& index : type->m_Interfaces) {
            const Type* direct = Find(index);
            if (direct == nullptr || direct == this) continue;
            AddInterfaceTree(direct, result, 0);
        }
    }
    return result;
}

std::vector<const MemberInfo*> Type::GetMember(std::string_view name) const {
    std::vector<const MemberInfo*> result;
    for (const auto& member : m_Members)
        if (member->Name() == name) result.push_back(member.get());
    return result;
}

// The Inherited() test applies to the base classes alone; the type's own attributes are all
// returned. Attributes of interfaces are not included.
AttributeList Type::GetCustomAttributes(bool inherit) const {
    AttributeList result = DeclaredAttributes();
    if (!inherit) return result;
    int depth = 0;
    for (const Type* base = BaseType(); base && depth <= kMaxHierarchyDepth; base = base->BaseType(), ++depth)
        for (const auto& attribute : base->DeclaredAttributes())
            if (attribute->Inherited()) result.push_back(attribute);
    return result;
}

const Type* Type::Find(std::string_view fullName) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.byName.find(std::string(fullName));
    return it == registry.byName.end() ? nullptr : it->second;
}

const Type* Type::Find(const std::type_info& cppType) {
    return Find(std::type_index(cppType));
}

const Type* Type::Find(std::type_index cppType) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.byCppType.find(cppType);
    return it == registry.byCppType.end() ? nullptr : it->second;
}

const Type& Type::Register(Description description) {
    if (description.fullName.empty()) throw ArgumentException("Type.Register: the type needs a full name");
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Both checks come before the description is moved from and before the maps change, so a
    // refused registration leaves the table as it was.
    if (registry.byCppType.count(description.cppType) != 0)
        throw ArgumentException("Type.Register: " + description.fullName + " is already described as " +
                                registry.byCppType.at(description.cppType)->FullName());
    if (registry.byName.find(description.fullName) != registry.byName.end())
        throw ArgumentException("Type.Register: the name " + description.fullName + " is taken");
    auto type = std::make_unique<Type>(std::move(description));
    const Type* raw = type.get();
    registry.byCppType.emplace(raw->CppType(), raw);
    registry.byName.emplace(raw->FullName(), raw);
    registry.types.push_back(std::move(type));
    return *raw;
}

} // namespace System::Reflection
