/*
 * Finds font files on the system and opens them with FreeType. The fixed default files give the
 * fallback faces, while lookups by family name use a map built by scanning the font folders. Both
 * are built on first use and kept for the process, so fonts installed later aren't seen.
 */
#include "kiln/engine/ui/text/DefaultFonts.h"

#include "kiln/engine/ui/text/FreeTypeFace.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace KilnEngine::TextDetail {

namespace {
namespace fs = std::filesystem;

// Debian's font packages (fonts-dejavu-core, fonts-wqy-microhei).
const char* const kDefaultFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};
const char* const kFontFolders[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

// Family name -> file, of every installed font FreeType reads.
const std::map<std::string, std::string>& Installed() {
    static auto* s_Families = [] {
        auto* families = new std::map<std::string, std::string>();
        for (const char* folder : kFontFolders) {
            std::error_code ec;
            // Errors go to ec instead of being thrown: a missing folder yields nothing, and a
            // failure ends this folder's scan while the next is still tried.
            for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                const fs::path& path = it->path();
                const std::string ext = path.extension().string();
                if (ext != ".ttf" && ext != ".ttc" && ext != ".otf") continue;
                // The face is opened only for its family name. The first file met for a name is
                // kept, and the order of directory entries is unspecified.
                if (auto face = FreeTypeFace::OpenFile(path.string()))
                    families->try_emplace(face->familyName(), path.string());
            }
        }
        return families;
    }();
    return *s_Families;
}
} // namespace

const std::vector<FreeTypeFace*>& DefaultFonts::Faces() {
    // Never freed: fonts keep pointers to them for the process.
    static auto* s_Faces = [] {
        auto* faces = new std::vector<FreeTypeFace*>();
        for (const char* file : kDefaultFiles)
            if (auto face = FreeTypeFace::OpenFile(file)) faces->push_back(face.release());
        return faces;
    }();
    return *s_Faces;
}

std::string DefaultFonts::FindInstalled(const std::string& familyName) {
    const auto& families = Installed();
    auto it = families.find(familyName);
    return it == families.end() ? std::string() : it->second;
}

std::vector<std::string> DefaultFonts::InstalledFamilies() {
    std::vector<std::string> names;
    // Map order makes the list sorted and free of duplicates.
    for (const auto& entry : Installed()) names.push_back(entry.first);
    return names;
}

} // namespace KilnEngine::TextDetail
