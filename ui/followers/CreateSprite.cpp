/*
 * Wraps the texture in a new sprite at start and scales the renderer's object so that the sprite
 * is drawn at the requested size. Start relies on the renderer that Awake has cached, and the
 * sprite it makes is held until OnDestroy.
 */
#include "ui/followers/CreateSprite.h"

#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

void CreateSprite::Awake() { sr = GetComponent<SpriteRenderer>(); }

void CreateSprite::Start() {
    if (!tex) return;
    mySprite = Sprite::Create(tex, Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                              {0.5f, 0.5f}, Sprite::DefaultPixelsPerUnit);
    if (!sr) return;
    // The unscaled sprite is as large as the texture, so each factor is wanted over actual:
    // m_width 1624 with a texture 812 wide gives 2.
    sr->transform()->set_localScale({static_cast<float>(m_width) / static_cast<float>(tex->width()),
                                     static_cast<float>(m_height) / static_cast<float>(tex->height()), 1.0f});
    sr->set_sprite(mySprite);
}

// The sprite was made here: nobody else destroys it.
void CreateSprite::OnDestroy() {
    if (mySprite) Object::Destroy(mySprite);
}

void CreateSprite::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void CreateSprite::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<CreateSprite>(TypeName, S::Field("tex", &CreateSprite::tex), S::Field("m_width", &CreateSprite::m_width),
                              S::Field("m_height", &CreateSprite::m_height));
}
