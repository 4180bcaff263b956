#pragma once
// Registers the prefab fields of the asset holders RefConf,
// ShaderVariantConf and TorvelConf, so content can carry them. Running it
// again changes nothing. Main thread only.

namespace LuaFramework {

void RegisterConfSerialization();

} // namespace LuaFramework
