#pragma once
// Networking::HttpWebResponse: a response of the platform HTTP client as the
// success test (HttpWebResponseExtensions::IsSucceeded) and the facade's
// request contexts see it.

#include "foundation/seams/IHttpWebResponse.h"
#include "kiln/base/net/HttpResponse.h"

#include <utility>

namespace Networking {

class HttpWebResponse final : public System::Net::IHttpWebResponse {
public:
    explicit HttpWebResponse(System::Net::HttpResponse response) : m_Response(std::move(response)) {}

    int StatusCode() const override { return m_Response.statusCode; }
    const System::Net::HttpResponse& Response() const noexcept { return m_Response; }

private:
    System::Net::HttpResponse m_Response;
};

} // namespace Networking
