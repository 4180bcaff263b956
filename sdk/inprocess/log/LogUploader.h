#pragma once
// LogUploader: one batch of a stream to the log gateway. The sender
// description is taken at the call (package and device services of the
// pool, looked up once); the address is chosen when the upload runs. A
// batch is accepted when the gateway answers status 1, else the upload
// fails with "Unexpected response: " and the answer's JSON.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IPackageService.h"
#include "sdk/inprocess/log/BigData.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class LogUploader {
public:
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>>
    Upload(const std::string& msgTag, std::vector<nlohmann::ordered_json> data);

private:
    void LookUpServices();

    std::shared_ptr<Services::IDeviceService> _deviceService;
    std::shared_ptr<Services::IPackageService> _packageService;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
