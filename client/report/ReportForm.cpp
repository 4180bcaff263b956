/*
 * Keeps the members in one ordered JSON object that the setters write to directly, so Json needs
 * no conversion step.
 */
#include "client/report/ReportForm.h"

#include "kiln/base/Number.h"

#include <cmath>

namespace Manager {

ReportForm::ReportForm() : m_Members(System::Json::ordered_json::object()) {}

void ReportForm::AddInt(const std::string& key, int32_t value) {
    m_Members[key] = value;
}

void ReportForm::AddString(const std::string& key, const std::optional<std::string>& value) {
    if (!value || value->empty()) return;
    m_Members[key] = *value;
}

void ReportForm::AddNumber(const std::string& key, double value) {
    m_Members[key] = value;
}

void ReportForm::AddFloat(const std::string& key, float value) {
    // Widening 0.1f gives 0.10000000149011612; the float's own digits read better.
    if (!std::isfinite(value)) {
        // Infinity and NaN have no digits in JSON, so they skip the text round trip below.
        m_Members[key] = static_cast<double>(value);
        return;
    }
    m_Members[key] = System::ParseDouble(System::ToString(value));
}

void ReportForm::AddForm(const std::string& key, const ReportForm& value) {
    // A deep copy: clearing or recycling the other form later leaves this one unchanged.
    m_Members[key] = value.m_Members;
}

void ReportForm::SetText(const std::string& key, const std::string& value) {
    m_Members[key] = value;
}

void ReportForm::SetNull(const std::string& key) {
    m_Members[key] = nullptr;
}

void ReportForm::Clear() {
    m_Members = System::Json::ordered_json::object();
}

void ReportForm::AdoptJson(System::Json::ordered_json object) {
    // The setters index by text key, which fails on an array or a number, so m_Members must stay
    // an object.
    if (!object.is_object()) {
        Clear();
        return;
    }
    m_Members = std::move(object);
}

} // namespace Manager
