#pragma once
// Douyin's customer-service page in a mini-game: see MiniGameCustomerService.

#include "sdk/inprocess/customer/MiniGameCustomerService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer {

class DouyinMngCustomerImpl : public MiniGameCustomerService {
public:
    static constexpr const char* ClassName = "DouyinMngCustomerImpl";

    void OnServiceLoad() {}
    void OnServiceStart() {}
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer
