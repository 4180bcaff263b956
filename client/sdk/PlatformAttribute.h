#pragma once
// CustomSdk::PlatformAttribute: tags a service class as the implementation
// of its interfaces on one running platform; a class may carry several.

#include "foundation/reflection/Attribute.h"
#include "kiln/engine/RuntimePlatform.h"

namespace CustomSdk {

class PlatformAttribute final : public System::Attribute {
public:
    explicit PlatformAttribute(KilnEngine::RuntimePlatform platform) noexcept : m_Platform(platform) {}
    KilnEngine::RuntimePlatform Platform() const noexcept { return m_Platform; }

private:
    KilnEngine::RuntimePlatform m_Platform;
};

} // namespace CustomSdk
