#pragma once
// How a pay product is consumed.

namespace Quillon::BrennSDK::Native::Server::Svinner {

enum class SdkProductType {
    CONSUME = 0,
    NON_CONSUME = 1,
    SUBSCRIPTION = 2,
    SUBSCRIPTION_ONCE = 3,
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner
