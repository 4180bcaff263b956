#pragma once
// The protocol-buffer types one Lua state has loaded. Loaded files (binary
// descriptor sets or .proto text) are the source of truth; the descriptor pool
// over them is a cache, built on demand and rebuilt after every change, so
// files may import each other in any load order and a failed build never sticks.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace LuaInterface::Modules {

struct PbTypeInfo {
    std::string fullName;
    std::string baseName;
    std::string kind;  // "message", "enum" or "map" (a map's entry message)
};

class PbRegistry {
public:
    PbRegistry();
    ~PbRegistry();
    PbRegistry(const PbRegistry&) = delete;
    PbRegistry& operator=(const PbRegistry&) = delete;

    // Both throw ModuleError and leave the registry as it was on failure.
    void LoadDescriptorSet(std::string_view bytes);
    // Returns the file name used (generated when name is empty).
    std::string LoadProtoText(std::string_view text, const std::string& name);

    void ClearAll();
    // Removes the loaded file of that name, or the one defining that type.
    bool Clear(const std::string& fileOrTypeName);

    // Names may carry a leading dot. Null when unknown or not buildable.
    const google::protobuf::Descriptor* FindMessage(std::string_view name);
    const google::protobuf::EnumDescriptor* FindEnum(std::string_view name);
    // Throws ModuleError naming the type (and any build error) when unknown.
    const google::protobuf::Descriptor* RequireMessage(std::string_view name, const char* function);
    const google::protobuf::EnumDescriptor* RequireEnum(std::string_view name, const char* function);

    std::vector<PbTypeInfo> AllTypes();
    google::protobuf::MessageFactory& Factory() { return *m_Factory; }

private:
    class BuildErrors;
    class LoadedFileDatabase;

    void AddFiles(std::vector<google::protobuf::FileDescriptorProto> files, const char* function);
    bool DependenciesLoaded(const std::string& name, std::vector<std::string>& visiting) const;
    void ResetPool();

    std::map<std::string, google::protobuf::FileDescriptorProto> m_Files;
    std::unique_ptr<BuildErrors> m_Errors;
    std::unique_ptr<LoadedFileDatabase> m_Database;
    std::unique_ptr<google::protobuf::DescriptorPool> m_Pool;
    std::unique_ptr<google::protobuf::DynamicMessageFactory> m_Factory;
    std::size_t m_UnnamedCount = 0;
};

} // namespace LuaInterface::Modules
