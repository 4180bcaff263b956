/*
 * Answers questions about one registration entry by walking its tag or interface list from the
 * front; nothing is cached, so the answers follow the lists as they stand.
 */
#include "client/sdk/SdkServiceClass.h"

namespace CustomSdk {

bool SdkServiceClass::HasPlatformTag(KilnEngine::RuntimePlatform platform) const {
    for (const auto& attribute : attributes)
        if (const auto* tag = dynamic_cast<const PlatformAttribute*>(attribute.get()); tag && tag->Platform() == platform)
            return true;
    return false;
}

// The pointer leads into the attribute object, so it is good only while that attribute lives; of
// several provider tags the first wins.
const std::string* SdkServiceClass::ProviderTag() const {
    for (const auto& attribute : attributes)
        if (const auto* tag = dynamic_cast<const ProviderAttribute*>(attribute.get())) return &tag->Provider();
    return nullptr;
}

bool SdkServiceClass::Implements(std::type_index interfaceType) const {
    for (const SdkInterfaceInfo& info : interfaces)
        if (info.type == interfaceType) return true;
    return false;
}

} // namespace CustomSdk
