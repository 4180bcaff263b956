#pragma once
// The type error of argument and result checks: "{0} expected, got {1}".

#include "kiln/base/Exceptions.h"

#include <string>

namespace LuaInterface {

class LuaTypeError : public System::ArgumentException {
public:
    LuaTypeError(const std::string& expected, const std::string& got)
        : System::ArgumentException(expected + " expected, got " + got) {}
    const char* TypeName() const noexcept override { return "LuaInterface.LuaTypeError"; }
};

} // namespace LuaInterface
