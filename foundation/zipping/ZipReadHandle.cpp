/*
 * Opens a zip archive read-only and copies single entries out to files. Opening is serialised by
 * one process-wide lock, and the resulting handle belongs to one ZipReadHandle, which can be moved
 * but not copied. ExtractEntry joins two guards, EntryData for the libzip stream and TempFile for
 * the output, so an exception at any step closes the stream and removes the partial file.
 * Failures, including those of the target file, are thrown rather than returned.
 */
#include "foundation/zipping/ZipReadHandle.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/FileAtomic.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zipping {

namespace {

constexpr mode_t kExtractedFileMode = 0644;
constexpr const char* kTempPattern = ".XXXXXX";

// A function-local static is created on first use, even when several threads arrive together, and
// the same mutex then serves both ways of opening.
std::mutex& OpenLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

int OpenFlags(bool checkConsistency) { return ZIP_RDONLY | (checkConsistency ? ZIP_CHECKCONS : 0); }

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

[[noreturn]] void ThrowOpenError(const std::string& name, int code, const std::string& text) {
    if (code == ZIP_ER_NOENT) throw System::FileNotFoundException("zip archive not found: " + name);
    throw System::IOException("cannot open zip archive " + name + ": " + text);
}

[[noreturn]] void ThrowWriteError(const std::string& what, const std::string& path, int err) {
    throw System::IOException(what + " " + path + ": " + std::strerror(err));
}

// The temp file of one entry until it is renamed over the target.
class TempFile {
public:
    explicit TempFile(const std::string& target) : m_Path(target + kTempPattern) {
        m_Fd = ::mkstemp(m_Path.data());
        // Throwing from the constructor means the destructor won't run, which is right because no
        // temp file was created.
        if (m_Fd < 0) ThrowWriteError("create", m_Path, errno);
        ::fchmod(m_Fd, kExtractedFileMode);
    }
    ~TempFile() {
        if (m_Fd >= 0) ::close(m_Fd);
        if (!m_Committed) ::unlink(m_Path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const uint8_t* data, size_t size) {
        int err = 0;
        if (!KilnEngine::FileAtomic::WriteFully(m_Fd, data, size, err)) ThrowWriteError("write", m_Path, err);
    }

    void CommitAs(const std::string& target) {
        // m_Fd is emptied before close is tried, so if that throws, the destructor only unlinks
        // the file and doesn't close the descriptor again.
        const int fd = std::exchange(m_Fd, -1);
        if (::close(fd) != 0) ThrowWriteError("close", m_Path, errno);
        if (::rename(m_Path.c_str(), target.c_str()) != 0) ThrowWriteError("replace", target, errno);
        // Set only once the rename has succeeded; before that the destructor still deletes the
        // temp file.
        m_Committed = true;
    }

private:
    std::string m_Path;
    int m_Fd = -1;
    bool m_Committed = false;
};

// Holds one open entry stream. The constructor doesn't report a failed open, so File must be
// checked for null before reading. Close empties the pointer, which leaves the destructor nothing
// to do.
class EntryData {
public:
    EntryData(zip* archive, int64_t index) : m_File(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)) {}
    ~EntryData() {
        if (m_File != nullptr) zip_fclose(m_File);
    }
    EntryData(const EntryData&) = delete;
    EntryData& operator=(const EntryData&) = delete;

    zip_file_t* File() const { return m_File; }
    // zip_fclose's result (0 or a libzip error code).
    int Close() { return zip_fclose(std::exchange(m_File, nullptr)); }

private:
    zip_file_t* m_File;
};

} // namespace

ZipReadHandle::ZipReadHandle(zip* archive, std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes)
    : m_Archive(archive), m_Name(std::move(name)), m_Bytes(std::move(bytes)) {}

ZipReadHandle::ZipReadHandle(ZipReadHandle&& other) noexcept
    : m_Archive(std::exchange(other.m_Archive, nullptr)),
      m_Name(std::move(other.m_Name)),
      m_Bytes(std::move(other.m_Bytes)) {}

ZipReadHandle& ZipReadHandle::operator=(ZipReadHandle&& other) noexcept {
    if (this != &other) {
        // Discarded before m_Bytes is replaced, since the old handle may still read from the old
        // bytes.
        if (m_Archive != nullptr) zip_discard(m_Archive);
        m_Archive = std::exchange(other.m_Archive, nullptr);
        m_Name = std::move(other.m_Name);
        m_Bytes = std::move(other.m_Bytes);
    }
    return *this;
}

ZipReadHandle::~ZipReadHandle() {
    // Runs before the members are destroyed, so borrowed bytes are still there when libzip lets go
    // of them.
    if (m_Archive != nullptr) zip_discard(m_Archive);
}

ZipReadHandle ZipReadHandle::OpenFile(const std::string& path, bool checkConsistency) {
    int code = 0;
    zip* archive = nullptr;
    {
        // The lock covers just the open call; the error text is built after it is released.
        std::lock_guard<std::mutex> guard(OpenLock());
        archive = zip_open(path.c_str(), OpenFlags(checkConsistency), &code);
    }
    if (archive == nullptr) ThrowOpenError(path, code, ErrorText(code));
    return ZipReadHandle(archive, path, nullptr);
}

ZipReadHandle ZipReadHandle::OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name,
                                       bool checkConsistency) {
    // Checked first because the bytes are dereferenced just below. An empty vector passes this
    // check and is left for libzip to judge.
    if (!bytes) throw System::ArgumentNullException("ZipReadHandle.OpenBytes: no bytes for " + name);
    zip_error_t error;
    zip_error_init(&error);
    // freep 0: the handle only borrows the bytes, which m_Bytes keeps alive.
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    if (source == nullptr) {
        const std::string text = ErrorText(&error);
        zip_error_fini(&error);
        throw System::IOException("cannot open zip archive " + name + ": " + text);
    }
    zip* archive = nullptr;
    {
        std::lock_guard<std::mutex> guard(OpenLock());
        archive = zip_open_from_source(source, OpenFlags(checkConsistency), &error);
    }
    if (archive == nullptr) {
        const std::string text = ErrorText(&error);
        zip_error_fini(&error);
        // The failed open did not take the source over, so it is freed here; after a successful
        // one the archive owns it.
        zip_source_free(source);
        throw System::IOException("cannot open zip archive " + name + ": " + text);
    }
    zip_error_fini(&error);
    return ZipReadHandle(archive, std::move(name), std::move(bytes));
}

// Turns use of a moved-from handle into an exception instead of passing null to libzip.
zip* ZipReadHandle::Handle() const {
    if (m_Archive == nullptr) throw System::ObjectDisposedException("zip archive " + m_Name + " is closed");
    return m_Archive;
}

int64_t ZipReadHandle::EntryCount() const { return zip_get_num_entries(Handle(), 0); }

std::string ZipReadHandle::EntryName(int64_t index) const {
    zip* archive = Handle();
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    if (name == nullptr) {
        throw System::IOException("zip archive " + m_Name + ": entry " + std::to_string(index) + ": " +
                                  zip_strerror(archive));
    }
    return name;
}

int64_t ZipReadHandle::ExtractEntry(int64_t index, const std::string& targetPath, std::span<uint8_t> buffer,
                                    const ChunkHook& onChunk) const {
    // With an empty buffer zip_fread would return 0 at once, and the loop would commit an empty
    // file as if the entry had ended. The buffer is the caller's and can be reused for the next
    // entry.
    if (buffer.empty()) throw System::ArgumentException("ZipReadHandle.ExtractEntry: empty copy buffer");
    zip* archive = Handle();
    EntryData entry(archive, index);
    if (entry.File() == nullptr) {
        throw System::IOException("zip archive " + m_Name + ": open entry '" + EntryName(index) +
                                  "': " + zip_strerror(archive));
    }
    // Made after the entry has opened, so a bad index creates no file.
    TempFile temp(targetPath);
    int64_t written = 0;
    for (;;) {
        // Returns the bytes read, 0 at the end or a negative value on error. With a 65536-byte
        // buffer, an entry of 150000 bytes can arrive as 65536, 65536 and 18928, which add up to
        // the returned total.
        const zip_int64_t n = zip_fread(entry.File(), buffer.data(), buffer.size());
        if (n < 0) {
            throw System::IOException("zip archive " + m_Name + ": read entry '" + EntryName(index) +
                                      "': " + zip_file_strerror(entry.File()));
        }
        if (n == 0) break;
        temp.Write(buffer.data(), static_cast<size_t>(n));
        written += n;
        // The hook runs on the calling thread after the chunk is written. If it throws, the
        // extraction ends there, the temp file is removed and an existing target stays as it was.
        if (onChunk) onChunk(n);
    }
    // The checksum of an entry is only known once it has been read whole.
    if (const int code = entry.Close(); code != 0) {
        throw System::IOException("zip archive " + m_Name + ": read entry '" + EntryName(index) +
                                  "': " + ErrorText(code));
    }
    // Reached only when every read, every write and the entry's close succeeded.
    temp.CommitAs(targetPath);
    return written;
}

} // namespace Zipping
