/*
 * Stores a state class's entry operation and builds the errors its invoker reports. The invoker
 * made in FromList checks the target's class, then the argument count, then each argument in
 * order. The first check that fails calls its helper here, which throws before Enter runs.
 */
#include "foundation/fsm/EnterMethodInfo.h"

#include "foundation/fsm/IState.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"

namespace FSMing {

// The types are kept as pointers, so they must outlive this object.
EnterMethodInfo::EnterMethodInfo(const Type& declaringType, std::vector<const Type*> parameterTypes, Invoker invoke)
    : m_DeclaringType(&declaringType), m_ParameterTypes(std::move(parameterTypes)), m_Invoke(std::move(invoke)) {}

void EnterMethodInfo::ThrowCountMismatch(size_t given) const {
    throw System::ArgumentException(System::Format("StateBase.Enter, {0}.Enter takes {1} arguments, got {2}.",
                                                   m_DeclaringType->FullName(), m_ParameterTypes.size(), given));
}

void EnterMethodInfo::ThrowTypeMismatch(size_t index, const std::any& given) const {
    // An empty std::any has no held type to name. It gets here when the parameter type has no
    // default value to pass instead.
    std::string held = given.has_value() ? DemangledTypeName(given.type()) : std::string("null");
    // The index counts from 0: a bad second argument is reported as 1.
    throw System::ArgumentException(System::Format("StateBase.Enter, argument {0} of {1}.Enter is {2}, not {3}.", index,
                                                   m_DeclaringType->FullName(), held,
                                                   m_ParameterTypes.at(index)->FullName()));
}

void EnterMethodInfo::ThrowNotTheDeclaringType(const EnterMethodInfo& method, const IState& target) {
    throw System::InvalidOperationException(System::Format("StateBase.Enter, {0}.Enter called on a {1}.",
                                                           method.m_DeclaringType->FullName(),
                                                           DemangledTypeName(typeid(target))));
}

} // namespace FSMing
