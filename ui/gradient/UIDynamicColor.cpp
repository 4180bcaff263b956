/*
 * Scrolls a repeating band of colours over a mesh. Update moves the offset and asks for a refresh;
 * ModifyMesh then wraps the offset, finds each vertex's segment and overwrites its colour, so both
 * share UpdateValue.
 */
#include "ui/gradient/UIDynamicColor.h"

#include "ui/ColorSetters.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

void UIDynamicColor::AddColor32(float r, float g, float b, float a) {
    colors.push_back(UC::Effects::ColorFromBytes(r, g, b, a));
}

void UIDynamicColor::Update() {
    if (Speed == 0.0f || !graphic() || colors.size() < 2 || !isActiveAndEnabled()) return;
    UpdateValue += Speed;
    Refresh();
}

void UIDynamicColor::ModifyMesh(UI::VertexHelper& vertices) {
    if (colors.size() < 2 || !isActiveAndEnabled()) return;
    // The offset may run one range either way, for positive and negative speeds: with -200..200 it
    // restarts once above 400 or below -400.
    if (Min + UpdateValue > Max) UpdateValue = 0.0f;
    if (Max + UpdateValue < Min) UpdateValue = 0.0f;
    const int n = static_cast<int>(colors.size());
    const int m = 2 * (n - 1);
    const float range = Max - Min;
    const float seg = range / static_cast<float>(m);
    UIMeshStreams& mesh = vertices.streamsForWrite();
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        float v = mesh.positions[i].x + UpdateValue;
        if (v > Max) v -= range;
        else if (v < Min) v += range;
        // The last segment is the fallback for a value that rounding, or a single wrap that was
        // not enough, leaves above the inner boundaries.
        int k = m - 1;
        for (int s = 0; s < m - 1; ++s)
            if (v <= Min + static_cast<float>(s + 1) * seg) {
                k = s;
                break;
            }
        // Segments walk the list down to colour 0 and up again, so both ends meet in the last
        // colour. Three colours over -200..200 make four segments of 100: -150 is halfway from
        // colour 2 to colour 1.
        const Color& from = k < n - 1 ? colors[static_cast<size_t>(n - 1 - k)] : colors[static_cast<size_t>(k + 1 - n)];
        const Color& to = k < n - 1 ? colors[static_cast<size_t>(n - 2 - k)] : colors[static_cast<size_t>(k + 2 - n)];
        // An empty range (Max = Min) stays at the segment's start.
        const float t = seg == 0.0f ? 0.0f : Mathf::Clamp01((v - Min - static_cast<float>(k) * seg) / seg);
        mesh.colors[i] = Color32(Color::LerpUnclamped(from, to, t));
    }
}
