/*
 * Seals preference values under a key loaded once per run and opens them again on reading. Each
 * public call except KeyFilePath and ResetForTests first goes through Loaded, which reads or
 * creates the key file and remembers the result in one shared state. With a key, values travel
 * between the caller and PlayerPrefs in sealed form; without one, they live in the state's memory
 * map.
 */
#include "sdk/inprocess/tools/SealedPreferences.h"

#include "kiln/base/AesGcm.h"
#include "kiln/base/Base64.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/PlayerPrefs.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

namespace {

using System::Security::AesGcm;
using KilnEngine::PlayerPrefs;

// The comparators are transparent, so the map can be searched with a string_view without building
// a string.
struct SealState {
    bool loaded = false;
    std::optional<AesGcm::Key> key; // none: memory only
    std::map<std::string, std::string, std::less<>> memory;
    std::set<std::string, std::less<>> warned;
};

SealState& State() {
    static SealState s_State;
    return s_State;
}

void ForgetKey(SealState& state) {
    // Resetting the optional would leave the key bytes in memory, so they are wiped first.
    if (state.key) OPENSSL_cleanse(state.key->data(), state.key->size());
    state.key.reset();
}

std::optional<AesGcm::Key> ReadOrMakeKey() {
    const std::string path = SealedPreferences::KeyFilePath();
    // An empty data folder would make the path relative to the working directory, so no key is
    // read or made there.
    if (KilnEngine::Application::persistentDataPath().empty()) return std::nullopt;
    std::error_code error;
    // A key file that exists is never replaced, even if it is unreadable or has the wrong size: a
    // new key could not open the values sealed with the old one.
    if (std::filesystem::exists(path, error)) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return std::nullopt;
        if (bytes.size() != AesGcm::KeySize) return std::nullopt;
        AesGcm::Key key{};
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(key.data()));
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return key;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::vector<uint8_t> fresh = AesGcm::RandomBytes(AesGcm::KeySize);
    const KilnEngine::FileAtomic::Result written = KilnEngine::FileAtomic::WriteAllBytes(path, fresh);
    std::optional<AesGcm::Key> key;
    // The new key is used only once it is on disk. Values sealed with a key that was not written
    // could not be opened in the next run.
    if (written) {
        key.emplace();
        std::copy(fresh.begin(), fresh.end(), key->begin());
    }
    OPENSSL_cleanse(fresh.data(), fresh.size());
    return key;
}

SealState& Loaded() {
    SealState& state = State();
    if (state.loaded) return state;
    // Set before the attempt, so a failure also counts as loaded: the file is not tried again on
    // each call, and the warning appears once.
    state.loaded = true;
    state.key = ReadOrMakeKey();
    if (!state.key)
        KilnEngine::Debug::LogWarning("SealedPreferences: no usable key file at " + SealedPreferences::KeyFilePath() +
                                      "; credentials of this run stay in memory");
    return state;
}

void WarnOnce(SealState& state, std::string_view key) {
    // The insertion reports whether the key is new, which makes the set both the test and the
    // record.
    if (!state.warned.emplace(key).second) return;
    KilnEngine::Debug::LogWarning("SealedPreferences: the stored value of \"" + std::string(key) +
                                  "\" does not open and reads as absent");
}

// The result is the prefix followed by Base64 text, which lets the binary seal be stored as a
// string. The name is bound into the seal and must be the same when opening.
std::string Seal(const AesGcm::Key& key, std::string_view name, std::string_view value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
    return SealedPreferences::kSealedPrefix + System::Base64::Encode(AesGcm::Seal(key, {bytes, value.size()}, name));
}

} // namespace

std::string SealedPreferences::KeyFilePath() {
    return (std::filesystem::path(KilnEngine::Application::persistentDataPath()) / kKeyFileName).generic_string();
}

bool SealedPreferences::IsPersistent() { return Loaded().key.has_value(); }

std::string SealedPreferences::GetString(std::string_view key) {
    SealState& state = Loaded();
    // The memory map is filled only in a run without a key, and there it takes precedence over
    // anything stored.
    if (auto kept = state.memory.find(key); kept != state.memory.end()) return kept->second;
    if (!PlayerPrefs::HasKey(key)) return {};
    const std::string stored = PlayerPrefs::GetString(key);
    // The prefix alone tells sealed from plain. An empty plain value is returned without being
    // sealed, and without a key a plain value is still readable but stays as it is.
    if (!stored.starts_with(kSealedPrefix)) {
        // A plain value of an earlier version: sealed where it lies.
        if (state.key && !stored.empty()) {
            PlayerPrefs::SetString(key, Seal(*state.key, key, stored));
            PlayerPrefs::Save();
        }
        return stored;
    }
    // A sealed value cannot be opened without the key, but it is left in place for a run that has
    // it.
    if (!state.key) {
        WarnOnce(state, key);
        return {};
    }
    const auto sealed = System::Base64::Decode(std::string_view(stored).substr(std::string_view(kSealedPrefix).size()));
    std::optional<std::vector<uint8_t>> plain;
    if (sealed) plain = AesGcm::Open(*state.key, *sealed, key);
    // Covers both text that is not Base64 and a seal that fails its check, for instance one moved
    // from another preference key.
    if (!plain) {
        WarnOnce(state, key);
        return {};
    }
    std::string value(plain->begin(), plain->end());
    // Wipes the temporary buffer; the returned string is a separate copy and remains with the
    // caller.
    OPENSSL_cleanse(plain->data(), plain->size());
    return value;
}

void SealedPreferences::SetString(std::string_view key, std::string_view value) {
    SealState& state = Loaded();
    if (!state.key) {
        state.memory.insert_or_assign(std::string(key), std::string(value));
        // Whatever an earlier run left there is not this run's value any more.
        PlayerPrefs::DeleteKey(key);
        return;
    }
    PlayerPrefs::SetString(key, Seal(*state.key, key, value));
}

void SealedPreferences::DeleteKey(std::string_view key) {
    SealState& state = Loaded();
    // Both places are cleared, since the value may be in either, depending on whether this run has
    // a key.
    state.memory.erase(std::string(key));
    PlayerPrefs::DeleteKey(key);
}

void SealedPreferences::ResetForTests() {
    SealState& state = State();
    // The key file stays on disk, so the next call loads the same key again and sealed values
    // still open. Values held only in memory are lost.
    ForgetKey(state);
    state.loaded = false;
    state.memory.clear();
    state.warned.clear();
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
