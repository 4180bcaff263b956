#pragma once
// The installed faces every font falls back to: DejaVu Sans, then
// WenQuanYi Micro Hei (Chinese), read once from the system's font folders;
// a missing file is skipped (the box face ends every chain anyway).

#include <string>
#include <vector>

namespace KilnEngine::TextDetail {

class FreeTypeFace;

class DefaultFonts {
public:
    // The faces found, in fallback order.
    static const std::vector<FreeTypeFace*>& Faces();
    // Files of installed fonts whose family name matches (for OS fonts).
    static std::string FindInstalled(const std::string& familyName);
    static std::vector<std::string> InstalledFamilies();
};

} // namespace KilnEngine::TextDetail
