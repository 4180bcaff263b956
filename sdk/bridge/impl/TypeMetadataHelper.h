#pragma once
// A cache of what the bridge can reach on a type: its fields (a record's,
// by JSON member name) and its operations (its dispatch table, several of
// one name in table order). Grows by one entry per type asked for and is
// never emptied; not guarded, meant for one thread.

#include "sdk/bridge/types/Boxed.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wendal::Cross::Impl {

using Api::Boxed;
using Api::Type;

struct TypeMetadata {
    std::map<std::string, const Api::FieldInfo*, std::less<>> FieldInfos;
    std::map<std::string, std::vector<const Api::MethodInfo*>, std::less<>> MethodInfos;
};

class TypeMetadataHelper {
public:
    static TypeMetadataHelper& Instance();

    const TypeMetadata& GetMetadata(Type type);
    // An unknown field: System::MissingFieldException "type: {0},fieldName: {1}".
    Boxed GetFieldValue(Type type, const Boxed& instance, std::string_view fieldName, Type& fieldType);
    bool TryGetFieldValue(Type type, const Boxed& instance, std::string_view fieldName,
                          std::optional<std::pair<Type, Boxed>>& fieldTuple);
    // Sets the field to objGetter(its declared type); an unknown field:
    // System::MissingFieldException "type: {0},fieldName: {1},objGetter: {2}".
    void SetFieldValue(Type type, Boxed& instance, std::string_view fieldName, const std::function<Boxed(Type)>& objGetter);
    bool TryGetMethod(Type type, std::string_view methodName, const Api::MethodInfo*& methodInfo);

private:
    TypeMetadataHelper() = default;

    std::unordered_map<Type, TypeMetadata> _typeMetadataDict;
};

} // namespace Wendal::Cross::Impl
