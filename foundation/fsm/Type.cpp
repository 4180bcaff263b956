/*
 * Supplies readable names for C++ types and creates state instances through the function pointer
 * stored in each Type.
 */
#include "foundation/fsm/Type.h"

#include "foundation/fsm/IState.h"
#include "kiln/base/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace FSMing {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // When demangling fails, the raw name from type_info is returned.
    return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

Type::Type(std::type_index id, std::string fullName, IsInstanceFn isInstance, CreateFn create, EnterFn findEnter)
    : m_Id(id), m_FullName(std::move(fullName)), m_IsInstance(isInstance), m_Create(create), m_FindEnter(findEnter) {}

std::unique_ptr<IState> Type::CreateInstance() const {
    if (m_Create == nullptr) throw System::ArgumentException("Type.CreateInstance, not a state: " + m_FullName);
    return m_Create();
}

} // namespace FSMing
