// The engine's own serialized component types and the asset types their
// fields (and prefab asset tables) name.

#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/BuiltinSerializations.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/SpriteAtlas.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Shader.h"
#include "kiln/engine/ui/RectTransform.h"

#include <map>

namespace KilnEngine::detail {

namespace {
using S = ComponentSerialization;
} // namespace

// Fills the map it is given instead of going through RegisterType, so these names resolve in
// FindAssetType even when no component field declares them. The map stores the addresses of the
// AssetType objects, not copies. try_emplace keeps an entry that already holds the name.
void RegisterBuiltinAssetTypes(std::map<std::string, const AssetType*, std::less<>>& types) {
    for (const AssetType* type :
         {&AssetType::Any(), &AssetType::Of<TextAsset>(), &AssetType::Of<LuaObject>(), &AssetType::Of<Texture2D>(),
          &AssetType::Of<Sprite>(), &AssetType::Of<AudioClip>(), &AssetType::Of<Font>(), &AssetType::Of<Material>(),
          &AssetType::Of<Prefab>(), &AssetType::Of<Shader>(), &AssetType::Of<U2D::SpriteAtlas>()})
        types.try_emplace(type->name(), type);
}

// Runs while State() is loading the registry. The Register and FieldsOf calls here enter State()
// again and get the partly filled registry back, because its loaded flag is already set.
void RegisterBuiltinComponentSerialization() {
    // Transform has to be registered before RectTransform: FieldsOf<Transform> looks up the
    // finished entry and throws if there is none. RectTransform's list then starts with these
    // three fields and adds five of its own, eight in all, applied in that order.
    S::Register<Transform>(
        "KilnEngine.Transform",
        S::Field<Transform>("localPosition", &Transform::localPosition, &Transform::set_localPosition),
        S::Field<Transform>("localRotation", &Transform::localRotation, &Transform::set_localRotation),
        S::Field<Transform>("localScale", &Transform::localScale, &Transform::set_localScale));

    // The anchored position goes last: it is placed in the rect the other values make.
    S::Register<RectTransform>(
        RectTransform::TypeName, S::FieldsOf<Transform>(),
        S::Field<RectTransform>("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin),
        S::Field<RectTransform>("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax),
        S::Field<RectTransform>("pivot", &RectTransform::pivot, &RectTransform::set_pivot),
        S::Field<RectTransform>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta),
        S::Field<RectTransform>("anchoredPosition", &RectTransform::anchoredPosition,
                                &RectTransform::set_anchoredPosition));

    // Called after both transform types are registered, so their entries are already available to
    // FieldsOf in the registrations that follow.
    RegisterUIComponentSerialization();
    RegisterRenderComponentSerialization();
}

} // namespace KilnEngine::detail
