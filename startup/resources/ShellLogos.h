#pragma once
// The launcher's logo textures "update/logo_<code>", one per language code:
// each is painted from a small description (colours and two lines of
// capitals in a 5x7 pixel font) into an RGBA texture on first use.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Color.h"

#include <string_view>
#include <vector>

namespace Launch::ShellLogos {

struct LogoSource {
    std::string_view code;     // language code, as in "update/logo_<code>"
    std::string_view title;    // A-Z, 0-9, '-', ' '
    std::string_view subtitle; // the same characters
    KilnEngine::Color32 top;    // background gradient, top row
    KilnEngine::Color32 bottom; // background gradient, bottom row
    KilnEngine::Color32 border;
    KilnEngine::Color32 ink;
};

inline constexpr int Width = 480;
inline constexpr int Height = 160;

const std::vector<LogoSource>& Sources();
// Null for a code without a logo.
const LogoSource* Find(std::string_view code);
// A new readable texture named "logo_<code>". Characters the font lacks are
// left blank.
KilnEngine::Ref<KilnEngine::Texture2D> Paint(const LogoSource& source);

} // namespace Launch::ShellLogos
