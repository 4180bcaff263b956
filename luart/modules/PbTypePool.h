#pragma once
// One build of the protocol-buffer files a Lua state has loaded: the
// descriptor pool over them (built on demand) and the message factory. A pool
// never changes its files; loading or clearing makes a new one. Each pb call
// holds the pool it started with, so Lua code run in the middle of the call
// (a value's __tostring, a finaliser) may clear or reload the types while the
// call's descriptors and messages stay valid until it returns.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace LuaInterface::Modules {

// Loaded files by name; shared by the registry and the pools built over them.
using PbFiles = std::map<std::string, google::protobuf::FileDescriptorProto>;

struct PbTypeInfo {
    std::string fullName;
    std::string baseName;
    std::string kind;  // "message", "enum" or "map" (a map's entry message)
};

class PbTypePool {
public:
    explicit PbTypePool(std::shared_ptr<const PbFiles> files);
    ~PbTypePool();
    PbTypePool(const PbTypePool&) = delete;
    PbTypePool& operator=(const PbTypePool&) = delete;

    // The first symbol two of the files both define; empty when none.
    const std::string& Conflict() const;
    // Builds the file; false with the build errors in *errors when it can't be.
    bool Builds(const std::string& fileName, std::string* errors);
    // The loaded file defining a type (names may carry a leading dot); empty when none.
    std::string FileDefining(std::string_view typeName);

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

    std::shared_ptr<const PbFiles> m_Files;
    std::unique_ptr<BuildErrors> m_Errors;
    std::unique_ptr<LoadedFileDatabase> m_Database;
    std::unique_ptr<google::protobuf::DescriptorPool> m_Pool;
    std::unique_ptr<google::protobuf::DynamicMessageFactory> m_Factory;
};

} // namespace LuaInterface::Modules
