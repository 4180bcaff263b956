#pragma once
// UIShaders: software forms of the content shaders the client's UI effects
// draw with, so outlined and emoji texts show on the software screen.
// - "UI/Outline": the graphic's own colour (texel times vertex colour) over
//   a ring in the tangent's colour (alpha: tangent w). The ring's coverage
//   at a pixel is the most texel alpha found at N points uv3 away around it
//   (N = 4; 8 with "_USE8NEIGHBOURHOOD_ON", 12 with "_USE12NEIGHBOURHOOD_ON").
//   Every sample outside the triangle's own texture rectangle (uv1 .. uv2)
//   counts as empty, so neighbours in an atlas never bleed in.
// - "UI/Emoji": where uv1 is not zero, the emoji atlas ("_EmojiTex") cell
//   at uv1 with the vertex alpha; elsewhere a glyph (texel times colour).
// Variant bits follow OutlineKeywords' order.

#include "kiln/engine/render/FragmentShader.h"

namespace KilnEngine::Rendering::UIShaders {

inline constexpr const char* OutlineName = "UI/Outline";
inline constexpr const char* OutlineKeywords[2] = {"_USE8NEIGHBOURHOOD_ON", "_USE12NEIGHBOURHOOD_ON"};
inline constexpr const char* EmojiName = "UI/Emoji";
inline constexpr const char* EmojiTextureProperty = "_EmojiTex";

void Outline(const Fragment& in, float out[4]);
void Emoji(const Fragment& in, float out[4]);

} // namespace KilnEngine::Rendering::UIShaders
