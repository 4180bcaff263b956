#pragma once
// CustomSdk::NativeMethodAttribute: an alias for a service method on the
// native side. Kept for the script-facing surface; the locator ignores it.

#include "foundation/reflection/Attribute.h"

#include <string>

namespace CustomSdk {

class NativeMethodAttribute final : public System::Attribute {
public:
    explicit NativeMethodAttribute(std::string alias) : m_Alias(std::move(alias)) {}
    const std::string& Alias() const noexcept { return m_Alias; }

private:
    std::string m_Alias;
};

} // namespace CustomSdk
