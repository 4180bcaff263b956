/*
 * Gives a test its own directory on disk: the constructor names and creates it, Write and File
 * take paths relative to it, and the destructor deletes the whole tree.
 */
#pragma once
// A fresh empty folder per test under $KILN_TEST_TMP (the build's test
// folder) or the system temp folder, removed again at the end.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace KilnTests {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& label) {
        const char* base = std::getenv("KILN_TEST_TMP");
        std::filesystem::path root = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        static std::atomic<int> s_Counter{0};
        // The process id separates test programs running at the same time, and the counter
        // separates folders with one label inside a process, such as clip-4120-0 and clip-4120-1.
        m_Path = root / (label + "-" + std::to_string(::getpid()) + "-" + std::to_string(s_Counter++));
        // Process ids get reused, so an old run may have left this name behind.
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // With an error_code a failed delete is ignored; a throw leaving a destructor would end
        // the test program.
        std::filesystem::remove_all(m_Path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return m_Path.generic_string(); }
    std::string File(const std::string& relative) const { return (m_Path / relative).generic_string(); }

    void Write(const std::string& relative, const std::string& content) const {
        auto path = m_Path / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_Path;
};

} // namespace KilnTests
