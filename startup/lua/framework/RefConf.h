#pragma once
// RefConf: asset references the content sets on an object for the Lua game
// to read (an audio clip, a font, a sprite, a texture and two integers). No
// behaviour; every field is a prefab field of the same name.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"

#include <cstdint>

namespace LuaFramework {

class RefConf : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.RefConf";

    KilnEngine::Ref<KilnEngine::AudioClip> audio_clip;
    KilnEngine::Ref<KilnEngine::Font> font;
    KilnEngine::Ref<KilnEngine::Sprite> sprite;
    KilnEngine::Ref<KilnEngine::Texture2D> texture;
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace LuaFramework
