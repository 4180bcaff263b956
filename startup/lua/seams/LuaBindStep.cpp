#include "startup/lua/seams/LuaBindStep.h"

#include "kiln/base/Exceptions.h"

#include <utility>

namespace LuaFramework::Seams {

namespace {

std::shared_ptr<ILuaBindStep>& Installed() {
    static std::shared_ptr<ILuaBindStep> s_Step;
    return s_Step;
}

} // namespace

void LuaBindStep::Bind(LuaInterface::LuaState& state) {
    // A copy, so an install from inside the step can't free the one running.
    std::shared_ptr<ILuaBindStep> step = Installed();
    if (!step) throw System::InvalidOperationException(kMissingError);
    step->Bind(state);
}

void LuaBindStep::Set(std::shared_ptr<ILuaBindStep> step) { Installed() = std::move(step); }

void LuaBindStep::Reset() { Set(nullptr); }

} // namespace LuaFramework::Seams
