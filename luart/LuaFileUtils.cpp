/*
 * Resolves a chunk name against the search roots in the order they were added and returns the
 * bytes of the first file that opens. The loader in use is one static pointer that each base
 * constructor overwrites, so the newest loader wins. Instance builds a default only while that
 * pointer is null.
 */
#include "luart/LuaFileUtils.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace LuaInterface {

namespace {
LuaFileUtils* s_Current = nullptr;
std::unique_ptr<LuaFileUtils> s_Default;
constexpr const char* kLuaExtension = ".lua";
} // namespace

LuaFileUtils::LuaFileUtils() { s_Current = this; }

LuaFileUtils::~LuaFileUtils() {
    // A newer loader may have taken over, and destroying an older one must not unset it.
    if (s_Current == this) s_Current = nullptr;
}

LuaFileUtils& LuaFileUtils::Instance() {
    if (!s_Current) s_Default = std::make_unique<LuaFileUtils>();
    return *s_Current;
}

void LuaFileUtils::ResetInstance() {
    s_Default.reset();
    s_Current = nullptr;
}

std::string LuaFileUtils::WithLuaExtension(const std::string& fileName) {
    const std::string extension = kLuaExtension;
    // The length test comes first because the unsigned subtraction would wrap for a name like "a".
    if (fileName.size() >= extension.size() &&
        fileName.compare(fileName.size() - extension.size(), extension.size(), extension) == 0)
        return fileName;
    return fileName + extension;
}

void LuaFileUtils::AddSearchPath(const std::string& root) {
    for (const auto& known : m_SearchPaths)
        if (known == root) return;
    m_SearchPaths.push_back(root);
}

const uint8_t* LuaFileUtils::ReadFile(const std::string& fileName, size_t& length) {
    length = 0;
    // No climbing out of the roots.
    if (fileName.empty() || fileName.find("..") != std::string::npos) return nullptr;
    const std::string name = WithLuaExtension(fileName);
    for (const auto& root : m_SearchPaths) {
        std::ifstream in(root + "/" + name, std::ios::binary);
        if (!in) continue;
        m_Buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        length = m_Buffer.size();
        // An empty chunk still loads (as an empty module).
        static const uint8_t kEmpty = 0;
        // An empty vector's data() may be null, which would read as not found.
        return m_Buffer.empty() ? &kEmpty : m_Buffer.data();
    }
    return nullptr;
}

} // namespace LuaInterface
