#pragma once
// FontAdaptable: swaps its text's font for the process-wide title or
// content font. Fonts are told apart only by their names' prefixes ("title",
// "content", case-sensitive), so a replacement font is swapped again by a
// later change only if its own name carries the same prefix. Setting a new
// TitleFont or ContentFont re-adapts every live instance in creation order.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/Text.h"

#include <vector>

namespace UC::Adaptable {

class FontAdaptable : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Adaptable.FontAdaptable";

    static KilnEngine::Ref<KilnEngine::Font> TitleFont();
    static void set_TitleFont(const KilnEngine::Ref<KilnEngine::Font>& font);
    static KilnEngine::Ref<KilnEngine::Font> ContentFont();
    static void set_ContentFont(const KilnEngine::Ref<KilnEngine::Font>& font);

    void Adapt();
    KilnEngine::Ref<KilnEngine::UI::Text> Txt();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void RegisterSerialization();
    static void ResetForTests();

private:
    KilnEngine::Ref<KilnEngine::UI::Text> m_Txt;
};

} // namespace UC::Adaptable
