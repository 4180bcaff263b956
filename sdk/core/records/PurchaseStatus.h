/*
 * Holds a renewal flag, two 64-bit times and a status code, and maps these four to JSON.
 */
#pragma once
// A subscription's state. The status values are constants, not members.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct PurchaseStatus {
    bool AutoRenewing = false;
    int64_t ExpirationDate = 0;
    int64_t PurchaseTime = 0;
    // Starts at 0, the same number as StatusValid; a record that should mean no status has to be
    // given StatusNone, -1, explicitly.
    int32_t Status = 0;

    // These are static, so they take no room in a record and have no entry in Fields(), which
    // lists only per-object members.
    static constexpr int32_t StatusNone = -1;
    static constexpr int32_t StatusValid = 0;
    static constexpr int32_t StatusCanceled = 1;
    static constexpr int32_t StatusExpired = 2;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::PurchaseStatus> {
    static constexpr const char* Name = "PurchaseStatus";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::PurchaseStatus;
        return std::tuple{
            Field("autoRenewing", &T::AutoRenewing),
            Field("expirationDate", &T::ExpirationDate),
            Field("purchaseTime", &T::PurchaseTime),
            Field("status", &T::Status)
        };
    }
};
