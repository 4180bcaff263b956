/*
 * Builds two name indexes for a type the first time it is asked for, one over its field
 * descriptors and one over its method descriptors, and answers reads, writes and lookups from
 * them. Each accessor goes through GetMetadata and then does one map lookup, so later calls for
 * that type skip the walk over its descriptors. The indexes hold pointers to the type's own
 * descriptors, which therefore have to stay in place as long as this process-wide cache is used.
 */
#include "sdk/bridge/impl/TypeMetadataHelper.h"

#include "kiln/base/Exceptions.h"

namespace Wendal::Cross::Impl {

namespace {

// How an objGetter prints itself in the error text.
constexpr const char* ObjGetterName = "System.Func`2[System.Type,System.Object]";

const Api::FieldInfo* FindField(const TypeMetadata& metadata, std::string_view fieldName) {
    auto found = metadata.FieldInfos.find(fieldName);
    return found == metadata.FieldInfos.end() ? nullptr : found->second;
}

} // namespace

TypeMetadataHelper& TypeMetadataHelper::Instance() {
    static TypeMetadataHelper s_Instance;
    return s_Instance;
}

const TypeMetadata& TypeMetadataHelper::GetMetadata(Type type) {
    auto found = _typeMetadataDict.find(type);
    if (found != _typeMetadataDict.end()) return found->second;
    TypeMetadata metadata;
    // Where two fields share a name, emplace keeps the first; methods that share a name are all
    // collected.
    for (const Api::FieldInfo& field : type->Fields()) metadata.FieldInfos.emplace(field.Name, &field);
    for (const Api::MethodInfo& method : type->Methods()) metadata.MethodInfos[method.Name].push_back(&method);
    // References to unordered_map elements survive a rehash, so one handed out earlier stays valid
    // when other types are added.
    return _typeMetadataDict.emplace(type, std::move(metadata)).first->second;
}

Boxed TypeMetadataHelper::GetFieldValue(Type type, const Boxed& instance, std::string_view fieldName, Type& fieldType) {
    const Api::FieldInfo* field = FindField(GetMetadata(type), fieldName);
    if (field == nullptr) {
        throw System::MissingFieldException("type: " + type->FullName() + ",fieldName: " + std::string(fieldName));
    }
    // Written only once the field is found; on the throw above the caller's variable is unchanged.
    fieldType = field->FieldType;
    return field->Get(instance);
}

bool TypeMetadataHelper::TryGetFieldValue(Type type, const Boxed& instance, std::string_view fieldName,
                                          std::optional<std::pair<Type, Boxed>>& fieldTuple) {
    const Api::FieldInfo* field = FindField(GetMetadata(type), fieldName);
    if (field == nullptr) {
        fieldTuple.reset();
        return false;
    }
    fieldTuple.emplace(field->FieldType, field->Get(instance));
    return true;
}

void TypeMetadataHelper::SetFieldValue(Type type, Boxed& instance, std::string_view fieldName,
                                       const std::function<Boxed(Type)>& objGetter) {
    const Api::FieldInfo* field = FindField(GetMetadata(type), fieldName);
    if (field == nullptr) {
        throw System::MissingFieldException("type: " + type->FullName() + ",fieldName: " + std::string(fieldName) +
                                            ",objGetter: " + ObjGetterName);
    }
    // The getter runs before Set is entered, so if it throws the instance has not been touched.
    field->Set(instance, objGetter(field->FieldType));
}

bool TypeMetadataHelper::TryGetMethod(Type type, std::string_view methodName, const Api::MethodInfo*& methodInfo) {
    const TypeMetadata& metadata = GetMetadata(type);
    auto found = metadata.MethodInfos.find(methodName);
    // A name's vector is created by its first push_back, so it has a front; for overloads that is
    // the first in table order.
    methodInfo = found == metadata.MethodInfos.end() ? nullptr : found->second.front();
    return methodInfo != nullptr;
}

} // namespace Wendal::Cross::Impl
