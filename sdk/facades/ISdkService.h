#pragma once
// The mark every script-facing SDK facade carries. The registry hands facades
// out through it, and the Lua view pushes each as its own class.

namespace Marlo {

class ISdkService {
public:
    virtual ~ISdkService() = default;

protected:
    ISdkService() = default;
    ISdkService(const ISdkService&) = default;
    ISdkService& operator=(const ISdkService&) = default;
};

} // namespace Marlo
