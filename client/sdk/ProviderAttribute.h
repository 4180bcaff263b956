#pragma once
// CustomSdk::ProviderAttribute: the provider name under which a service
// class is offered (compared exactly); one per class.

#include "foundation/reflection/Attribute.h"

#include <string>

namespace CustomSdk {

class ProviderAttribute final : public System::Attribute {
public:
    explicit ProviderAttribute(std::string provider) : m_Provider(std::move(provider)) {}
    const std::string& Provider() const noexcept { return m_Provider; }

private:
    std::string m_Provider;
};

} // namespace CustomSdk
