/*
 * Turns a record into readable JSON, keeping serialiser exceptions from the caller.
 */
#include "foundation/config/RemoteConfig.h"

std::string RemoteConfig::ToString() const {
    try {
        return System::Json::Serialize(*this, true);
    } catch (...) {
        return TypeName;
    }
}
