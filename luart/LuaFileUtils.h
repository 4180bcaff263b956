#pragma once
// LuaFileUtils: the chunk loader the run time calls for every chunk
// (require, the run time's own Lua sources). Constructing one makes it the
// current loader; the Lua host derives from it and overrides ReadFile to read
// chunks from its bundles.
//
// The base reads "<root>/<name>" from its search roots, adding ".lua" when
// the name lacks it. The run time's own sources live in the repository under
// content/streaming/<ToLuaDir>/ (ToLua by default), so a root of
// content/streaming serves them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LuaInterface {

class LuaFileUtils {
public:
    LuaFileUtils();
    virtual ~LuaFileUtils();
    LuaFileUtils(const LuaFileUtils&) = delete;
    LuaFileUtils& operator=(const LuaFileUtils&) = delete;

    // The current loader; a default one is made on first use.
    static LuaFileUtils& Instance();
    // Forgets (and frees) the default loader; a host-made loader stays its
    // owner's.
    static void ResetInstance();

    // The chunk's bytes and their count, or nullptr and 0 when not found.
    // The bytes stay valid until the next read.
    virtual const uint8_t* ReadFile(const std::string& fileName, size_t& length);

    void AddSearchPath(const std::string& root);
    const std::vector<std::string>& SearchPaths() const noexcept { return m_SearchPaths; }
    // Whether chunks come from bundles (the host's loader reads it).
    bool IsBundleMode() const noexcept { return m_BundleMode; }
    void SetBundleMode(bool value) noexcept { m_BundleMode = value; }

    // "a.b/c" -> "a.b/c.lua"; names already ending in ".lua" are kept.
    static std::string WithLuaExtension(const std::string& fileName);

private:
    std::vector<std::string> m_SearchPaths;
    std::vector<uint8_t> m_Buffer;
    bool m_BundleMode = false;
};

} // namespace LuaInterface
