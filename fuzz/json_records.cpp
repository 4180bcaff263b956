// The JSON records the client reads from outside, each through the reader
// the client uses: the version record "version.bin" (the version check and
// the packaged copy), the primary configuration (a list, or one record in
// review and test mode), the application-upgrade record and the boot file.
// A record that reads must write and read back to itself, as the saved
// copies are read at the next start. The boot file's reader may only fail
// with System exceptions, the ones kiln-client turns into a message. Under
// them all, the client's linear JSON parse must give what nlohmann's own
// ordered parse gives: the same value in the same member order, or the same
// error for bad text.

#include "FuzzSupport.h"

#include "foundation/config/BootConfig.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/helper/Util.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/base/JsonOrderedParse.h"
#include "startup/launch/AppUpgradeInfo.h"
#include "startup/launch/states/CheckAppUpgradeState.h"
#include "startup/launch/states/ReqPrimaryConfState.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace {

// The parse's outcome: its value, or the text of its nlohmann error.
struct Parsed {
    std::optional<nlohmann::ordered_json> value;
    std::string error;
};

template <class Parse>
Parsed ParseWith(Parse parse) {
    Parsed parsed;
    try {
        parsed.value = parse();
    } catch (const nlohmann::json::exception& error) {
        parsed.error = error.what();
    }
    return parsed;
}

// The inputs are small, so nlohmann's parse, quadratic in an object's keys,
// is a fair reference.
void CheckOrderedParse(std::string_view text) {
    const Parsed linear = ParseWith([&] { return System::Json::ParseOrdered(text); });
    const Parsed reference = ParseWith([&] { return nlohmann::ordered_json::parse(text); });
    Fuzz::Check(linear.value.has_value() == reference.value.has_value(), "the linear parse accepts what nlohmann does");
    if (reference.value) {
        // ordered_json compares objects member by member, in order; the
        // texts tell number kinds apart (2 and 2.0) as well.
        Fuzz::Check(*linear.value == *reference.value, "the linear parse gives nlohmann's value, in member order");
        Fuzz::Check(linear.value->dump() == reference.value->dump(), "the linear parse keeps nlohmann's number kinds");
    } else {
        Fuzz::Check(linear.error == reference.error, "the linear parse fails with nlohmann's error");
    }
}

template <class T>
void CheckRoundTrip(const T& record, std::string_view what) {
    const System::Json::ordered_json written = System::Json::ToJson(record);
    const std::string text = System::Json::SerializeValue(written);
    const T again = System::Json::FromJson<T>(System::Json::ParseValue(text));
    Fuzz::Check(System::Json::ToJson(again) == written, what);
}

void ReadVersionRecord(std::string_view text) {
    const std::shared_ptr<RemoteVersion> checked = Launch::CheckAppUpgradeState::ParseVersionRecord(std::string(text));
    std::optional<RemoteVersion> packaged;
    const bool read = Helper::Util::TryFromJson<RemoteVersion>(text, packaged);
    Fuzz::Check(read == packaged.has_value(), "the packaged version record reads or is absent");
    if (checked) CheckRoundTrip(*checked, "a version record writes back to itself");
    if (packaged) CheckRoundTrip(*packaged, "a packaged version record writes back to itself");
}

void ReadPrimaryConfiguration(std::string_view text) {
    for (const bool singleOnly : {false, true}) {
        const std::optional<RemoteConfigList> configs = Launch::ReqPrimaryConfState::ParseConfigs(text, singleOnly);
        if (!configs) continue;
        for (const std::shared_ptr<RemoteConfig>& config : *configs)
            Fuzz::Check(config != nullptr, "a configuration list holds no null");
        if (singleOnly) Fuzz::Check(configs->size() == 1, "review and test mode read one configuration");
        CheckRoundTrip(*configs, "a configuration list writes back to itself");
    }
}

void ReadBootFile(std::string_view text) {
    std::optional<System::Json::ordered_json> value = System::Json::TryParseValue(text);
    if (!value || !value->is_object()) return;
    try {
        const BootConfigFields fields = BootConfig::ReadFields(*value);
        CheckRoundTrip(fields, "boot settings write back to themselves");
    } catch (const System::Exception&) {
        // A bad setting: kiln-client names it and ends with exit code 2.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = Fuzz::AsText(data, size);
    CheckOrderedParse(text);
    ReadVersionRecord(text);
    ReadPrimaryConfiguration(text);
    if (const std::optional<Launch::AppUpgradeInfo> upgrade = Launch::AppUpgradeInfo::Parse(text))
        CheckRoundTrip(*upgrade, "an upgrade record writes back to itself");
    ReadBootFile(text);
    return 0;
}
