#pragma once
// TorvelConf: the skeleton data asset the content sets on an object for the
// Lua game to build skeletal animations from. No behaviour; `data` is a
// prefab field.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/skeletal/SkeletonDataAsset.h"

namespace LuaFramework {

class TorvelConf : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.TorvelConf";

    KilnEngine::Ref<KilnEngine::Skeletal::SkeletonDataAsset> data;
};

} // namespace LuaFramework
