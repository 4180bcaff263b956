#pragma once
// HTML colour text. Accepted: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex
// digits in either case, alpha defaults to opaque) and the rich-text colour
// names (red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia,
// white, silver, grey, black, orange, brown, maroon, green, olive, navy, teal,
// aqua, magenta; case-insensitive). Anything else, including surrounding
// spaces, fails and leaves the output untouched.

#include "kiln/engine/math/Color.h"

#include <string>
#include <string_view>

namespace KilnEngine {

class ColorUtility {
public:
    static bool TryParseHtmlString(std::string_view htmlString, Color& color);
    static bool TryParseHtmlString(std::string_view htmlString, Color32& color);
    // Upper-case hex without '#': "FF8000" / "FF8000FF".
    static std::string ToHtmlStringRGB(const Color& color);
    static std::string ToHtmlStringRGBA(const Color& color);
};

} // namespace KilnEngine
