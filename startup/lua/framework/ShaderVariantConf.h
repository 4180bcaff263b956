#pragma once
// ShaderVariantConf: the shader variant collection the content sets on an
// object for the Lua game to warm up. No behaviour; `variant` is a prefab
// field.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/render/ShaderVariantCollection.h"

namespace LuaFramework {

class ShaderVariantConf : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.ShaderVariantConf";

    KilnEngine::Ref<KilnEngine::ShaderVariantCollection> variant;
};

} // namespace LuaFramework
