/*
 * Builds a record's query text once and empties the record for its next use.
 */
#include "client/report/LogData.h"

#include "client/networking/UriEscape.h"
#include "client/report/LogFieldsName.h"

namespace CustomSdk {

namespace {

void AppendField(std::string& out, const char* name, std::string_view value) {
    if (!out.empty()) out.push_back('&');
    out.append(name);
    out.push_back('=');
    out.append(Networking::UriEscape::EscapeDataString(value));
}

} // namespace

const std::string& LogData::Parameters() {
    // Later changes to the fields do not reach the text until Reset clears it, so every field must
    // be set before the first call.
    if (!m_Parameters.empty()) return m_Parameters;
    AppendField(m_Parameters, LogFieldsName::NO_FIELD, std::to_string(No));
    AppendField(m_Parameters, LogFieldsName::MSG_TAG_FIELD, MsgTag);
    AppendField(m_Parameters, LogFieldsName::CLIENT_TIME_FIELD, std::to_string(ClientUtc));
    AppendField(m_Parameters, LogFieldsName::APP_KEY_FIELD, AppKey);
    AppendField(m_Parameters, LogFieldsName::DEVICE_ID_FIELD, DeviceId);
    AppendField(m_Parameters, LogFieldsName::DATA_FIELD, Data);
    return m_Parameters;
}

void LogData::Reset() {
    No = 0;
    AppKey.clear();
    ClientUtc = 0;
    DeviceId.clear();
    Data.clear();
    MsgTag.clear();
    StartTime = 0.0f;
    // Without this a reused record would go out with the text of its previous use.
    m_Parameters.clear();
}

} // namespace CustomSdk
