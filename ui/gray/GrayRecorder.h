#pragma once
// GrayRecorder: one per greyed graphic's object. MakeGray records what it
// changes (a custom material, the colour, the colours of the mesh effects on
// the object) and greys it; Recover puts every recorded value back exactly.
//
// Several UIGray roots may grey the same graphic (a greyed child under a
// greyed parent). The recorder counts its holders: the first grey-on
// records, later ones only join, and only the last holder's grey-off
// restores, whatever the order.
//
// grey(c) = 0.299 r + 0.587 g + 0.114 b; a colour greys to (g, g, g, a).

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/Graphic.h"

#include <array>
#include <cstdint>
#include <vector>

namespace UC {

class GrayRecorder : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.GrayRecorder";
    static constexpr const char* GrayShader = "UI/ImageGrayable";

    static KilnEngine::Color MakeColorGray(const KilnEngine::Color& color);
    // The shared grey material ("UI/ImageGrayable", "_ColorFactor" 0), made on first need.
    static KilnEngine::Ref<KilnEngine::Material> GrayMaterial();

    // As an anonymous holder.
    void MakeGray() { MakeGray(0); }
    void Recover() { Recover(0); }
    // Holders are told apart by a key (a UIGray's instance id).
    void MakeGray(int64_t holder);
    void Recover(int64_t holder);
    bool isGray() const noexcept { return !m_Holders.empty(); }

    KilnEngine::Ref<KilnEngine::UI::Graphic> graphic;

    static void ResetForTests();

private:
    struct EffectRecord {
        KilnEngine::Ref<KilnEngine::UI::BaseMeshEffect> effect;
        std::array<KilnEngine::Color, 2> colors;
    };

    void Record();
    void Restore();

    KilnEngine::Ref<KilnEngine::Material> _graphicSpecialMat;
    KilnEngine::Color _textColor;
    std::vector<EffectRecord> _effRecords;
    std::vector<int64_t> m_Holders;
};

} // namespace UC
