/*
 * Passes each store operation to the static KilnEngine::PlayerPrefs and keeps no state of its own.
 * Only texts need extra work, as callers may use a null text that the engine store lacks:
 * SetString flattens it, and the two-argument GetString works out when a null default has to be
 * returned.
 */
#include "foundation/saving/GamePlayerPrefs.h"

#include "kiln/engine/PlayerPrefs.h"

namespace Saving {

using KilnEngine::PlayerPrefs;

void GamePlayerPrefs::DeleteAll() { PlayerPrefs::DeleteAll(); }

void GamePlayerPrefs::DeleteKey(const std::string& key) { PlayerPrefs::DeleteKey(key); }

float GamePlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return PlayerPrefs::GetFloat(key, defaultValue);
}

float GamePlayerPrefs::GetFloat(const std::string& key) { return PlayerPrefs::GetFloat(key); }

int GamePlayerPrefs::GetInt(const std::string& key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); }

int GamePlayerPrefs::GetInt(const std::string& key) { return PlayerPrefs::GetInt(key); }

std::optional<std::string> GamePlayerPrefs::GetString(const std::string& key,
                                                      const std::optional<std::string>& defaultValue) {
    // With a real default the store's own fallback is already the right answer, so no probing is
    // needed.
    if (defaultValue) return PlayerPrefs::GetString(key, *defaultValue);
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    // The store answers its default for a key of another kind; two different
    // defaults tell a stored text from that case.
    std::string stored = PlayerPrefs::GetString(key, "");
    if (!stored.empty()) return stored;
    constexpr const char* kProbe = "\x01";
    // A stored "" answers "" to both calls. A key of another kind answers "" and then the probe,
    // which means null.
    if (PlayerPrefs::GetString(key, kProbe) == kProbe) return std::nullopt;
    return stored;
}

std::optional<std::string> GamePlayerPrefs::GetString(const std::string& key) { return PlayerPrefs::GetString(key); }

bool GamePlayerPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

void GamePlayerPrefs::Save() { PlayerPrefs::Save(); }

void GamePlayerPrefs::SetFloat(const std::string& key, float value) { PlayerPrefs::SetFloat(key, value); }

void GamePlayerPrefs::SetInt(const std::string& key, int value) { PlayerPrefs::SetInt(key, value); }

void GamePlayerPrefs::SetString(const std::string& key, const std::optional<std::string>& value) {
    // A text saved as null therefore reads back as "", even when the caller's default is null.
    PlayerPrefs::SetString(key, value.value_or(std::string()));
}

} // namespace Saving
