#pragma once
// UC.UI_.UITextBestSize: gives its text the largest font size up to
// MaxFontSize (at most 300) at which the text's preferred height fits its
// rectangle, found by a bisection of at most ten probes between 0 and 300.
// It measures at every mesh rebuild of the text (changing nothing in the
// mesh) and applies a new size at the end of that frame; the rebuild that
// follows measures again and, once the size holds, changes nothing. The
// size is never below 1 (a size of 0 draws nothing). The text's own best
// fit is switched off at start.

#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/text/TextGenerationSettings.h"

namespace KilnEngine {
class RectTransform;
}
namespace KilnEngine::UI {
class Text;
}

namespace UC::UI_ {

class UITextBestSize : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UC.UI_.UITextBestSize";
    static constexpr int MAX_FONT_SIZE = 300;
    static constexpr int kSearchStart = 150;
    static constexpr int kProbes = 10;
    static constexpr int kNoChange = -1;
    static constexpr int kSmallestSize = 1;

    int MaxFontSize() const noexcept { return m_maxFontSize; }
    void set_MaxFontSize(int value);
    // The size the bisection ends on, or -1 when the current size fits.
    int GetPerferredFontSize();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

private:
    KilnEngine::TextGenerationSettings SettingsAt(int fontSize) const;
    float PreferredHeightAt(int fontSize) const;
    KilnEngine::Routine ApplyAtEndOfFrame(int size);

    int m_maxFontSize = 22;
    bool m_enable = false;
    KilnEngine::Ref<KilnEngine::UI::Text> m_text;
    KilnEngine::Ref<KilnEngine::RectTransform> m_rectTransform;
};

} // namespace UC::UI_
