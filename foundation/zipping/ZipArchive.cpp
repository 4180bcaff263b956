/*
 * Reads, extracts, edits and writes zip archives through one owned libzip handle. Open or
 * OpenBytes creates the object, and the operations on entries fetch the handle through Handle,
 * which throws once the archive is closed. Adding an entry returns its index, which the setters
 * then take to adjust compression, encryption or time. Those edits stay pending in libzip until
 * Close, whose work depends on the open mode, while destruction without Close discards them.
 * Extraction is separate: it streams an entry into a temp file at once and renames that over the
 * target.
 */
#include "foundation/zipping/ZipArchive.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/FileAtomic.h"

#include <zip.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zipping {

namespace {

constexpr const char* kMemoryName = "<memory>";
constexpr int kDefaultDeflateLevel = 0; // 0: libzip's default level
constexpr mode_t kExtractedFileMode = 0644;
// End-of-central-directory record with no entries: the whole of an empty zip.
constexpr std::array<uint8_t, 22> kEmptyArchive = {0x50, 0x4b, 0x05, 0x06};

// The message belongs to the zip_error_t, so it is copied into a string before zip_error_fini
// releases it.
std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

// ZIP_ER_NOENT alone becomes FileNotFoundException, so callers can tell a missing archive from a
// damaged or unreadable one.
[[noreturn]] void ThrowOpenError(const std::string& path, int code, const std::string& text) {
    if (code == ZIP_ER_NOENT) throw System::FileNotFoundException("zip archive not found: " + path);
    throw System::IOException("cannot open zip archive " + path + ": " + text);
}

// Owns the temp file of one extraction until it is renamed into place.
class TempTarget {
public:
    // mkstemp replaces the six X characters inside m_Path itself, so m_Path afterwards holds the
    // real temp name. Appending the pattern to the target keeps both in one folder, which lets
    // rename replace the target in one step.
    explicit TempTarget(const std::string& target) : m_Path(target + ".XXXXXX") {
        m_Fd = ::mkstemp(m_Path.data());
        // mkstemp creates the file for its owner only, so the mode is widened to 0644 before the
        // file takes the target's name.
        if (m_Fd >= 0) ::fchmod(m_Fd, kExtractedFileMode);
    }
    ~TempTarget() {
        if (m_Fd >= 0) ::close(m_Fd);
        if (!m_Committed) ::unlink(m_Path.c_str());
    }
    TempTarget(const TempTarget&) = delete;
    TempTarget& operator=(const TempTarget&) = delete;

    int Fd() const { return m_Fd; }
    const std::string& Path() const { return m_Path; }

    bool Commit(const std::string& target, int& err) {
        // Closing comes before the rename because a write error may surface only at close, and the
        // old target must survive that. m_Fd is set to -1 on both paths, so the destructor doesn't
        // close the descriptor a second time.
        if (::close(m_Fd) != 0) {
            err = errno;
            m_Fd = -1;
            return false;
        }
        m_Fd = -1;
        if (::rename(m_Path.c_str(), target.c_str()) != 0) {
            // m_Committed is still false here, so the destructor removes the temp file.
            err = errno;
            return false;
        }
        m_Committed = true;
        return true;
    }

private:
    std::string m_Path;
    int m_Fd = -1;
    bool m_Committed = false;
};

// Closes the entry when ExtractEntry leaves early; a null file means there is nothing left to
// close.
struct EntryFile {
    zip_file_t* file = nullptr;
    ~EntryFile() {
        if (file != nullptr) zip_fclose(file);
    }
};

} // namespace

ZipArchive::ZipArchive(zip* archive, std::string name, OpenMode mode, std::shared_ptr<std::vector<uint8_t>> bytes)
    : m_Archive(archive), m_Name(std::move(name)), m_Mode(mode), m_Bytes(std::move(bytes)) {}

// The source is left with a null handle, so its destructor has nothing to discard and the archive
// keeps a single owner.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : m_Archive(std::exchange(other.m_Archive, nullptr)),
      m_Name(std::move(other.m_Name)),
      m_Mode(other.m_Mode),
      m_Bytes(std::move(other.m_Bytes)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        // The old handle goes before m_Bytes is replaced, because an in-memory archive still
        // points into those bytes.
        if (m_Archive != nullptr) zip_discard(m_Archive);
        m_Archive = std::exchange(other.m_Archive, nullptr);
        m_Name = std::move(other.m_Name);
        m_Mode = other.m_Mode;
        m_Bytes = std::move(other.m_Bytes);
    }
    return *this;
}

ZipArchive::~ZipArchive() {
    // m_Bytes is destroyed after this body, so the buffer outlives the handle that reads it.
    if (m_Archive != nullptr) zip_discard(m_Archive);
}

ZipArchive ZipArchive::Open(const std::string& path, OpenMode mode) {
    int flags = 0;
    switch (mode) {
    case OpenMode::Read: flags = ZIP_RDONLY | ZIP_CHECKCONS; break;
    case OpenMode::Update: flags = ZIP_CHECKCONS; break;
    case OpenMode::Create: flags = ZIP_CREATE | ZIP_TRUNCATE; break;
    }
    int code = 0;
    zip* archive = zip_open(path.c_str(), flags, &code);
    if (archive == nullptr) ThrowOpenError(path, code, ErrorText(code));
    return ZipArchive(archive, path, mode, nullptr);
}

ZipArchive ZipArchive::OpenBytes(const std::vector<uint8_t>& bytes) {
    // The copy frees the caller to change or drop its vector. It sits behind a shared_ptr, so its
    // address stays the same when the ZipArchive is moved.
    auto copy = std::make_shared<std::vector<uint8_t>>(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(copy->data(), copy->size(), 0, &error);
    if (source == nullptr) {
        const std::string text = ErrorText(&error);
        zip_error_fini(&error);
        throw System::IOException(std::string("cannot open zip archive ") + kMemoryName + ": " + text);
    }
    zip* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        const std::string text = ErrorText(&error);
        zip_error_fini(&error);
        // libzip takes over the source only when the open succeeds, so a failed open must free it
        // here.
        zip_source_free(source);
        throw System::IOException(std::string("cannot open zip archive ") + kMemoryName + ": " + text);
    }
    zip_error_fini(&error);
    return ZipArchive(archive, kMemoryName, OpenMode::Read, std::move(copy));
}

zip* ZipArchive::Handle() const {
    if (m_Archive == nullptr) throw System::ObjectDisposedException("zip archive " + m_Name + " is closed");
    return m_Archive;
}

// Takes the cause from the handle's last libzip error, so it must be called while the archive is
// still open.
void ZipArchive::Fail(const std::string& what) const {
    throw System::IOException("zip archive " + m_Name + ": " + what + ": " + zip_strerror(m_Archive));
}

int64_t ZipArchive::EntryCount() const { return zip_get_num_entries(Handle(), 0); }

std::string ZipArchive::EntryName(int64_t index) const {
    // The returned pointer belongs to libzip and is copied into the result. A deleted entry or an
    // index out of range gives null and ends in an IOException.
    const char* name = zip_get_name(Handle(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    if (name == nullptr) Fail("entry " + std::to_string(index));
    return name;
}

std::optional<int64_t> ZipArchive::Locate(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(Handle(), name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) return std::nullopt;
    return index;
}

void ZipArchive::SetPassword(const std::optional<std::string>& password) {
    // A null pointer clears the default password; it applies to entries opened afterwards.
    if (zip_set_default_password(Handle(), password ? password->c_str() : nullptr) != 0) Fail("set password");
}

bool ZipArchive::ExtractEntry(int64_t index, const std::string& targetPath, size_t chunkSize,
                              std::string* writeError) {
    // Target failures are returned as false with a text, while archive failures throw, so a caller
    // can tell the two apart. A null writeError just drops the text.
    auto writeFailed = [&](const std::string& what, int err) {
        if (writeError != nullptr) *writeError = what + " " + targetPath + ": " + std::strerror(err);
        return false;
    };
    zip* archive = Handle();
    EntryFile entry;
    entry.file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry.file == nullptr) Fail("open entry '" + EntryName(index) + "'");

    // Created only after the entry has opened, so an entry that can't be opened leaves the folder
    // untouched.
    TempTarget temp(targetPath);
    if (temp.Fd() < 0) return writeFailed("create", errno);

    // A zero chunk size becomes one byte, because an empty buffer would make zip_fread return 0,
    // which the loop takes for the end of the entry.
    std::vector<uint8_t> buffer(chunkSize == 0 ? 1 : chunkSize);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.file, buffer.data(), buffer.size());
        if (n < 0) {
            throw System::IOException("zip archive " + m_Name + ": read entry '" + EntryName(index) +
                                      "': " + zip_file_strerror(entry.file));
        }
        if (n == 0) break;
        int err = 0;
        if (!KilnEngine::FileAtomic::WriteFully(temp.Fd(), buffer.data(), static_cast<size_t>(n), err))
            return writeFailed("write", err);
    }
    // The result is checked before Commit, so an error reported only at this point still keeps the
    // target from being replaced. Clearing the pointer stops EntryFile from closing it again.
    const int closeResult = zip_fclose(entry.file);
    entry.file = nullptr;
    if (closeResult != 0) {
        throw System::IOException("zip archive " + m_Name + ": read entry '" + EntryName(index) +
                                  "': " + ErrorText(closeResult));
    }
    int err = 0;
    if (!temp.Commit(targetPath, err)) return writeFailed("replace", err);
    return true;
}

int64_t ZipArchive::AddDirectory(const std::string& name) {
    zip* archive = Handle();
    std::string dirName = name;
    // Zip folders are entries whose names end in a slash, so "docs" becomes "docs/" before the
    // lookup. Adding the same folder twice then returns the first index instead of failing.
    if (dirName.empty() || dirName.back() != '/') dirName += '/';
    if (auto existing = Locate(dirName)) return *existing;
    const zip_int64_t index = zip_dir_add(archive, dirName.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) Fail("add folder entry '" + dirName + "'");
    return index;
}

int64_t ZipArchive::AddFile(const std::string& name, const std::string& filePath) {
    zip* archive = Handle();
    // Offset 0 and length -1 cover the whole file. As its bytes are read later, the file must stay
    // in place and unchanged until Close.
    zip_source_t* source = zip_source_file(archive, filePath.c_str(), 0, -1);
    if (source == nullptr) Fail("read " + filePath);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free.
        zip_source_free(source);
        Fail("add entry '" + name + "'");
    }
    return index;
}

void ZipArchive::SetCompressionLevel(int64_t index, int level) {
    // A negative level means the default: -1 is passed as 0, while 9 is passed as 9.
    if (zip_set_file_compression(Handle(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level < 0 ? kDefaultDeflateLevel : level)) != 0) {
        Fail("set compression of entry " + std::to_string(index));
    }
}

void ZipArchive::SetEntryPassword(int64_t index, const std::string& password) {
    // Asks whether this libzip can encrypt with AES-256, not merely decrypt, and otherwise falls
    // back to traditional PKWARE encryption.
    const zip_uint16_t method =
        zip_encryption_method_supported(ZIP_EM_AES_256, 1) ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    if (zip_file_set_encryption(Handle(), static_cast<zip_uint64_t>(index), method, password.c_str()) != 0) {
        Fail("set encryption of entry " + std::to_string(index));
    }
}

void ZipArchive::SetModifiedTime(int64_t index, std::time_t unixSeconds) {
    if (zip_file_set_mtime(Handle(), static_cast<zip_uint64_t>(index), unixSeconds, 0) != 0) {
        Fail("set time of entry " + std::to_string(index));
    }
}

void ZipArchive::Delete(int64_t index) {
    // The other entries keep their indexes, so those already handed out stay usable until Close.
    if (zip_delete(Handle(), static_cast<zip_uint64_t>(index)) != 0) Fail("delete entry " + std::to_string(index));
}

void ZipArchive::Close() {
    if (m_Archive == nullptr) return;
    // A read-only archive has nothing to write, so its handle is simply dropped.
    if (m_Mode == OpenMode::Read) {
        zip_discard(std::exchange(m_Archive, nullptr));
        return;
    }
    // Deleted entries keep their slot without a name.
    int64_t liveEntries = 0;
    // Counted before zip_close, which frees the handle when it succeeds. With three slots and one
    // deleted, liveEntries is 2; with no slots at all it is 0 and the empty archive is written
    // below.
    const zip_int64_t slots = zip_get_num_entries(m_Archive, 0);
    for (zip_int64_t i = 0; i < slots; ++i) {
        if (zip_get_name(m_Archive, static_cast<zip_uint64_t>(i), 0) != nullptr) ++liveEntries;
    }
    if (zip_close(m_Archive) != 0) {
        // A failed zip_close leaves the handle open, so the text is read first and the handle then
        // discarded. The archive counts as closed afterwards, and another Close does nothing.
        const std::string text = zip_strerror(m_Archive);
        zip_discard(std::exchange(m_Archive, nullptr));
        throw System::IOException("cannot write zip archive " + m_Name + ": " + text);
    }
    m_Archive = nullptr;
    // libzip removes an archive that ends up empty; keep a valid empty one instead.
    if (liveEntries == 0) {
        auto result = KilnEngine::FileAtomic::WriteAllBytes(m_Name, kEmptyArchive);
        if (!result) throw System::IOException("cannot write zip archive " + m_Name + ": " + result.error);
    }
}

} // namespace Zipping
