/*
 * Opens bundle archives, keeps the list of loaded ones and decodes their assets on demand. Opening
 * has two halves: OpenFile or OpenBytes makes an OpenResult on any thread from a Snapshot of key
 * and limits, and Register turns it into an AssetBundle on the main thread or logs the error. The
 * synchronous loaders call both in a row; the async ones hand them to AssetAsyncQueue. A bundle's
 * entries hold raw blobs, from which Decode builds and caches objects, and decoders reach other
 * assets through Context.
 */
#include "kiln/engine/assets/AssetBundle.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/AssetAsyncQueue.h"
#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace KilnEngine {

namespace {

using Key = detail::BundleCrypto::Key;

// The list holds plain pointers and keeps no bundle alive, so Unload and the destructor must take
// a bundle out before it is freed.
struct Shared {
    std::mutex lock;
    std::optional<Key> key;
    BundleLimits limits;
    // Main thread only; load order.
    std::vector<AssetBundle*> loaded;
};

// Never destroyed: bundles may be freed during static destruction.
Shared& State() {
    static Shared* state = new Shared();
    return *state;
}

// Copied when a load starts, so the worker needs no lock, and a key or limit changed while it runs
// affects only later loads.
struct Snapshot {
    std::optional<Key> key;
    BundleLimits limits;
};

Snapshot TakeSnapshot() {
    Shared& state = State();
    std::lock_guard guard(state.lock);
    return {state.key, state.limits};
}

// What opening produced; filled on any thread.
struct OpenResult {
    std::optional<detail::BundleContents> contents;
    std::string error;
};

// Exceptions become text here, so that Register can do the logging on the main thread. Unset
// contents mark the failure.
OpenResult OpenBytes(std::span<const uint8_t> bytes, const Snapshot& snapshot) {
    OpenResult result;
    try {
        result.contents = detail::BundleArchive::Read(bytes, snapshot.key ? &*snapshot.key : nullptr, snapshot.limits);
    } catch (const System::Exception& e) {
        result.error = e.Message();
    } catch (const std::bad_alloc&) {
        result.error = "out of memory";
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

OpenResult OpenFile(const std::string& path, const Snapshot& snapshot) {
    OpenResult result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        result.error = "no such file";
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        result.error = "not a regular file";
        return result;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = "cannot read the file size (" + ec.message() + ")";
        return result;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly the limit passes: with a limit of 1000, 1000 bytes are read and 1001 refused.
    if (size > snapshot.limits.maxBundleBytes) {
        result.error = "the file has " + std::to_string(size) + " bytes, more than the limit of " +
                       std::to_string(snapshot.limits.maxBundleBytes);
        return result;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))) {
        result.error = "cannot read the file";
        return result;
    }
    return OpenBytes(bytes, snapshot);
}

// Main thread: turns an open result into a registered bundle, or logs why not.
Ref<AssetBundle> Register(OpenResult result, const std::string& source, std::string_view who) {
    if (!result.contents) {
        Debug::LogError(std::string(who) + "> '" + source + "': " + result.error);
        return {};
    }
    // The name is known only after unpacking, so the duplicate check comes this late. Two async
    // loads of one bundle both unpack it; the first to get here registers, and the second is
    // refused while that one stays loaded.
    if (Ref<AssetBundle> existing = AssetBundle::FindLoaded(result.contents->name)) {
        Debug::LogError(std::string(who) + "> '" + source + "': the bundle '" + result.contents->name +
                        "' is already loaded (from '" + existing->source() + "'); unload it first");
        return {};
    }
    Ref<AssetBundle> bundle = Object::Create<AssetBundle>(std::move(*result.contents), source);
    State().loaded.push_back(bundle.Get());
    return bundle;
}

void Unregister(const AssetBundle* bundle) { std::erase(State().loaded, bundle); }

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters pass through untouched. Index
// keys and lookups must both go through this to match.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

// ---- the decoders' view ----

class AssetBundle::Context final : public AssetLoadContext {
public:
    explicit Context(AssetBundle& owner) : m_Owner(owner) {}
    const std::string& bundleName() const override { return m_Owner.m_BundleName; }
    const std::string& sourceName() const override { return m_Owner.m_Source; }
    // A name found in the owner ends the search, even if that asset has another type: the decoder
    // then gets null, not a namesake from another bundle.
    Ref<Object> Resolve(std::string_view assetName, const AssetType& type) const override {
        if (m_Owner.Find(assetName)) return m_Owner.ResolveForDecoder(assetName, type);
        // Other loaded bundles, in load order (dependencies are loaded first).
        const std::vector<AssetBundle*> loaded = State().loaded;
        for (AssetBundle* other : loaded)
            if (other != &m_Owner && other->Contains(assetName)) return other->ResolveForDecoder(assetName, type);
        return {};
    }

private:
    AssetBundle& m_Owner;
};

// ---- loading bundles ----

Ref<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    KILN_ASSERT_MAIN_THREAD();
    return Register(OpenFile(path, TakeSnapshot()), path, "AssetBundle.LoadFromFile");
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes) {
    KILN_ASSERT_MAIN_THREAD();
    return Register(OpenBytes(bytes, TakeSnapshot()), std::string(MemorySource), "AssetBundle.LoadFromMemory");
}

namespace {
// Shared by both halves: the worker fills result, and the finish part takes it once the queue has
// seen the job ready.
struct OpenJob {
    std::string path;          // empty for bytes
    std::vector<uint8_t> bytes;
    Snapshot snapshot;
    OpenResult result;
};

std::shared_ptr<AssetBundleCreateRequest> StartOpen(std::shared_ptr<OpenJob> job, std::string source,
                                                    std::string who) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    std::weak_ptr<AssetBundleCreateRequest> weak = request;
    detail::AssetAsyncQueue::Start(
        request,
        [job] {
            if (job->path.empty()) {
                job->result = OpenBytes(job->bytes, job->snapshot);
            } else {
                job->result = OpenFile(job->path, job->snapshot);
            }
            job->bytes = {}; // the archive is unpacked; don't keep both
            job->bytes.shrink_to_fit();
        },
        [job, weak, source = std::move(source), who = std::move(who)] {
            Ref<AssetBundle> bundle = Register(std::move(job->result), source, who);
            // The lock succeeds because RunFinish holds the operation meanwhile. The result is set
            // before Complete, so whoever sees the request done finds the bundle, or null after a
            // failed open.
            if (auto request = weak.lock()) {
                request->SetResult(bundle);
                request->Complete();
            }
        });
    return request;
}
} // namespace

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto job = std::make_shared<OpenJob>();
    job->path = path;
    job->snapshot = TakeSnapshot();
    if (path.empty()) {
        // An empty path would read as "bytes"; fail the same way a missing file does.
        job->result.error = "no such file";
        auto request = std::make_shared<AssetBundleCreateRequest>();
        detail::AssetAsyncQueue::Start(request, {}, [job, weak = std::weak_ptr(request)] {
            Register(std::move(job->result), "", "AssetBundle.LoadFromFileAsync");
            if (auto r = weak.lock()) r->Complete();
        });
        return request;
    }
    return StartOpen(std::move(job), path, "AssetBundle.LoadFromFileAsync");
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes) {
    auto job = std::make_shared<OpenJob>();
    job->bytes = std::move(bytes);
    job->snapshot = TakeSnapshot();
    return StartOpen(std::move(job), std::string(MemorySource), "AssetBundle.LoadFromMemoryAsync");
}

// ---- statics ----

void AssetBundle::SetAssetBundleDecryptKey(std::string_view key) {
    Shared& state = State();
    std::optional<Key> derived;
    // Derived before the lock is taken, so other threads don't wait for it. An empty key leaves
    // this unset, which clears the stored key below.
    if (!key.empty()) derived = detail::BundleCrypto::DeriveKey(key);
    std::lock_guard guard(state.lock);
    // Assigning to an optional does not promise to clear its old bytes, so the stored key is wiped
    // first and the local copy afterwards.
    if (state.key) OPENSSL_cleanse(state.key->data(), state.key->size());
    state.key = derived;
    if (derived) OPENSSL_cleanse(derived->data(), derived->size());
}

bool AssetBundle::HasDecryptKey() {
    Shared& state = State();
    std::lock_guard guard(state.lock);
    return state.key.has_value();
}

std::vector<Ref<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<Ref<AssetBundle>> out;
    for (AssetBundle* bundle : State().loaded) out.emplace_back(bundle);
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Walks a separate list of Refs, because each Unload erases from the registry. The null check
    // skips a bundle that an earlier unload destroyed.
    for (const Ref<AssetBundle>& bundle : GetAllLoadedAssetBundles())
        if (bundle) bundle->Unload(unloadAllObjects);
}

Ref<AssetBundle> AssetBundle::FindLoaded(std::string_view bundleName) {
    for (AssetBundle* bundle : State().loaded)
        if (bundle->m_BundleName == bundleName) return Ref<AssetBundle>(bundle);
    return {};
}

void AssetBundle::SetLimits(const BundleLimits& limits) {
    Shared& state = State();
    std::lock_guard guard(state.lock);
    state.limits = limits;
}

BundleLimits AssetBundle::Limits() {
    Shared& state = State();
    std::lock_guard guard(state.lock);
    return state.limits;
}

void AssetBundle::ResetForTests() {
    // Pending loads go first, so that none of them registers a bundle after the list has been
    // emptied.
    detail::AssetAsyncQueue::ResetForTests();
    UnloadAllAssetBundles(true);
    State().loaded.clear();
    SetAssetBundleDecryptKey("");
    SetLimits(BundleLimits{});
}

// ---- a bundle ----

AssetBundle::AssetBundle(detail::BundleContents contents, std::string source)
    : Object(contents.name), m_BundleName(contents.name), m_Source(std::move(source)), m_Encrypted(contents.encrypted) {
    m_Entries.reserve(contents.assets.size());
    for (AssetBlob& blob : contents.assets) {
        const size_t at = m_Entries.size();
        // Both maps are filled before the blob is moved, which would take its name away. With
        // "Icon" at 0 and "icon" at 1, looking up "icon" hits the exact map and gives 1, while
        // "ICON" falls back to the folded map and gives 0.
        m_ByName.emplace(blob.name, at);
        m_ByLowerName.emplace(LowerAscii(blob.name), at); // first of equal lower-case names wins
        m_Entries.push_back(Entry{std::move(blob), {}, false});
    }
}

AssetBundle::~AssetBundle() { Unregister(this); }

// The pointer stays valid until Unload clears m_Entries; nothing else changes the vector after
// construction.
const AssetBundle::Entry* AssetBundle::Find(std::string_view assetName) const {
    auto exact = m_ByName.find(std::string(assetName));
    if (exact != m_ByName.end()) return &m_Entries[exact->second];
    auto folded = m_ByLowerName.find(LowerAscii(assetName));
    return folded == m_ByLowerName.end() ? nullptr : &m_Entries[folded->second];
}

AssetBundle::Entry* AssetBundle::Find(std::string_view assetName) {
    return const_cast<Entry*>(static_cast<const AssetBundle*>(this)->Find(assetName));
}

bool AssetBundle::Contains(std::string_view assetName) const { return Find(assetName) != nullptr; }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries) names.push_back(entry.blob.name);
    return names;
}

std::string AssetBundle::GetAssetTypeName(std::string_view assetName) const {
    const Entry* entry = Find(assetName);
    return entry ? entry->blob.type : std::string();
}

void AssetBundle::LogError(const std::string& message) const {
    Debug::LogError("AssetBundle '" + m_BundleName + "' ('" + m_Source + "'): " + message);
}

// Returns the cached object while it lives; once it has been destroyed the Ref tests false and the
// blob is decoded again. A failure is not cached, so the next load tries again.
Ref<Object> AssetBundle::Decode(Entry& entry) {
    if (entry.loaded) return entry.loaded;
    // Thrown outside the try below, so it reaches the decoder that asked. If A refers to B and B
    // back to A, the second Decode of A throws into B's decoder; unless that handles it, Decode of
    // B logs it and gives A's decoder null for B.
    if (entry.decoding) throw System::FormatException("asset '" + entry.blob.name + "' refers back to itself");
    entry.decoding = true;
    Context context(*this);
    try {
        entry.loaded = AssetTypeRegistry::Decode(entry.blob, context);
    } catch (...) {
        entry.decoding = false;
        LogError("cannot load asset '" + entry.blob.name + "' of type '" + entry.blob.type +
                 "': " + System::DescribeException(std::current_exception()));
        return {};
    }
    entry.decoding = false;
    return entry.loaded;
}

// Silent about an absent name or a wrong type, but decoding errors are still logged and a
// reference cycle throws to the calling decoder.
Ref<Object> AssetBundle::ResolveForDecoder(std::string_view assetName, const AssetType& type) {
    Entry* entry = Find(assetName);
    if (!entry) return {};
    Ref<Object> object = Decode(*entry);
    return type.IsInstance(object.TryGet()) ? object : Ref<Object>{};
}

Ref<Object> AssetBundle::LoadAsset(std::string_view assetName, const AssetType& type) {
    KILN_ASSERT_MAIN_THREAD();
    Entry* entry = Find(assetName);
    if (!entry) {
        LogError("no asset named '" + std::string(assetName) + "'");
        return {};
    }
    Ref<Object> object;
    try {
        object = Decode(*entry);
    } catch (const System::Exception& e) { // a reference cycle reached from here
        LogError(e.Message());
        return {};
    }
    if (!object) return {};
    // The object stays cached despite the mismatch, so a later load with the right type gets it
    // without decoding again.
    if (!type.IsInstance(object.TryGet())) {
        LogError("asset '" + entry->blob.name + "' is a " + entry->blob.type + ", not a " + type.name());
        return {};
    }
    return object;
}

std::vector<Ref<Object>> AssetBundle::LoadAllAssets(const AssetType& type) {
    KILN_ASSERT_MAIN_THREAD();
    std::vector<Ref<Object>> out;
    // Each entry is decoded and cached whatever its type; the filter below only decides what is
    // returned, and drops the others without a log.
    for (Entry& entry : m_Entries) {
        Ref<Object> object;
        try {
            object = Decode(entry);
        } catch (const System::Exception& e) {
            LogError(e.Message());
        }
        if (type.IsInstance(object.TryGet())) out.push_back(object);
    }
    return out;
}

namespace {
// There is no background part: decoding runs on the main thread, in the finish part. The bundle is
// held by Ref, so if it was unloaded in the meantime TryGet gives null and the request completes
// with an empty list.
std::shared_ptr<AssetBundleRequest> StartAssetLoad(const Ref<AssetBundle>& bundle,
                                                   std::function<std::vector<Ref<Object>>(AssetBundle&)> load) {
    auto request = std::make_shared<AssetBundleRequest>();
    detail::AssetAsyncQueue::Start(request, {},
                                   [bundle, load = std::move(load), weak = std::weak_ptr(request)] {
                                       std::vector<Ref<Object>> assets;
                                       if (AssetBundle* b = bundle.TryGet()) assets = load(*b);
                                       if (auto r = weak.lock()) {
                                           r->SetResult(std::move(assets));
                                           r->Complete();
                                       }
                                   });
    return request;
}
} // namespace

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view assetName, const AssetType& type) {
    // The name is copied because the caller's view may be gone when this runs. A failed load gives
    // an empty list, not one holding null.
    return StartAssetLoad(Ref<AssetBundle>(this), [name = std::string(assetName), type](AssetBundle& b) {
        std::vector<Ref<Object>> assets;
        if (Ref<Object> asset = b.LoadAsset(name, type)) assets.push_back(asset);
        return assets;
    });
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const AssetType& type) {
    return StartAssetLoad(Ref<AssetBundle>(this), [type](AssetBundle& b) { return b.LoadAllAssets(type); });
}

// Leaves the registry first, so lookups no longer find this bundle while its assets go. The
// objects are gathered and the entries emptied before anything is destroyed, so code run by a
// destruction sees no half-cleared bundle.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    KILN_ASSERT_MAIN_THREAD();
    Unregister(this);
    std::vector<Ref<Object>> loaded;
    for (Entry& entry : m_Entries) {
        if (entry.loaded) loaded.push_back(entry.loaded);
        entry.loaded = nullptr;
    }
    m_Entries.clear();
    m_ByName.clear();
    m_ByLowerName.clear();
    if (unloadAllLoadedObjects)
        for (const Ref<Object>& object : loaded)
            if (object) Object::DestroyImmediate(object);
    Object::DestroyImmediate(Ref<Object>(this)); // last: frees this object
}

} // namespace KilnEngine
