#pragma once
// Readable C++ type names for logs and type descriptors:
// "KilnEngine::Transform" becomes "KilnEngine.Transform".

#include <string>
#include <typeinfo>

namespace KilnEngine::detail {

std::string ReadableTypeName(const std::type_info& type);

} // namespace KilnEngine::detail
