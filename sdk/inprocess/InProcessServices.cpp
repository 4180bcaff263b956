#include "sdk/inprocess/InProcessServices.h"

#include "sdk/inprocess/net/GatewayServiceImpl.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl {

void InProcessServices::Bind() { Net::GatewayServiceImpl::Register(); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
