#pragma once
// The protocol-buffer types one Lua state has loaded. Loaded files (binary
// descriptor sets or .proto text) are the source of truth; the type pool over
// them is rebuilt after every change, so files may import each other in any
// load order and a failed build never sticks.

#include "luart/modules/PbTypePool.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace LuaInterface::Modules {

class PbRegistry {
public:
    PbRegistry();
    PbRegistry(const PbRegistry&) = delete;
    PbRegistry& operator=(const PbRegistry&) = delete;

    // Both throw ModuleError and leave the registry as it was on failure.
    void LoadDescriptorSet(std::string_view bytes);
    // Returns the file name used (generated when name is empty).
    std::string LoadProtoText(std::string_view text, const std::string& name);

    void ClearAll();
    // Removes the loaded file of that name, or the one defining that type.
    bool Clear(const std::string& fileOrTypeName);

    // The pool of the files loaded now; a call keeps it for as long as it runs.
    std::shared_ptr<PbTypePool> Pool() const { return m_Pool; }

private:
    void AddFiles(std::vector<google::protobuf::FileDescriptorProto> files, const char* function);
    void Replace(std::shared_ptr<const PbFiles> files);

    std::shared_ptr<const PbFiles> m_Files;
    std::shared_ptr<PbTypePool> m_Pool;
    std::size_t m_UnnamedCount = 0;
};

} // namespace LuaInterface::Modules
