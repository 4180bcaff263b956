#pragma once
// The state machine's own failure kinds besides System::ArgumentException:
// a state class without an entry operation, and a state class the machine
// cannot make (abstract, or no parameterless constructor).

#include "kiln/base/Exceptions.h"

namespace FSMing {

class MethodAccessException : public System::SystemException {
public:
    using System::SystemException::SystemException;
    const char* TypeName() const noexcept override { return "System.MethodAccessException"; }
};

using MissingMethodException = System::MissingMethodException;

} // namespace FSMing
