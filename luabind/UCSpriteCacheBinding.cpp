// UC.XSpriteAtlasCache: Instance, GetSprite, GetTextureSprite,
// ClearBadTextureSprites, ClearUnloadedAtlas. GetSpriteRef joins the sprite
// atlas's class when the engine's registration has one.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/sprite/XSpriteAtlasCache.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {
using KilnEngine::Ref;
using KilnEngine::Sprite;
using KilnEngine::U2D::SpriteAtlas;

// The atlas is the first parameter, so a script can write atlas:GetSpriteRef(name). The lookup
// goes through the shared cache, not the atlas directly.
Ref<Sprite> GetSpriteRef(Ref<SpriteAtlas> atlas, std::string spriteName) {
    return UC::XSpriteAtlasCache::Instance().GetSprite(atlas, spriteName);
}
} // namespace

void BindUCSpriteCache(LuaInterface::LuaState& state) {
    using UC::XSpriteAtlasCache;
    state.BeginModule("UC");
    state.BeginClass<XSpriteAtlasCache>("XSpriteAtlasCache", LuaInterface::LuaState::kRootClassName);
    // The script-side name Instance maps to Shared, whereas the C++ code above calls Instance().
    StaticProperty<"Instance", &XSpriteAtlasCache::Shared>(state);
    Method<"GetSprite", &XSpriteAtlasCache::GetSprite>(state);
    Method<"GetTextureSprite", &XSpriteAtlasCache::GetTextureSprite>(state);
    Method<"ClearBadTextureSprites", &XSpriteAtlasCache::ClearBadTextureSprites>(state);
    Method<"ClearUnloadedAtlas", &XSpriteAtlasCache::ClearUnloadedAtlas>(state);
    state.EndClass();
    state.EndModule();

    const std::string atlasClass = "KilnEngine.U2D.SpriteAtlas";
    // The atlas class may be known by its C++ type or only by name. With neither, GetSpriteRef is
    // left out, so any registration of that class has to come before this call.
    if (state.FindClass(typeid(SpriteAtlas)) || state.FindClass(atlasClass)) {
        // The typed lookup wins when both would succeed; the name is the fallback.
        if (state.FindClass(typeid(SpriteAtlas))) state.ExtendClass<SpriteAtlas>();
        else state.ExtendClass(atlasClass);
        Function<"GetSpriteRef", &GetSpriteRef>(state);
        state.EndExtendClass();
    }
}

} // namespace LuaFramework::Bindings
