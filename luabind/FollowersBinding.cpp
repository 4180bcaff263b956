// Battle.PositionFollower (ForceUpdate, Center, RotationAxisX, Target,
// Offset) and UC.ScratchCard (Clean, AutoScratch, AutoScratchSetPosX, brush,
// clean, auto, rt, camera, distance, isDraw, IsClean, ScratchMaterial).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/followers/PositionFollower.h"
#include "ui/followers/ScratchCard.h"

#include "kiln/engine/MonoBehaviour.h"

namespace LuaFramework::Bindings {

// Registers two independent components for Lua, each in a module of its own, so the first module
// is closed before the second is opened. Nothing is converted by hand: each entry names a C++
// member and leaves the Lua side to the templates. The follower's values go through getter and
// setter pairs, while those of the scratch card are bound as data members.
void BindFollowers(LuaInterface::LuaState& state) {
    using Battle::PositionFollower;
    using UC::ScratchCard;
    state.BeginModule("Battle");
    state.BeginClass<PositionFollower, KilnEngine::MonoBehaviour>("PositionFollower");
    Method<"ForceUpdate", &PositionFollower::ForceUpdate>(state);
    Property<"Center", &PositionFollower::Center, &PositionFollower::set_Center>(state);
    Property<"RotationAxisX", &PositionFollower::RotationAxisX, &PositionFollower::set_RotationAxisX>(state);
    Property<"Target", &PositionFollower::Target, &PositionFollower::set_Target>(state);
    Property<"Offset", &PositionFollower::Offset, &PositionFollower::set_Offset>(state);
    state.EndClass();
    state.EndModule();

    state.BeginModule("UC");
    state.BeginClass<ScratchCard, KilnEngine::MonoBehaviour>("ScratchCard");
    Method<"Clean", &ScratchCard::Clean>(state);
    Method<"AutoScratch", &ScratchCard::AutoScratch>(state);
    Method<"AutoScratchSetPosX", &ScratchCard::AutoScratchSetPosX>(state);
    Field<"brush", &ScratchCard::brush>(state);
    // Lua names are case-sensitive, so this field, the method Clean and the field IsClean are
    // three separate entries.
    Field<"clean", &ScratchCard::clean>(state);
    // The names differ because auto is a keyword in C++; in Lua it is an ordinary name.
    Field<"auto", &ScratchCard::autoWiper>(state);
    Field<"rt", &ScratchCard::rt>(state);
    Field<"camera", &ScratchCard::camera>(state);
    Field<"distance", &ScratchCard::distance>(state);
    Field<"isDraw", &ScratchCard::isDraw>(state);
    Field<"IsClean", &ScratchCard::IsClean>(state);
    Field<"ScratchMaterial", &ScratchCard::ScratchMaterial>(state);
    state.EndClass();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
