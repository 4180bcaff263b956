/*
 * Passes the report address on to the installed target, which to begin with is one that just
 * stores it.
 */
#include "foundation/config/seams/ReportAddress.h"

namespace Foundation::Seams {

namespace {

class RememberedAddress final : public IReportAddress {
public:
    void SetReportUrl(const std::optional<std::string>& url) override { m_Url = url; }

private:
    std::optional<std::string> m_Url;
};

std::shared_ptr<IReportAddress>& Installed() {
    static std::shared_ptr<IReportAddress> s_Target = std::make_shared<RememberedAddress>();
    return s_Target;
}

} // namespace

void ReportAddress::SetReportUrl(const std::optional<std::string>& url) {
    // A second reference keeps the target alive should it be replaced during the call.
    std::shared_ptr<IReportAddress> target = Installed();
    target->SetReportUrl(url);
}

void ReportAddress::Set(std::shared_ptr<IReportAddress> target) {
    // Null installs a new RememberedAddress, so an address stored earlier doesn't carry over.
    Installed() = target ? std::move(target) : std::make_shared<RememberedAddress>();
}

void ReportAddress::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
