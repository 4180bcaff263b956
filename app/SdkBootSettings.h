#pragma once
// The boot file's "sdk_settings": development values of the in-process
// SDK's settings, installed by kiln-client at start (a release passes its
// own at build time instead):
//
//   "sdk_settings": {"log_gateway_key": "0123...ABCDEF", "log_hosts_overseas": ["127.0.0.1:4431"],
//                    "log_hosts_overseas_dcdn": [], "log_hosts_mainland_dcdn": [],
//                    "user_centre_public_key": "MIGfMA0...", "bearer_token": "dev-bearer"}
//
// Every member is optional; a missing one keeps the compiled value.

#include "sdk/inprocess/config/SdkSettings.h"

#include <nlohmann/json.hpp>

namespace App {

class SdkBootSettings {
public:
    static constexpr const char* kMember = "sdk_settings";

    // The compiled values with the given members over them. A member of the
    // wrong type is System::FormatException naming it (never its value); the
    // form of each value is checked by SdkSettings::Set.
    static Quillon::BrennSDK::Native::Server::Svimpl::SdkSettingsValues Read(const nlohmann::ordered_json& settings);
};

} // namespace App
