#pragma once
// Helpers of the zip tests: entry names of an archive, and archives with
// hand-picked (also hostile) entry names.

#include "foundation/zipping/ZipArchive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace FoundationTests {

inline std::vector<std::string> EntryNames(const std::string& archivePath) {
    Zipping::ZipArchive archive = Zipping::ZipArchive::Open(archivePath, Zipping::ZipArchive::OpenMode::Read);
    std::vector<std::string> names;
    for (int64_t i = 0; i < archive.EntryCount(); ++i) names.push_back(archive.EntryName(i));
    return names;
}

// Writes an archive whose entries carry the given names and contents; a name
// ending in "/" becomes a folder entry. `scratchFile` holds each content briefly.
inline void WriteArchive(const std::string& archivePath, const std::string& scratchFile,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
    Zipping::ZipArchive archive = Zipping::ZipArchive::Open(archivePath, Zipping::ZipArchive::OpenMode::Create);
    std::vector<std::string> sources;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, content] = entries[i];
        if (!name.empty() && name.back() == '/') {
            archive.AddDirectory(name);
            continue;
        }
        // Sources are read at Close, so each content needs its own file.
        const std::string source = scratchFile + "." + std::to_string(i);
        std::ofstream(source, std::ios::binary) << content;
        archive.AddFile(name, source);
        sources.push_back(source);
    }
    archive.Close();
    for (const std::string& source : sources) std::remove(source.c_str());
}

// Names of what a folder holds, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace FoundationTests
