/*
 * Ties the string names of the three holder classes' fields to their member pointers, under each
 * class's TypeName, in the engine's component serialization.
 */
#include "startup/lua/framework/ConfSerialization.h"

#include "startup/lua/framework/RefConf.h"
#include "startup/lua/framework/ShaderVariantConf.h"
#include "startup/lua/framework/TorvelConf.h"

#include "kiln/engine/assets/ComponentSerialization.h"

namespace LuaFramework {

void RegisterConfSerialization() {
    using S = KilnEngine::ComponentSerialization;
    // Content refers to a field by its string, so changing one here cuts off values stored under
    // the old name.
    S::Register<RefConf>(RefConf::TypeName, S::Field("audio_clip", &RefConf::audio_clip),
                         S::Field("font", &RefConf::font), S::Field("sprite", &RefConf::sprite),
                         S::Field("texture", &RefConf::texture), S::Field("x", &RefConf::x),
                         S::Field("y", &RefConf::y));
    S::Register<ShaderVariantConf>(ShaderVariantConf::TypeName, S::Field("variant", &ShaderVariantConf::variant));
    S::Register<TorvelConf>(TorvelConf::TypeName, S::Field("data", &TorvelConf::data));
}

} // namespace LuaFramework
