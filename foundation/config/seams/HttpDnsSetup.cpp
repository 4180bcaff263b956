#include "foundation/config/seams/HttpDnsSetup.h"

namespace Foundation::Seams {

namespace {

class NoHttpDns final : public IHttpDnsSetup {
public:
    void InitHttpDns() override {}
};

std::shared_ptr<IHttpDnsSetup>& Installed() {
    static std::shared_ptr<IHttpDnsSetup> s_Setup = std::make_shared<NoHttpDns>();
    return s_Setup;
}

} // namespace

void HttpDnsSetup::InitHttpDns() {
    // A copy, so a setup that replaces itself while running stays alive.
    std::shared_ptr<IHttpDnsSetup> setup = Installed();
    setup->InitHttpDns();
}

void HttpDnsSetup::Set(std::shared_ptr<IHttpDnsSetup> setup) {
    Installed() = setup ? std::move(setup) : std::make_shared<NoHttpDns>();
}

void HttpDnsSetup::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
