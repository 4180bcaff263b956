/*
 * Turns a product into JSON text through the header's Schema specialization.
 */
#include "sdk/core/records/ClientProduct.h"

namespace Quillon::BrennSDK::Services {

std::string ClientProduct::ToString() const { return System::Json::Serialize(*this); }

} // namespace Quillon::BrennSDK::Services
