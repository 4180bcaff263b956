#pragma once
// What the success test needs of an HTTP response: its status code. The
// HTTP step's response type implements it.

namespace System::Net {

class IHttpWebResponse {
public:
    virtual ~IHttpWebResponse() = default;
    virtual int StatusCode() const = 0;
};

} // namespace System::Net
