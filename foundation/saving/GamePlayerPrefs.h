#pragma once
// The key/value store over the engine's player preferences: every operation
// forwards to KilnEngine::PlayerPrefs. One-argument getters take the store's
// own defaults (0, 0.0, empty text); Save flushes the store to disk.

#include "foundation/Singleton.h"
#include "foundation/saving/ISave.h"

#include <optional>
#include <string>

namespace Saving {

class GamePlayerPrefs : public Singleton<GamePlayerPrefs>, public ISave {
public:
    GamePlayerPrefs() = default;

    void DeleteAll() override;
    void DeleteKey(const std::string& key) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    float GetFloat(const std::string& key) override;
    int GetInt(const std::string& key, int defaultValue) override;
    int GetInt(const std::string& key) override;
    // A null default comes back for a missing key and for a key of another kind.
    std::optional<std::string> GetString(const std::string& key,
                                         const std::optional<std::string>& defaultValue) override;
    std::optional<std::string> GetString(const std::string& key) override;
    bool HasKey(const std::string& key) override;
    void Save() override;
    void SetFloat(const std::string& key, float value) override;
    void SetInt(const std::string& key, int value) override;
    // The preference store has no null text: null is stored as "".
    void SetString(const std::string& key, const std::optional<std::string>& value) override;
};

} // namespace Saving
