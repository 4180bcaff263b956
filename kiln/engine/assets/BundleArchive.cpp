/*
 * Packs asset blobs into one zip archive in memory and unpacks such an archive again under size
 * limits. Write validates everything first, then adds a JSON index, a sealed check text when there
 * is a key, and one entry per asset. Read goes by the index: it checks the names, types and sizes
 * listed there before it unpacks any asset, then fetches the entries by name in index order. Both
 * use CheckName, so the two sides accept the same names. Bad arguments to Write are
 * ArgumentExceptions, while bad bundle data in Read is a FormatException.
 */
#include "kiln/engine/assets/BundleArchive.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

namespace KilnEngine::detail {

namespace {

using Json = nlohmann::ordered_json;
using System::FormatException;

// Fixed entry time (1 Jan 2000) so building the same content gives the same archive.
constexpr time_t kEntryTime = 946684800;

// Copies the message before zip_error_fini, which may free the text. The error is finished
// afterwards, so callers use this only on their way out with a throw.
std::string ZipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// Discards rather than closes, so an exception halfway through Write drops the pending changes.
// Write releases the pointer before its real zip_close.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// The result of zip_fclose is lost here, which is fine on paths that already throw; ReadEntry
// closes by hand where the result counts.
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFreer>;

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// ---- writing ----

void AddEntry(zip_t* archive, const std::string& name, const std::vector<uint8_t>& data, bool compress) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source) throw System::InvalidOperationException("bundle write: " + std::string(zip_strerror(archive)));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds. After a failure it is still
        // ours to free; after a success it must not be freed here, even if a later call fails.
        zip_source_free(source);
        throw System::InvalidOperationException("bundle write: entry " + Quoted(name) + ": " + zip_strerror(archive));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(archive, at, kEntryTime, 0) != 0)
        throw System::InvalidOperationException("bundle write: entry " + Quoted(name) + ": " + zip_strerror(archive));
}

// Copies out the finished archive, so the caller must have closed the zip and kept its own
// reference to the source. The size comes from seeking to the end, and anything but a full read in
// one call is an error.
std::vector<uint8_t> DrainSource(zip_source_t* source) {
    if (zip_source_open(source) < 0) throw System::InvalidOperationException("bundle write: cannot read the archive back");
    // Declared after the open succeeded, so the source is closed on the throwing paths too.
    struct Closer {
        zip_source_t* s;
        ~Closer() { zip_source_close(s); }
    } closer{source};
    if (zip_source_seek(source, 0, SEEK_END) < 0) throw System::InvalidOperationException("bundle write: seek failed");
    const zip_int64_t size = zip_source_tell(source);
    if (size < 0 || zip_source_seek(source, 0, SEEK_SET) < 0)
        throw System::InvalidOperationException("bundle write: seek failed");
    std::vector<uint8_t> out(static_cast<size_t>(size));
    if (size > 0 && zip_source_read(source, out.data(), static_cast<zip_uint64_t>(size)) != size)
        throw System::InvalidOperationException("bundle write: short read of the archive");
    return out;
}

// ---- reading ----

// `expected`: the size the index gives (checked before any memory is taken).
std::vector<uint8_t> ReadEntry(zip_t* archive, std::string_view name, uint64_t limit, const char* what,
                               std::optional<uint64_t> expected = std::nullopt) {
    // libzip needs a null-terminated name, which a string_view does not promise.
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(archive, key.c_str(), 0);
    if (index < 0) throw FormatException(std::string(what) + " " + Quoted(name) + " is missing");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw FormatException(std::string(what) + " " + Quoted(name) + ": unreadable entry header");
    // This check has to stay ahead of the allocation below, because the declared size decides how
    // much memory is taken.
    if (stat.size > limit)
        throw FormatException(std::string(what) + " " + Quoted(name) + " declares " + std::to_string(stat.size) +
                              " bytes, more than the limit of " + std::to_string(limit));
    if (expected && stat.size != *expected)
        throw FormatException(std::string(what) + " " + Quoted(name) + " holds " + std::to_string(stat.size) +
                              " bytes, the index says " + std::to_string(*expected));
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0))
        throw FormatException(std::string(what) + " " + Quoted(name) + ": unsupported compression method " +
                              std::to_string(stat.comp_method));
    FilePtr file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) throw FormatException(std::string(what) + " " + Quoted(name) + ": " + zip_strerror(archive));
    std::vector<uint8_t> data(static_cast<size_t>(stat.size));
    size_t done = 0;
    // zip_fread may give fewer bytes than asked for, so it is repeated until the declared size is
    // filled. An empty entry skips the loop and still gets the end check below.
    while (done < data.size()) {
        const zip_int64_t got = zip_fread(file.get(), data.data() + done, data.size() - done);
        if (got < 0)
            throw FormatException(std::string(what) + " " + Quoted(name) + " is damaged: " +
                                  zip_file_strerror(file.get()));
        if (got == 0) throw FormatException(std::string(what) + " " + Quoted(name) + " is shorter than declared");
        done += static_cast<size_t>(got);
    }
    // Reading to the end makes libzip check the CRC; data beyond the declared
    // size is a fault too.
    uint8_t extra = 0;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (more != 0)
        throw FormatException(std::string(what) + " " + Quoted(name) + (more < 0 ? " is damaged: " : " is longer than declared") +
                              (more < 0 ? zip_file_strerror(file.get()) : ""));
    // Released first so that FileCloser does not close the same handle a second time.
    zip_file_t* raw = file.release();
    if (zip_fclose(raw) != 0) throw FormatException(std::string(what) + " " + Quoted(name) + " is damaged (checksum)");
    return data;
}

// Returns a reference into object, which must outlive it. A missing key becomes a FormatException
// that names the place.
const Json& Member(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) throw FormatException("index: " + where + " has no '" + key + "'");
    return *it;
}

} // namespace

// Returns the reason a name is refused, or nullopt for a good one. The empty check comes first
// because front() and back() below need at least one character.
std::optional<std::string> BundleArchive::CheckName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > MaxNameLength) return "the name is longer than " + std::to_string(MaxNameLength) + " bytes";
    for (char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "the name holds a control character";
        if (c == '\\') return "the name holds a backslash";
    }
    if (name.front() == '/') return "the name is absolute";
    if (name.starts_with(ReservedPrefix)) return "names starting with '" + std::string(ReservedPrefix) + "' are reserved";
    size_t start = 0;
    // For "a/b" the segments are "a" (0 to 1) and "b" (2 to 3), then start is 4 and the loop ends.
    // "a//b" fails on the empty segment at 2. For "a/" the last segment is empty but ends at the
    // name's size, so it passes here and is refused after the loop.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty() && end < name.size()) return "the name has an empty path segment";
        if (segment == "." || segment == "..") return "the name has a '.' or '..' segment";
        start = end + 1;
    }
    if (name.back() == '/') return "the name ends with '/'";
    return std::nullopt;
}

std::vector<uint8_t> BundleArchive::Write(const BundleContents& contents, const BundleCrypto::Key* key, bool compress) {
    if (auto why = CheckName(contents.name)) throw System::ArgumentException("bundle name " + Quoted(contents.name) + ": " + *why);
    // The flag and the key must agree: a key for a plain bundle is refused just like an encrypted
    // bundle without one.
    if (contents.encrypted != (key != nullptr))
        throw System::ArgumentException("bundle " + Quoted(contents.name) + ": encryption flag and key disagree");

    Json assets = Json::array();
    // Holds views into the blobs' names, which stay valid because contents is not changed here.
    std::set<std::string_view> seen;
    for (const AssetBlob& blob : contents.assets) {
        if (auto why = CheckName(blob.name))
            throw System::ArgumentException("bundle " + Quoted(contents.name) + ": asset " + Quoted(blob.name) + ": " + *why);
        if (!seen.insert(blob.name).second)
            throw System::ArgumentException("bundle " + Quoted(contents.name) + ": asset " + Quoted(blob.name) + " is added twice");
        if (blob.type.empty())
            throw System::ArgumentException("bundle " + Quoted(contents.name) + ": asset " + Quoted(blob.name) + " has no type");
        if (!blob.meta.is_null() && !blob.meta.is_object())
            throw System::ArgumentException("bundle " + Quoted(contents.name) + ": asset " + Quoted(blob.name) +
                                            ": metadata must be an object");
        // The size is that of the plain bytes, also for an encrypted bundle; Read adds the sealing
        // overhead itself.
        Json entry = {{"name", blob.name}, {"type", blob.type}, {"size", blob.bytes.size()}};
        if (blob.meta.is_object()) entry["meta"] = blob.meta;
        assets.push_back(std::move(entry));
    }
    const Json index = {{"format", FormatVersion},
                        {"bundle", contents.name},
                        {"encrypted", contents.encrypted},
                        {"assets", std::move(assets)}};
    const std::string indexText = System::Json::SerializeValue(index, true);

    // Every buffer handed to libzip must live until the archive is closed.
    std::vector<std::vector<uint8_t>> buffers;
    // Three assets with a key fill all 5 places: index, key check and three sealed entries.
    // Without a key only the index is kept here, and the entries use the blobs' own bytes.
    buffers.reserve(contents.assets.size() + 2);
    buffers.emplace_back(indexText.begin(), indexText.end());

    zip_error_t error;
    zip_error_init(&error);
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) throw System::InvalidOperationException("bundle write: " + ZipErrorText(&error));
    // A second reference to the source. A successful open hands one to the archive, which drops it
    // on closing; the one in target keeps the written bytes alive for DrainSource.
    zip_source_keep(target.get());
    ArchivePtr archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(target.get()); // drop the reference the failed open did not take
        throw System::InvalidOperationException("bundle write: " + ZipErrorText(&error));
    }
    zip_error_fini(&error);

    AddEntry(archive.get(), std::string(IndexEntry), buffers.back(), compress);
    // The sealed known text lets Read tell a wrong key from a damaged asset.
    if (key) {
        const std::string_view check = KeyCheckText;
        buffers.push_back(BundleCrypto::Seal(*key, {reinterpret_cast<const uint8_t*>(check.data()), check.size()},
                                             contents.name, KeyCheckEntry));
        AddEntry(archive.get(), std::string(KeyCheckEntry), buffers.back(), false);
    }
    for (const AssetBlob& blob : contents.assets) {
        if (key) {
            // Read passes the same bundle and entry names to Open, so the two calls must change
            // together.
            buffers.push_back(BundleCrypto::Seal(*key, blob.bytes, contents.name, blob.name));
            AddEntry(archive.get(), blob.name, buffers.back(), false); // ciphertext does not compress
        } else {
            AddEntry(archive.get(), blob.name, blob.bytes, compress);
        }
    }
    // zip_close frees the archive only when it succeeds, so the pointer leaves its owner first.
    // After a failure the archive still exists: its message is copied, then it is discarded.
    zip_t* closing = archive.release();
    if (zip_close(closing) != 0) {
        const std::string why = zip_strerror(closing);
        zip_discard(closing);
        throw System::InvalidOperationException("bundle write: " + why);
    }
    // The archive is written to the source by zip_close, so this must come after it.
    return DrainSource(target.get());
}

BundleContents BundleArchive::Read(std::span<const uint8_t> bytes, const BundleCrypto::Key* key,
                                   const BundleLimits& limits) {
    if (bytes.empty()) throw FormatException("the bundle is empty");
    if (bytes.size() > limits.maxBundleBytes)
        throw FormatException("the bundle has " + std::to_string(bytes.size()) + " bytes, more than the limit of " +
                              std::to_string(limits.maxBundleBytes));

    zip_error_t error;
    zip_error_init(&error);
    // The 0 means libzip reads straight from the caller's bytes without owning them; they must
    // stay valid until Read returns. A successful open takes over the source, so it is freed by
    // hand only when the open fails.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) throw System::InvalidOperationException("bundle read: " + ZipErrorText(&error));
    ArchivePtr archive;
    {
        // Reading the directory converts entry times with mktime(), whose
        // time-zone state glibc guards with a lock ThreadSanitizer cannot see.
        // One directory read at a time is cheap; entries still unpack in parallel.
        static std::mutex s_DirectoryLock;
        std::lock_guard guard(s_DirectoryLock);
        archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    }
    if (!archive) {
        zip_source_free(source);
        throw FormatException("truncated or not a zip archive (" + ZipErrorText(&error) + ")");
    }
    zip_error_fini(&error);

    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    // The 2 extra entries are the index and the key check: a limit of 100 assets allows 102
    // entries. A negative count is refused before the cast could turn it into a huge one.
    if (entries < 0 || static_cast<uint64_t>(entries) > uint64_t{limits.maxAssets} + 2)
        throw FormatException("the archive has " + std::to_string(entries) + " entries, more than the limit of " +
                              std::to_string(limits.maxAssets));

    const std::vector<uint8_t> indexBytes = ReadEntry(archive.get(), IndexEntry, limits.maxIndexBytes, "index");
    const std::string_view indexText(reinterpret_cast<const char*>(indexBytes.data()), indexBytes.size());
    std::string parseError;
    const std::optional<Json> parsed = System::Json::TryParseValue(indexText, &parseError);
    if (!parsed || !parsed->is_object()) throw FormatException("index is not a JSON object " + parseError);
    const Json& index = *parsed;
    const Json& format = Member(index, "format", "the index");
    // The type is tested before get, which would otherwise throw the JSON library's own exception
    // for a string or an object.
    if (!format.is_number_integer() || format.get<int64_t>() != FormatVersion)
        throw FormatException("unsupported bundle format (expected " + std::to_string(FormatVersion) + ")");

    BundleContents contents;
    const Json& name = Member(index, "bundle", "the index");
    if (!name.is_string()) throw FormatException("index: the bundle name is not a string");
    contents.name = name.get<std::string>();
    if (auto why = CheckName(contents.name)) throw FormatException("index: bundle name " + Quoted(contents.name) + ": " + *why);
    const Json& encrypted = Member(index, "encrypted", "the index");
    if (!encrypted.is_boolean()) throw FormatException("index: 'encrypted' is not a boolean");
    contents.encrypted = encrypted.get<bool>();
    const Json& assets = Member(index, "assets", "the index");
    if (!assets.is_array()) throw FormatException("index: 'assets' is not an array");
    // Checked before the reserve below, which takes memory according to this count.
    if (assets.size() > limits.maxAssets)
        throw FormatException("index lists " + std::to_string(assets.size()) + " assets, more than the limit of " +
                              std::to_string(limits.maxAssets));

    // Settles the key before any asset is read, so a later failure to open an entry can be
    // reported as damage. For a plain bundle the key is not used.
    if (contents.encrypted) {
        if (!key) throw FormatException("the bundle is encrypted and no decryption key is set");
        const std::vector<uint8_t> sealed =
            ReadEntry(archive.get(), KeyCheckEntry, KeyCheckText.size() + BundleCrypto::Overhead, "key check");
        const auto check = BundleCrypto::Open(*key, sealed, contents.name, KeyCheckEntry);
        // A seal that does not open and one that opens to another text are both reported as a
        // wrong key.
        if (!check || std::string_view(reinterpret_cast<const char*>(check->data()), check->size()) != KeyCheckText)
            throw FormatException("wrong decryption key");
    }

    // Sizes first, so nothing is read when the index asks for too much.
    uint64_t total = 0;
    // Owns its names, unlike the set in Write, because each blob is moved into contents.assets
    // while the set is still in use.
    std::set<std::string, std::less<>> seen;
    contents.assets.reserve(assets.size());
    for (const Json& item : assets) {
        if (!item.is_object()) throw FormatException("index: an asset entry is not an object");
        const Json& assetName = Member(item, "name", "an asset entry");
        if (!assetName.is_string()) throw FormatException("index: an asset name is not a string");
        AssetBlob blob;
        blob.name = assetName.get<std::string>();
        const std::string where = "asset " + Quoted(blob.name);
        if (auto why = CheckName(blob.name)) throw FormatException("index: " + where + ": " + *why);
        if (!seen.insert(blob.name).second) throw FormatException("index: " + where + " is listed twice");
        const Json& type = Member(item, "type", where);
        if (!type.is_string() || type.get_ref<const std::string&>().empty())
            throw FormatException("index: " + where + " has no type name");
        blob.type = type.get<std::string>();
        const Json& size = Member(item, "size", where);
        // Refuses values such as -1 and 1.5, so the conversion below keeps the number as written.
        if (!size.is_number_unsigned()) throw FormatException("index: " + where + " has no valid size");
        const uint64_t declared = size.get<uint64_t>();
        if (declared > limits.maxAssetBytes)
            throw FormatException("entry " + Quoted(blob.name) + " declares " + std::to_string(declared) +
                                  " bytes, more than the limit of " + std::to_string(limits.maxAssetBytes));
        // With a total limit of 100, sizes 60 and 50 reach 110 and are refused at the second
        // asset. Each size is already held to maxAssetBytes, and the total is checked after each
        // addition, so it cannot creep up unnoticed.
        total += declared;
        if (total > limits.maxTotalAssetBytes)
            throw FormatException("the assets declare more than the limit of " + std::to_string(limits.maxTotalAssetBytes) +
                                  " bytes in all");
        // Metadata is optional; without it blob.meta keeps its initial value.
        if (auto meta = item.find("meta"); meta != item.end()) {
            if (!meta->is_object()) throw FormatException("index: " + where + ": metadata is not an object");
            blob.meta = *meta;
        }
        contents.assets.push_back(std::move(blob));
    }

    // The loop above added one blob per index item or threw, so position i means the same asset in
    // both lists.
    for (size_t i = 0; i < contents.assets.size(); ++i) {
        AssetBlob& blob = contents.assets[i];
        const uint64_t declared = assets[i]["size"].get<uint64_t>();
        // A sealed entry is longer than its asset by Overhead, and ReadEntry demands exactly this
        // size. Its limit is raised by the same amount, so an asset of exactly maxAssetBytes still
        // loads when encrypted.
        const uint64_t stored = contents.encrypted ? declared + BundleCrypto::Overhead : declared;
        std::vector<uint8_t> data = ReadEntry(archive.get(), blob.name, limits.maxAssetBytes + BundleCrypto::Overhead,
                                              "entry", stored);
        if (contents.encrypted) {
            // key cannot be null here: an encrypted bundle without one was refused before the
            // index items were read.
            auto plain = BundleCrypto::Open(*key, data, contents.name, blob.name);
            if (!plain) throw FormatException("entry " + Quoted(blob.name) + " fails its authentication (damaged)");
            blob.bytes = std::move(*plain);
        } else {
            blob.bytes = std::move(data);
        }
    }
    // Reached only when every listed asset was read in full, so a caller never gets part of a
    // bundle. Archive entries the index does not list are not unpacked.
    return contents;
}

} // namespace KilnEngine::detail
