#pragma once
// CreateSprite: shows a texture on its object's sprite renderer at a fixed
// size (m_width x m_height units of the texture's pixels scale).

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/SpriteRenderer.h"

class CreateSprite : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "CreateSprite";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    KilnEngine::Ref<KilnEngine::Texture2D> tex;
    KilnEngine::Ref<KilnEngine::Sprite> mySprite;
    int m_width = 1624;
    int m_height = 750;

private:
    KilnEngine::Ref<KilnEngine::SpriteRenderer> sr;
};
