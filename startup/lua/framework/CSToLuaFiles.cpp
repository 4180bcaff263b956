// CSToLua: the file family.

#include "startup/lua/framework/CSToLua.h"

#include "foundation/saving/FileUtility.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/WebRequest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace LuaFramework {

namespace fs = std::filesystem;

namespace {

// Birth time where the file system keeps one, else the modification time.
int64_t CreationTimeNs(const std::string& path) {
    struct statx info {};
    // Links are not followed, so a symbolic link is dated by itself and not by its target.
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) == 0) {
        // A successful call may still lack the birth time; the mask tells which fields were really
        // filled in.
        const struct statx_timestamp& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        // Nanoseconds in one number keep the order within a second: 5 s and 20 ns becomes
        // 5000000020.
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    // An entry whose times can't be read counts as the oldest and sorts to the front.
    return 0;
}

// The error code is passed in by value, because calls made on the way here, such as close, may
// overwrite errno.
[[noreturn]] void ThrowIo(const std::string& what, const std::string& path, int err) {
    throw System::IOException(what + " " + path + ": " + std::strerror(err));
}

// The whole file; a file that exists but can't be read is an error.
std::string ReadBytes(const std::string& path, bool forWriting) {
    // With forWriting the file is still only read, but the open fails if it may not be written.
    // The close-on-exec flag keeps the descriptor out of programs started by this process.
    const int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) ThrowIo("open", path, errno);
    std::string data;
    char buffer[65536];
    for (;;) {
        // Reads blocks until read returns 0, so the length need not be known beforehand and a
        // short read is no problem.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data arrived; trying again loses nothing.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ThrowIo("read", path, err);
        }
        if (got == 0) break;
        data.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return data;
}

// Valid UTF-8 without a leading byte-order mark.
std::string AsText(std::string bytes) {
    std::string_view view = bytes;
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    // Text that is already valid is copied as it is. Anything else is decoded and encoded again
    // one code point at a time.
    if (System::Text::IsValidUtf8(view)) return std::string(view);
    std::string text;
    text.reserve(view.size());
    System::Text::ForEachCodePoint(view, [&](char32_t cp) { System::Text::AppendUtf8(text, cp); });
    return text;
}

bool EnsureParent(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent part, so there is no folder to create.
    if (parent.empty()) return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    // Success is judged by the error code, because create_directories also returns false when the
    // folder already exists.
    return !ec;
}

} // namespace

// Lists the regular files directly inside the folder, oldest first. No value means the folder is
// missing or couldn't be read; an empty list means it was read and holds no files.
std::optional<std::vector<std::string>> CSToLua::GetAllSubFilePath(const std::string& srcPath) {
    try {
        std::error_code ec;
        if (srcPath.empty() || !fs::is_directory(srcPath, ec)) return std::nullopt;
        struct Item {
            int64_t created;
            std::string path;
            bool file;
        };
        std::vector<Item> items;
        for (fs::directory_iterator it(srcPath, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string path = it->path().string();
            // Each time is read once and stored, so the sort compares fixed values and makes no
            // file system calls.
            items.push_back({CreationTimeNs(path), path, it->is_regular_file(ec)});
        }
        // A listing that broke off part way is dropped whole, so callers never get half a folder.
        if (ec) return std::nullopt;
        // Files with equal times keep the order in which the folder listed them.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.created < b.created; });
        std::vector<std::string> files;
        for (Item& item : items) {
            if (item.file) files.push_back(std::move(item.path));
        }
        return files;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Folders and paths that can't be examined answer false. The read, size and delete methods use
// this as their gate, which is why a missing file is no error for them.
bool CSToLua::FileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void CSToLua::FileDelete(const std::string& path) {
    if (!FileExists(path)) return;
    if (::unlink(path.c_str()) != 0) ThrowIo("delete", path, errno);
}

int32_t CSToLua::FileSize(const std::string& path) {
    if (!FileExists(path)) return 0;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return 0;
    // A file over 2 GiB answers the largest 32-bit size, never a negative one.
    return size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                               : static_cast<int32_t>(size);
}

// A missing file and an empty one both give an empty text, but a file that is there and can't be
// read throws.
std::string CSToLua::FileReadAllText(const std::string& path) {
    if (!FileExists(path)) return {};
    return AsText(ReadBytes(path, false));
}

std::vector<std::string> CSToLua::FileReadAllLines(const std::string& path) {
    std::vector<std::string> lines;
    if (!FileExists(path)) return lines;
    const std::string text = AsText(ReadBytes(path, false));
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // The pair "\r\n" counts as one line end, while a lone "\r" or "\n" also ends a line. The
        // text "a\r\nb\n\nc" gives "a", "b", an empty line and "c".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line end closes the last line; it adds no empty one.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An empty path is ignored, and a failed write throws. The Try version reports both cases as
// false. Neither creates a parent folder itself, as FileStreamWrite does.
void CSToLua::FileWriteAllText(const std::string& path, std::string_view contents) {
    if (path.empty()) return;
    const KilnEngine::FileAtomic::Result written = KilnEngine::FileAtomic::WriteAllText(path, contents);
    if (!written) throw System::IOException(written.error);
}

bool CSToLua::TryFileWriteAllText(const std::string& path, std::string_view contents) {
    if (path.empty()) return false;
    return static_cast<bool>(KilnEngine::FileAtomic::WriteAllText(path, contents));
}

// Failures end up in the log and are not passed on, so the caller can't tell from the call whether
// the file was written.
void CSToLua::FileStreamWrite(const std::string& filePath, const std::vector<uint8_t>& bytes) {
    try {
        if (!EnsureParent(filePath)) throw System::IOException("create the folder of " + filePath);
        const KilnEngine::FileAtomic::Result written = KilnEngine::FileAtomic::WriteAllBytes(filePath, bytes);
        if (!written) throw System::IOException(written.error);
    } catch (const std::exception& error) {
        // No stack trace is kept for a native failure: the text ends after "\n".
        KilnEngine::Debug::LogError(std::string(error.what()) + "\n");
    }
}

std::vector<uint8_t> CSToLua::FileStreamRead(const std::string& filePath) {
    if (!FileExists(filePath)) return {};
    // Asks for write access too, so a read-only file throws here although FileReadAllText can read
    // it. The bytes come back unchanged, including any byte-order mark.
    const std::string bytes = ReadBytes(filePath, true);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool CSToLua::TryFileWriteAllBytes(const std::string& path,
                                   const std::shared_ptr<KilnEngine::Networking::WebRequest>& request) {
    try {
        if (path.empty() || !request) return false;
        const std::shared_ptr<KilnEngine::Networking::DownloadHandler> handler = request->downloadHandler();
        // An empty download counts as a failure, so it can't replace an existing file with one of
        // no length.
        if (!handler || handler->data().empty()) return false;
        if (!EnsureParent(path)) return false;
        return static_cast<bool>(KilnEngine::FileAtomic::WriteAllBytes(path, handler->data()));
    } catch (const std::exception&) {
        return false;
    }
}

bool CSToLua::TrySaveTexture(const KilnEngine::Ref<KilnEngine::Texture2D>& texture, const std::string& filePath) {
    try {
        if (!texture || filePath.empty() || !EnsureParent(filePath)) return false;
        const std::vector<uint8_t> jpeg = texture->EncodeToJPG();
        // Encoding finishes before any file is touched, so a failed encode leaves an earlier
        // picture in place.
        if (jpeg.empty()) return false;
        return static_cast<bool>(KilnEngine::FileAtomic::WriteAllBytes(filePath, jpeg));
    } catch (const std::exception&) {
        return false;
    }
}

bool CSToLua::IsDirEmpty(const std::string& path, bool /*includeChildDir*/) {
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return true;
    // One regular file at any depth is enough for false. A tree made only of folders counts as
    // empty, and so does a path that is not a folder.
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) return false;
    }
    return true;
}

std::optional<std::vector<std::string>> CSToLua::ListFiles(const std::string& folder, const std::string& pattern,
                                                           bool includeAllChildDir) {
    return FileUtility::ListFiles(folder, pattern, includeAllChildDir);
}

} // namespace LuaFramework
