/*
 * Swaps the font of a text for one named in the component's data, loaded through the asset loader.
 * Awake finds the text and requests the font, and OnReloadConfig can be called again after
 * m_fontName changes. The load callback then sets the font.
 */
#include "ui/text/RuntimeFontReplacer.h"

#include "ui/seams/UIAssetLoader.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Text.h"

using namespace KilnEngine;

void RuntimeFontReplacer::Awake() {
    m_text = Owner()->GetComponent<UI::Text>();
    OnReloadConfig();
}

void RuntimeFontReplacer::OnReloadConfig() {
    if (m_fontName.empty() || !m_text) return;
    if (const Ref<Font> current = m_text->font(); current && current->name() == m_fontName) return;
    // The load may finish after this component is gone, so the callback goes through a Ref and
    // checks it before use.
    const Ref<RuntimeFontReplacer> self(this);
    UC::Seams::UIAssetLoader::Load<Font>(FontPath(), Assets::AssetCacheLevel::Temp,
                                         System::Action<Ref<Font>>([self](Ref<Font> font) {
                                             if (RuntimeFontReplacer* live = self.TryGet(); live && font)
                                                 live->OnFontLoaded(font);
                                         }));
}

void RuntimeFontReplacer::OnFontLoaded(const Ref<Font>& font) {
    if (m_text) m_text->set_font(font);
}

void RuntimeFontReplacer::OnDestroy() {
    if (!m_text || !m_unloadOnDestroy) return;
    const Ref<Font> current = m_text->font();
    if (current && current->name() == m_fontName) UC::Seams::UIAssetLoader::Current().UnLoadAsset(FontPath(), true);
}
