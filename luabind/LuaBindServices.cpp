/*
 * Gives the Lua host a bind step without state of its own, which on each Bind runs the module
 * registrations and then initialises the delegate factory.
 */
#include "luabind/LuaBindServices.h"

#include "luabind/DelegateFactory.h"
#include "luabind/LuaBinder.h"

#include "startup/lua/seams/LuaBindStep.h"

#include <memory>

namespace LuaFramework {

namespace {

class RegistryBindStep final : public Seams::ILuaBindStep {
public:
    void Bind(LuaInterface::LuaState& state) override {
        LuaBinder::Bind(state);
        DelegateFactory::Init();
    }
};

} // namespace

void LuaBindServices::Install() { Seams::LuaBindStep::Set(std::make_shared<RegistryBindStep>()); }

void LuaBindServices::Reset() { Seams::LuaBindStep::Reset(); }

} // namespace LuaFramework
