#pragma once
// What the fuzz targets share: a quiet engine log, a scratch folder of the
// process's own, and the way a target reports a broken promise of the code
// under test (a crash, so libFuzzer keeps the input).

#include "kiln/engine/Debug.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace Fuzz {

// Refused input is logged by the code under test; the console echo would
// only slow the run down.
inline void QuietEngineLog() { KilnEngine::Debug::SetConsoleOutput(false); }

[[noreturn]] inline void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void Check(bool holds, std::string_view what) {
    if (!holds) Fail(what);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, removed at exit; Reset() empties it between
// inputs. In memory (/dev/shm) where there is one: targets that write files
// run several times faster there.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name) {
        m_Path = (Base() / ("kiln-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()))).string();
        Reset();
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const noexcept { return m_Path; }

    void Reset() const {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
        std::filesystem::create_directories(m_Path, ec);
        Check(!ec, "the scratch folder can be made");
    }
    bool Empty() const {
        std::error_code ec;
        return std::filesystem::is_empty(m_Path, ec) && !ec;
    }
    // True when the text of `path` names something strictly inside the
    // folder: the folder, "/", then segments none of which is empty, "." or "..".
    bool Holds(std::string_view path) const {
        if (path.size() <= m_Path.size() + 1 || path.substr(0, m_Path.size()) != m_Path || path[m_Path.size()] != '/')
            return false;
        std::string_view rest = path.substr(m_Path.size() + 1);
        while (true) {
            const size_t slash = rest.find('/');
            const std::string_view segment = rest.substr(0, slash);
            if (segment.empty() || segment == "." || segment == "..") return false;
            if (slash == std::string_view::npos) return true;
            rest.remove_prefix(slash + 1);
        }
    }

private:
    static std::filesystem::path Base() {
        const std::filesystem::path memory = "/dev/shm";
        if (::access(memory.c_str(), W_OK) == 0) return memory;
        std::error_code ec;
        return std::filesystem::temp_directory_path(ec);
    }

    std::string m_Path;
};

} // namespace Fuzz
