#pragma once
// RuntimeFontReplacer: puts the font "Arts/font/<m_fontName>.ttf" on the
// text of its object once it is loaded (a font that never arrives leaves
// the text as it is); with m_unloadOnDestroy it releases that font again
// when it goes, if the text still shows it.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Font.h"

#include <string>

namespace KilnEngine::UI {
class Text;
}

class RuntimeFontReplacer : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "RuntimeFontReplacer";
    static constexpr const char* kFontFolder = "Arts/font/";
    static constexpr const char* kFontExtension = ".ttf";

    void OnReloadConfig();
    void OnFontLoaded(const KilnEngine::Ref<KilnEngine::Font>& font);

    void Awake() override;
    void OnDestroy() override;

    std::string m_fontName;
    bool m_unloadOnDestroy = false;
    KilnEngine::Ref<KilnEngine::UI::Text> m_text;

private:
    std::string FontPath() const { return kFontFolder + m_fontName + kFontExtension; }
};
