#pragma once
// Manager::ReportForm: the custom data of one telemetry event, a dictionary
// from key to value (integer, double, float, text, nested form or null)
// written out as a JSON object with the members in the order they were first
// set. Setting a key again replaces its value in place.
//
// Forms are shared objects: the Lua game takes one from
// ReportManager::GetFreeForm, fills it and hands it to DoMonitorForm, which
// clears and caches it after use.

#include "kiln/base/JsonConverter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Manager {

class ReportForm {
public:
    static constexpr const char* TypeName = "Manager.ReportForm";

    ReportForm();

    void AddInt(const std::string& key, int32_t value);
    // Ignored when the value is null or empty.
    void AddString(const std::string& key, const std::optional<std::string>& value);
    void AddNumber(const std::string& key, double value);
    // Written with the float's own shortest digits (0.1f as 0.1).
    void AddFloat(const std::string& key, float value);
    // A copy of the other form's members.
    void AddForm(const std::string& key, const ReportForm& value);
    // Text members that are written even when empty, and null members: what
    // the topic methods fill in.
    void SetText(const std::string& key, const std::string& value);
    void SetNull(const std::string& key);

    size_t Count() const noexcept { return m_Members.size(); }
    bool Empty() const noexcept { return m_Members.empty(); }
    bool Contains(const std::string& key) const { return m_Members.contains(key); }
    void Clear();
    // Takes the members of a JSON object (parsed custom data); anything else clears the form.
    void AdoptJson(System::Json::ordered_json object);

    // The members as a JSON object.
    const System::Json::ordered_json& Json() const noexcept { return m_Members; }

private:
    System::Json::ordered_json m_Members;
};

} // namespace Manager
