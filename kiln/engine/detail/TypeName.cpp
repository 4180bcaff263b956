/*
 * Turns a compiler's type name into dotted, readable text by demangling it and then rewriting each
 * scope separator.
 */
#include "kiln/engine/detail/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace KilnEngine::detail {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it; a failure falls
    // back to the raw name.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
    std::string readable;
    readable.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            readable.push_back('.');
            ++i;
        } else {
            readable.push_back(name[i]);
        }
    }
    return readable;
}

} // namespace KilnEngine::detail
