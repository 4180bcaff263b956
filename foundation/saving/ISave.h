#pragma once
// A key/value store of texts, 32-bit integers and 32-bit floats. Getters
// never convert between kinds: a key holding another kind gives the
// caller's default. Texts are nullable (nullopt is the null text).

#include <optional>
#include <string>

namespace Saving {

class ISave {
public:
    virtual ~ISave() = default;

    virtual void DeleteAll() = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual float GetFloat(const std::string& key) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual int GetInt(const std::string& key) = 0;
    virtual std::optional<std::string> GetString(const std::string& key,
                                                 const std::optional<std::string>& defaultValue) = 0;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void Save() = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::optional<std::string>& value) = 0;
};

} // namespace Saving
