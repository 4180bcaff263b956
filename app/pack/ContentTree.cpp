/*
 * Walks a source folder and loads each accepted file into one list of relative paths and bytes.
 * Scan resolves the root once, then judges each entry in turn: hidden names are skipped, folders
 * are descended into, and files pass the link and path checks before ReadWhole loads them. One
 * error code is shared by the walk and the checks, so each check must deal with it before the next
 * call overwrites it. The finished list is sorted before it is returned.
 */
#include "app/pack/ContentTree.h"

#include "app/pack/HotFileList.h"
#include "app/pack/PackError.h"
#include "app/pack/PackPaths.h"

#include "kiln/base/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace App::Pack {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored, and an empty file gives an empty vector. shownPath serves
// only the error messages.
std::vector<uint8_t> ReadWhole(const fs::path& path, const std::string& shownPath) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError("cannot read file '" + shownPath + "': " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw PackError("cannot read file '" + shownPath + "': read failed");
    return bytes;
}

} // namespace

ContentTree ContentTree::Scan(const std::string& folder) {
    std::error_code ec;
    const fs::path root(folder);
    const fs::file_status rootStatus = fs::status(root, ec);
    if (!fs::exists(rootStatus)) throw PackError("source folder '" + folder + "' does not exist");
    if (!fs::is_directory(rootStatus)) throw PackError("source '" + folder + "' is not a folder");

    // Link targets are compared in canonical form below, so the root needs that form too;
    // otherwise a root reached through a link would make inner targets look outside.
    const fs::path canonicalRoot = fs::canonical(root, ec);
    if (ec) throw PackError("cannot resolve folder '" + folder + "': " + ec.message());
    ContentTree tree;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) throw PackError("cannot read folder '" + folder + "': " + ec.message());
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        const std::string shown = (root / relative).generic_string();
        if (name.starts_with(".")) {
            // Skipping the entry alone would still let the iterator descend into it, and the
            // contents of ".git" would be packed under names that don't start with a dot.
            if (entry.is_directory(ec)) it.disable_recursion_pending();
            ec.clear();
            continue;
        }
        if (!System::Text::IsValidUtf8(relative))
            throw PackError("file name '" + shown + "' is not UTF-8, which asset names must be");

        const fs::file_status linkStatus = entry.symlink_status(ec);
        if (ec) throw PackError("cannot read '" + shown + "': " + ec.message());
        const fs::file_status status = entry.status(ec);
        if (ec || !fs::exists(status)) {
            const std::string why = ec ? ec.message() : std::string("it does not exist");
            throw PackError("cannot read '" + shown + "': " + (fs::is_symlink(linkStatus) ? "broken link, " : "") + why);
        }
        if (fs::is_directory(status)) {
            // The iterator doesn't descend into folder links, so without this error their contents
            // would be missing silently.
            if (fs::is_symlink(linkStatus))
                throw PackError("'" + shown + "' is a link to a folder; kiln-pack does not follow folder links");
            continue;
        }
        if (!fs::is_regular_file(status))
            throw PackError("'" + shown + "' is not a regular file (a device, pipe or socket can't be packed)");
        if (fs::is_symlink(linkStatus)) {
            const fs::path target = fs::canonical(entry.path(), ec);
            if (ec) throw PackError("cannot resolve the link '" + shown + "': " + ec.message());
            if (!PackPaths::IsInside(target, canonicalRoot))
                throw PackError("'" + shown + "' is a link to '" + target.generic_string() +
                                "', outside the source folder; kiln-pack packs only what the source folder holds");
        }
        // The path becomes an asset name and, through its folder, a path in files.bin.
        if (const std::string fault = HotFileList::PathFault(relative); !fault.empty())
            throw PackError("'" + shown + "' can't be used: " + fault + "; rename it");

        // A link inside the folder is stored under its own path with its target's bytes.
        ContentFile file{relative, ReadWhole(entry.path(), shown)};
        tree.m_TotalBytes += file.bytes.size();
        tree.m_Files.push_back(std::move(file));
    }
    // A failed increment ends the loop as a finished walk does; only the error code tells them
    // apart.
    if (ec) throw PackError("cannot read folder '" + folder + "': " + ec.message());

    // Directory order varies between systems. The comparison is bytewise, so "B.png" comes before
    // "a.png".
    std::sort(tree.m_Files.begin(), tree.m_Files.end(),
              [](const ContentFile& a, const ContentFile& b) { return a.path < b.path; });
    return tree;
}

} // namespace App::Pack
